import { Clock, Play } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { listPassages, listTypingTestResults, saveTypingTestResult } from "../app/commandApi";
import { GUEST_NOT_SAVED_MESSAGE, isGuestProfileId } from "../app/guest";
import { errorText } from "../app/ipc";
import { Badge, Button, Card, CardBody, CardHeader } from "../app/kit";
import { useReplyTickets } from "../app/replyTickets";
import { useStudentRows } from "../app/useStudentRows";
import { useStudentSwitch } from "../app/useStudentSwitch";
import { useViewFocus } from "../app/useViewFocus";
import type { Passage, TypingTestResult } from "../app/types";
import type { BackspaceMode, TypingSnapshot } from "../typing/engine";
import { LAYOUT_LABELS, type LayoutId } from "../typing/layoutIds";
import { TypingSession } from "../typing/TypingSession";
import { WordComparisonCard } from "../typing/WordComparisonCard";
import { useRunEnded } from "../typing/useRunEnded";
import {
  addCustomPassage,
  customPassagesOf,
  deleteCustomPassage,
  readStoredLibrary,
  writeStoredLibrary,
} from "./customPassages";
import { ChoiceGroup, type Choice } from "./ChoiceGroup";
import { CustomPassageForm } from "./CustomPassageForm";
import { NotSavedNote } from "./NotSavedNote";
import { PassageCards } from "./PassageCards";
import { RecentResultsCard } from "./RecentResultsCard";
import { TestResultCard } from "./TestResultCard";
import {
  BACKSPACE_CHOICES,
  CUSTOM_TITLE_DEFAULT,
  PASSAGE_FILTERS,
  PREVIEW_PASSAGES,
  RECENT_RESULTS_LIMIT,
  TEST_DURATIONS,
  TEST_LAYOUTS,
  WORD_LIMIT_MAX,
  WORD_LIMIT_MIN,
  buildResultInput,
  listedPassages,
  planTestRun,
  previewResult,
  resultNotSavedMessage,
  selectedPassage,
  targetNeeds,
  testLanguage,
  wordLimitFromField,
  type PassageFilterId,
  type TestRunPlan,
} from "./typingTest";

export interface TypingTestScreenProps {
  studentId: string;
  targetWpm: number;
  desktopActive: boolean;
  layoutId: LayoutId;
  onChangeLayout: (layoutId: LayoutId) => void;
}

export const LIBRARY_NOT_STORED_MESSAGE =
  "The passage library could not be stored on this computer (storage is full or blocked). The change is kept only until you leave this screen.";

interface ActiveTest {
  plan: TestRunPlan;
  /** Each start mounts a fresh typing view, also for the same text. */
  serial: number;
}

const sectionHeading = "text-xs font-semibold uppercase tracking-wider text-gray-600";

const LAYOUT_CHOICES: readonly Choice<LayoutId>[] = TEST_LAYOUTS.map((id) => ({ value: id, label: LAYOUT_LABELS[id] }));
const DURATION_CHOICES: readonly Choice<number | null>[] = TEST_DURATIONS.map((d) => ({
  value: d.seconds,
  label: d.label,
  icon: <Clock size={14} aria-hidden="true" />,
}));
const FILTER_CHOICES: readonly Choice<PassageFilterId>[] = PASSAGE_FILTERS.map((f) => ({ value: f.id, label: f.label }));

export function TypingTestScreen({ studentId, targetWpm, desktopActive, layoutId, onChangeLayout }: TypingTestScreenProps) {
  // Passages from the core; Web Preview has its two samples instead.
  const [corePassages, setCorePassages] = useState<readonly Passage[]>([]);
  // Behind a sync the list can take many seconds: until it has come (or failed), an empty list is not yet
  // a list without passages.
  const [passagesRead, setPassagesRead] = useState(false);
  const [library, setLibrary] = useState<unknown[]>(() => readStoredLibrary());
  const [libraryMessage, setLibraryMessage] = useState<string | null>(null);
  const [categoryFilter, setCategoryFilter] = useState<PassageFilterId>("all");
  const [selectedPassageId, setSelectedPassageId] = useState("");
  const [customMode, setCustomMode] = useState(false);
  const [customTitle, setCustomTitle] = useState(CUSTOM_TITLE_DEFAULT);
  const [customText, setCustomText] = useState("");
  const [timeLimitSec, setTimeLimitSec] = useState<number | null>(60);
  const [backspaceMode, setBackspaceMode] = useState<BackspaceMode>("full");
  const [applyWordLimit, setApplyWordLimit] = useState(false);
  const [wordLimit, setWordLimit] = useState(400);
  const [wordLimitText, setWordLimitText] = useState("400");
  const [showKeyboardDefault, setShowKeyboardDefault] = useState(false);
  const [active, setActive] = useState<ActiveTest | null>(null);
  const [savedResult, setSavedResult] = useState<TypingTestResult | null>(null);
  const [saveMessage, setSaveMessage] = useState<string | null>(null);
  const [lastSnapshot, setLastSnapshot] = useState<TypingSnapshot | null>(null);
  const [recentResults, setRecentResults] = useStudentRows<TypingTestResult>(studentId);

  const issue = useReplyTickets([studentId, desktopActive]);
  const profileRef = useRef({ studentId, targetWpm });
  useEffect(() => {
    profileRef.current = { studentId, targetWpm };
  }, [studentId, targetWpm]);
  const saveCounter = useRef(0);
  const serialRef = useRef(0);
  const rootRef = useRef<HTMLDivElement>(null);
  // The outcome comes under the session, below the window's edge on a small window; bring it into sight.
  const resultRef = useRef<HTMLDivElement>(null);
  const messageRef = useRef<HTMLParagraphElement>(null);
  useEffect(() => {
    (resultRef.current ?? messageRef.current)?.scrollIntoView?.({ block: "nearest" });
  }, [savedResult, saveMessage]);

  useEffect(() => {
    if (!desktopActive) return;
    const passagesLive = issue("passages");
    const resultsLive = issue("recent");
    listPassages(null).then(
      (list) => {
        if (!passagesLive()) return;
        if (Array.isArray(list)) setCorePassages(list);
        setPassagesRead(true);
      },
      () => {
        if (passagesLive()) setPassagesRead(true);
      },
    );
    // The guest placeholder has no rows in the core and is never sent to it.
    if (isGuestProfileId(studentId)) return;
    listTypingTestResults(studentId, RECENT_RESULTS_LIMIT).then(
      (list) => {
        if (resultsLive() && Array.isArray(list)) setRecentResults(studentId, () => list);
      },
      () => undefined,
    );
  }, [studentId, desktopActive, issue, setRecentResults]);

  // A switch between configuration and test starts at the top of the screen.
  const testShown = active !== null;
  const shownBefore = useRef(testShown);
  useEffect(() => {
    if (shownBefore.current === testShown) return;
    shownBefore.current = testShown;
    const scroller = rootRef.current?.closest("main");
    if (scroller) scroller.scrollTop = 0;
  }, [testShown]);
  useViewFocus(testShown ? "test" : "configuration", rootRef);

  const language = testLanguage(layoutId);
  const storedPassages = desktopActive ? corePassages : PREVIEW_PASSAGES;
  const customPassages = useMemo(() => customPassagesOf(library), [library]);
  const customIds = useMemo(() => new Set(customPassages.map((p) => p.id)), [customPassages]);
  const isCustom = (passage: Passage) => customIds.has(passage.id);
  const listed = useMemo(
    () => listedPassages(customPassages, storedPassages, language, categoryFilter),
    [customPassages, storedPassages, language, categoryFilter],
  );
  const selected = selectedPassage(listed, selectedPassageId);

  const storeLibrary = (next: unknown[]) => {
    setLibrary(next);
    setLibraryMessage(writeStoredLibrary(next) ? null : LIBRARY_NOT_STORED_MESSAGE);
  };

  // Saving closes the form, and the focus with it: it goes to the new passage's card, or, where the filter
  // hides that card, to the button that opens the form again.
  const focusSavedId = useRef<string | null>(null);
  useEffect(() => {
    const id = focusSavedId.current;
    if (id === null) return;
    focusSavedId.current = null;
    const card = [...(rootRef.current?.querySelectorAll("[data-passage-id]") ?? [])].find(
      (element) => element.getAttribute("data-passage-id") === id,
    );
    const toggle = rootRef.current?.querySelector<HTMLElement>("[data-custom-toggle]");
    (card?.querySelector<HTMLElement>("button[aria-pressed]") ?? toggle)?.focus();
  });

  const saveCustom = () => {
    const added = addCustomPassage(library, { title: customTitle, text: customText }, language, Date.now());
    storeLibrary(added.library);
    setSelectedPassageId(added.passage.id);
    setCustomMode(false);
    focusSavedId.current = added.passage.id;
  };

  const deleteCustom = (passage: Passage) => {
    storeLibrary(deleteCustomPassage(library, passage.id));
  };

  const startTest = () => {
    const plan = planTestRun(
      {
        studentId,
        targetWpm,
        layoutId,
        timeLimitSec,
        backspaceMode,
        applyWordLimit,
        wordLimit,
        showKeyboardDefault,
        customMode,
        customTitle,
        customText,
      },
      selected,
      isCustom,
    );
    if (!plan) return;
    serialRef.current += 1;
    dropResult();
    setSaveMessage(null);
    setLastSnapshot(null);
    setActive({ plan, serial: serialRef.current });
  };

  /** Drops the last run's card; a save still on its way will not show it under the next run. */
  const dropResult = () => {
    issue("result");
    setSavedResult(null);
  };

  const backToConfiguration = () => {
    dropResult();
    setActive(null);
  };

  // A finished test's result belongs to the student who typed it: after a switch the next student starts
  // from the configuration instead of reading it as their own. A test still running is left alone, but
  // the card of the run before it goes.
  const runs = useRunEnded();
  useStudentSwitch(studentId, () => {
    if (active === null) return;
    setSaveMessage(null);
    setLastSnapshot(null);
    if (runs.hasEnded()) backToConfiguration();
    else dropResult();
  });

  const handleTestComplete = (plan: TestRunPlan, snapshot: TypingSnapshot, startedAt: string) => {
    setLastSnapshot(snapshot);
    setSaveMessage(null);
    // The previous run's card would otherwise stand beside this run until its save answers, or for good
    // when the save fails.
    setSavedResult(null);
    // A run finished after a profile switch is stored for the active student, as the other screens do.
    const owner = profileRef.current;
    const input = buildResultInput({ ...plan, ...owner }, snapshot, startedAt);
    if (!desktopActive) {
      const record = previewResult(input, recentResults.length);
      setSavedResult(record);
      setRecentResults(owner.studentId, (list) => [record, ...list]);
      return;
    }
    if (isGuestProfileId(owner.studentId)) {
      setSaveMessage(GUEST_NOT_SAVED_MESSAGE);
      return;
    }
    // Every stored run joins the recent list while the screen shows this student; the card and the failure
    // text only while this run is still the one on screen.
    const belongsHere = issue(`save-${++saveCounter.current}`);
    const shown = issue("result");
    saveTypingTestResult(input).then(
      (record) => {
        if (!belongsHere()) return;
        if (shown()) setSavedResult(record);
        setRecentResults(owner.studentId, (list) => [record, ...list].slice(0, RECENT_RESULTS_LIMIT));
      },
      (error: unknown) => {
        if (shown()) setSaveMessage(resultNotSavedMessage(errorText(error)));
      },
    );
  };

  if (active) {
    const { plan } = active;
    const needs = targetNeeds(plan.targetText);
    return (
      <div ref={rootRef} className="flex flex-col gap-3.5">
        <div className="flex flex-wrap items-center justify-between gap-2">
          <div className="flex flex-wrap items-center gap-2">
            <Badge tone="forest">{LAYOUT_LABELS[plan.layoutId]}</Badge>
            {plan.backspaceMode === "current_word" && <Badge tone="amber">One Word Backspace</Badge>}
            {plan.backspaceMode === "disabled" && <Badge tone="amber">Strict Mode (No Backspace)</Badge>}
            {plan.wordLimit !== null && <Badge tone="neutral">Word Limit: {plan.wordLimit}</Badge>}
          </div>
          <Button variant="outline" size="sm" onClick={backToConfiguration}>
            Exit Test
          </Button>
        </div>
        <TypingSession
          key={active.serial}
          title={plan.title}
          targetText={plan.targetText}
          layoutId={plan.layoutId}
          allowBackspace={plan.backspaceMode !== "disabled"}
          backspaceMode={plan.backspaceMode}
          timeLimitSec={plan.timeLimitSec}
          showKeyboardDefault={plan.showKeyboardDefault}
          allowParagraphs={needs.paragraphs}
          allowTabs={needs.tabs}
          onComplete={(snapshot, startedAt) => handleTestComplete(plan, snapshot, startedAt)}
          onNewRun={runs.onNewRun}
          onRunEnded={runs.onRunEnded}
          onNext={backToConfiguration}
          nextLabel="Finish & View Summary"
          // Inside the full screen while that is on: a result not saved must not go unseen there.
          notice={saveMessage && <NotSavedNote ref={messageRef}>{saveMessage}</NotSavedNote>}
        />
        {savedResult && (
          <div ref={resultRef}>
            <TestResultCard result={savedResult} />
          </div>
        )}
        {lastSnapshot && <WordComparisonCard snapshot={lastSnapshot} isHindi={plan.language === "hi"} />}
      </div>
    );
  }

  return (
    <div ref={rootRef} className="flex flex-col gap-3.5">
      <Card>
        <CardHeader title="Configure Typing Test" subtitle="Select layout, passage, duration, and backspace rules" />
        <CardBody className="flex flex-col gap-5">
          <section className="flex flex-col gap-2">
            <h4 className={sectionHeading}>1. Keyboard Layout</h4>
            <ChoiceGroup
              label="Keyboard layout"
              choices={LAYOUT_CHOICES}
              value={layoutId}
              onChange={(id) => {
                onChangeLayout(id);
                setSelectedPassageId("");
              }}
            />
          </section>

          <section className="flex flex-col gap-2">
            <h4 className={sectionHeading}>2. Test Duration</h4>
            <ChoiceGroup label="Test duration" choices={DURATION_CHOICES} value={timeLimitSec} onChange={setTimeLimitSec} />
          </section>

          <section className="flex flex-col gap-2.5">
            <div className="flex flex-wrap items-center justify-between gap-2">
              <h4 className={sectionHeading}>3. Select Passage / Letter / Story ({listed.length})</h4>
              <div className="flex flex-wrap items-center gap-1.5">
                {!customMode && (
                  <ChoiceGroup
                    label="Passage filter"
                    choices={FILTER_CHOICES}
                    value={categoryFilter}
                    onChange={setCategoryFilter}
                    chosenVariant="secondary"
                    otherVariant="ghost"
                    className="flex flex-wrap gap-1.5"
                  />
                )}
                <Button
                  data-custom-toggle
                  size="sm"
                  variant="outline"
                  onClick={() => setCustomMode(!customMode)}
                >
                  {customMode ? "Use Built-in Passages" : "+ Paste / Import Custom"}
                </Button>
              </div>
            </div>
            {libraryMessage && (
              <p className="text-xs text-amber-800" role="alert">
                {libraryMessage}
              </p>
            )}
            {customMode ? (
              <CustomPassageForm
                title={customTitle}
                text={customText}
                onTitleChange={setCustomTitle}
                onTextChange={setCustomText}
                onImported={(title, text) => {
                  setCustomTitle(title);
                  setCustomText(text);
                }}
                onSave={saveCustom}
              />
            ) : (
              <PassageCards
                passages={listed}
                reading={desktopActive && !passagesRead}
                selectedId={selected?.id ?? null}
                isCustom={isCustom}
                onSelect={(p) => setSelectedPassageId(p.id)}
                onDelete={deleteCustom}
              />
            )}
          </section>

          <div className="flex flex-wrap items-center gap-x-5 gap-y-3 border-t border-surface-200 pt-4">
            <div className="flex flex-wrap items-center gap-1.5">
              <span className="text-xs font-semibold text-gray-700">Backspace:</span>
              <ChoiceGroup
                label="Backspace rule"
                choices={BACKSPACE_CHOICES}
                value={backspaceMode}
                onChange={setBackspaceMode}
                className="flex flex-wrap gap-1.5"
              />
            </div>
            <div className="flex items-center gap-2">
              <label className="flex items-center gap-1.5 text-sm text-gray-700 cursor-pointer">
                <input
                  type="checkbox"
                  checked={applyWordLimit}
                  onChange={(e) => setApplyWordLimit(e.target.checked)}
                  className="accent-forest-700"
                />
                Apply Word Limit
              </label>
              {applyWordLimit && (
                <input
                  type="number"
                  min={WORD_LIMIT_MIN}
                  max={WORD_LIMIT_MAX}
                  step={25}
                  title="Word limit (50 - 1500)"
                  aria-label="Word limit"
                  value={wordLimitText}
                  onChange={(e) => {
                    // The entry stays as typed while the field has the focus; the limit follows it.
                    setWordLimitText(e.target.value);
                    setWordLimit(wordLimitFromField(e.target.value));
                  }}
                  onBlur={() => setWordLimitText(String(wordLimitFromField(wordLimitText)))}
                  className="w-24 rounded-lg border border-surface-200 bg-white px-2 py-1 text-sm tabular-nums"
                />
              )}
            </div>
            <label className="flex items-center gap-1.5 text-sm text-gray-700 cursor-pointer">
              <input
                type="checkbox"
                checked={showKeyboardDefault}
                onChange={(e) => setShowKeyboardDefault(e.target.checked)}
                className="accent-forest-700"
              />
              Show On-Screen Keyboard
            </label>
            <Button
              className="ml-auto"
              variant="primary"
              icon={<Play size={16} aria-hidden="true" />}
              disabled={selected === null}
              onClick={startTest}
            >
              Start Typing Test
            </Button>
          </div>
        </CardBody>
      </Card>
      <RecentResultsCard results={recentResults} />
    </div>
  );
}
