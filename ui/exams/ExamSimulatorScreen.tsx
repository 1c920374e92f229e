// The competitive-exam simulator: the list of exam presets, a preset's setup, the timed run in the typing
// session and the scorecard. Inside the desktop shell each finished run is stored as a typing test result.
import { useEffect, useId, useMemo, useRef, useState } from "react";
import { saveTypingTestResult } from "../app/commandApi";
import { GUEST_NOT_SAVED_MESSAGE, isGuestProfileId } from "../app/guest";
import { errorText } from "../app/ipc";
import { Badge, Button } from "../app/kit";
import { useReplyTickets } from "../app/replyTickets";
import { isBehindLayer } from "../app/useInertOutside";
import { useStudentSwitch } from "../app/useStudentSwitch";
import { useViewFocus } from "../app/useViewFocus";
import type { TypingSnapshot } from "../typing/engine";
import { LAYOUT_LABELS } from "../typing/layoutIds";
import { keyboardText } from "../typing/keyboardText";
import { NotSavedNote } from "../tests/NotSavedNote";
import { resultNotSavedMessage, testResultInput } from "../tests/typingTest";
import { TypingSession } from "../typing/TypingSession";
import { WordComparisonCard } from "../typing/WordComparisonCard";
import { useRunEnded } from "../typing/useRunEnded";
import { ExamListView } from "./ExamListView";
import { ExamPassageCard, type PassageSource } from "./ExamPassageCard";
import { ExamResultCard } from "./ExamResultCard";
import type { ListFilters } from "./examList";
import { examTargetText, strokeMetricsOf, type StrokeMetrics } from "./examRun";
import {
  INITIAL_SETUP,
  effectiveBackspace,
  minutesOf,
  runSecondsOf,
  setupFromRules,
  type SetupState,
} from "./examSetup";
import { ExamSetupView } from "./ExamSetupView";
import { examPassagesFor } from "./passages";
import { EXAM_PRESETS, type ExamPreset } from "./presets";
import { examRuleDefaults, qualifyExam, type ExamQualification } from "./rules";

export interface ExamSimulatorScreenProps {
  studentId: string;
  desktopActive: boolean;
}

const DEFAULT_CUSTOM_TITLE = "Custom Exam Passage";
const PREVIEW_CERTIFICATE_CODE = "VLR-EXAM-PREVIEW";

interface Outcome {
  verdict: ExamQualification;
  snapshot: TypingSnapshot;
  strokes: StrokeMetrics;
}

export function ExamSimulatorScreen({ studentId, desktopActive }: ExamSimulatorScreenProps) {
  const [preset, setPreset] = useState<ExamPreset>(EXAM_PRESETS[0]);
  const [setupOpen, setSetupOpen] = useState(false);
  const [filters, setFilters] = useState<ListFilters>({ category: "all", language: "all", search: "" });
  const [passageFilter, setPassageFilter] = useState("");
  const [passageIndex, setPassageIndex] = useState(0);
  const [gridShown, setGridShown] = useState(false);
  const [setup, setSetup] = useState<SetupState>(INITIAL_SETUP);
  const [keyboardShown, setKeyboardShown] = useState(false);
  const [running, setRunning] = useState(false);
  const [runNumber, setRunNumber] = useState(0);
  const [outcome, setOutcome] = useState<Outcome | null>(null);
  const [certificateCode, setCertificateCode] = useState<string | null>(null);
  const [saveNote, setSaveNote] = useState<string | null>(null);
  const [source, setSource] = useState<PassageSource>("preset");
  const [customTitle, setCustomTitle] = useState(DEFAULT_CUSTOM_TITLE);
  const [customText, setCustomText] = useState("");
  const issueTicket = useReplyTickets([studentId, desktopActive]);
  const screenRef = useRef<HTMLDivElement>(null);
  // The shell's main area keeps its scroll position across views; each view opens at its top.
  const scrollToTop = () => {
    const main = screenRef.current?.closest("main");
    if (main) main.scrollTop = 0;
  };

  useViewFocus(running ? "run" : setupOpen ? "setup" : "list", screenRef);

  // Bring the verdict into view when a run ends; it sits below the session's own completion card. A
  // system that asks for reduced motion gets the jump without the glide. The focus goes with it: left in the
  // typing box, now scrolled away, a keyboard user would have no focus in sight. Not while the session's full
  // screen or chart covers the page: the focus stays up there.
  const resultRef = useRef<HTMLDivElement>(null);
  const verdictId = useId();
  useEffect(() => {
    const result = resultRef.current;
    if (!outcome || !result) return;
    const still = window.matchMedia?.("(prefers-reduced-motion: reduce)").matches === true;
    result.scrollIntoView?.({ block: "start", behavior: still ? "auto" : "smooth" });
    if (!isBehindLayer(result)) result.focus({ preventScroll: true });
  }, [outcome]);

  const passages = useMemo(() => examPassagesFor(preset), [preset]);
  const current = passages[passageIndex] ?? passages[0];
  const custom = source === "custom";
  const runTitle = custom ? customTitle.trim() || DEFAULT_CUSTOM_TITLE : current.title;
  const baseText = keyboardText(custom ? customText : current.text, preset.layoutId).trim();
  const runSeconds = runSecondsOf(setup, preset);
  const runMinutes = minutesOf(runSeconds);
  const { allowParagraphs, allowTabs, applyWordLimit, wordLimit, applyKeystrokeLimit, keystrokeLimit } = setup;
  const targetText = useMemo(
    () =>
      examTargetText({
        baseText,
        runSeconds,
        allowParagraphs,
        allowTabs,
        applyWordLimit,
        wordLimit,
        applyKeystrokeLimit,
        keystrokeLimit,
      }),
    [baseText, runSeconds, allowParagraphs, allowTabs, applyWordLimit, wordLimit, applyKeystrokeLimit, keystrokeLimit],
  );
  const backspaceMode = effectiveBackspace(setup);

  /** Drops what the last run showed; a save still on its way for it will not land anywhere. */
  const clearOutcome = () => {
    issueTicket("save");
    setOutcome(null);
    setCertificateCode(null);
    setSaveNote(null);
  };

  const configureExam = (next: ExamPreset) => {
    setPreset(next);
    setPassageIndex(0);
    setPassageFilter("");
    setGridShown(false);
    setSetup(setupFromRules(examRuleDefaults(next)));
    setSetupOpen(true);
    scrollToTop();
  };

  const start = () => {
    clearOutcome();
    setRunNumber((n) => n + 1);
    setRunning(true);
    scrollToTop();
  };

  const exitRun = () => {
    clearOutcome();
    setRunning(false);
    scrollToTop();
  };

  // A finished run's verdict belongs to the student who typed it: after a switch the next student is back
  // at the setup instead of reading it as their own. A run still going is left alone, but the verdict of
  // the run before it goes.
  const runs = useRunEnded();
  useStudentSwitch(studentId, () => {
    if (!running) return;
    if (runs.hasEnded()) exitRun();
    else clearOutcome();
  });

  const handleExamComplete = (snapshot: TypingSnapshot, startedAt: string) => {
    const m = snapshot.metrics;
    const verdict = qualifyExam(preset, m.netWpm, m.accuracy);
    const isLive = issueTicket("save");
    setOutcome({ verdict, snapshot, strokes: strokeMetricsOf(m) });
    setCertificateCode(null);
    setSaveNote(null);
    if (!desktopActive) {
      setCertificateCode(verdict.qualified ? PREVIEW_CERTIFICATE_CODE : null);
      return;
    }
    if (isGuestProfileId(studentId)) {
      setSaveNote(GUEST_NOT_SAVED_MESSAGE);
      return;
    }
    const input = testResultInput(studentId, custom ? null : current.id, preset.layoutId, startedAt, m, verdict.qualified);
    // A refused save keeps the verdict, without a certificate code, and says that the run was not stored:
    // a qualified run that silently never reaches the history reads as a recorded one. Nothing is retried.
    saveTypingTestResult(input).then(
      (stored) => {
        if (isLive()) setCertificateCode(stored.certificateCode ?? null);
      },
      (error: unknown) => {
        if (isLive()) setSaveNote(resultNotSavedMessage(errorText(error)));
      },
    );
  };

  const hindi = preset.language === "hi";

  let view;
  if (running) {
    view = (
      <div className="flex flex-col gap-4">
        <div className="flex flex-wrap items-center justify-between gap-2">
          <div className="flex flex-wrap items-center gap-2">
            <Badge tone="forest">{preset.name}</Badge>
            <Badge tone="neutral">{LAYOUT_LABELS[preset.layoutId]}</Badge>
            <Badge tone="neutral">{runMinutes} min</Badge>
            {!preset.allowBackspace && <Badge tone="amber">Backspace Disabled</Badge>}
          </div>
          <Button variant="outline" size="sm" onClick={exitRun}>
            Exit Exam
          </Button>
        </div>
        <TypingSession
          key={runNumber}
          title={runTitle}
          targetText={targetText}
          layoutId={preset.layoutId}
          allowBackspace={backspaceMode !== "disabled"}
          backspaceMode={backspaceMode}
          timeLimitSec={runSeconds}
          showKeyboardDefault={keyboardShown}
          examHallMode={setup.wordProcessorMode}
          highlightMode={setup.highlightMode}
          disableLiveHighlight={setup.highlightMode === "none"}
          showScrollbar={setup.showScrollbar}
          autoScrollDefault={setup.autoScroll}
          allowParagraphs={setup.allowParagraphs}
          allowTabs={setup.allowTabs}
          canPause={false}
          onComplete={handleExamComplete}
          onNewRun={runs.onNewRun}
          onRunEnded={runs.onRunEnded}
          onNext={exitRun}
          nextLabel="Back to Exam Setup"
          // The verdict below is out of sight while the full screen is on; a result not saved must not be.
          fullScreenNotice={saveNote !== null && <NotSavedNote>{saveNote}</NotSavedNote>}
        />
        {outcome && (
          // The focus comes here at the end: named by the verdict, so that a screen reader says it.
          <div
            ref={resultRef}
            tabIndex={-1}
            role="group"
            aria-labelledby={verdictId}
            className="flex scroll-mt-3 flex-col gap-4 outline-none"
          >
            <ExamResultCard
              headingId={verdictId}
              verdict={outcome.verdict}
              strokes={outcome.strokes}
              certificateCode={certificateCode}
              note={saveNote}
            />
            <WordComparisonCard snapshot={outcome.snapshot} isHindi={hindi} />
          </div>
        )}
      </div>
    );
  } else if (setupOpen) {
    view = (
      <ExamSetupView
        preset={preset}
        setup={setup}
        onSetup={setSetup}
        keyboardShown={keyboardShown}
        onKeyboardShown={setKeyboardShown}
        runMinutes={runMinutes}
        canStart={!(custom && baseText === "")}
        onStart={start}
        onBack={() => {
          setSetupOpen(false);
          scrollToTop();
        }}
        passageCard={
          <ExamPassageCard
            hindi={hindi}
            passages={passages}
            index={passageIndex}
            onIndex={setPassageIndex}
            gridShown={gridShown}
            onGridShown={setGridShown}
            filter={passageFilter}
            onFilter={setPassageFilter}
            source={source}
            onSource={setSource}
            customTitle={customTitle}
            onCustomTitle={setCustomTitle}
            customText={customText}
            onCustomText={setCustomText}
            runMinutes={runMinutes}
          />
        }
      />
    );
  } else {
    view = <ExamListView filters={filters} onFilters={setFilters} onOpen={configureExam} />;
  }
  return <div ref={screenRef}>{view}</div>;
}
