// The practice screen: fixed drills, the weak-key coach and the speed games on the app-wide layout.
// Drill and coach runs are stored as practice sessions for the active student; the five newest are listed.
import { Gamepad2, ListChecks, Target } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { listRecentPracticeSessions, savePracticeSession } from "../app/commandApi";
import { nearest, oneDecimal } from "../app/format";
import { GUEST_NOT_SAVED_MESSAGE, isGuestProfileId } from "../app/guest";
import { errorText } from "../app/ipc";
import { Badge, Button, Card, CardBody, CardHeader } from "../app/kit";
import { useReplyTickets } from "../app/replyTickets";
import type { PracticeSession, SavePracticeSessionInput } from "../app/types";
import { useStudentRows } from "../app/useStudentRows";
import { LAYOUT_DB_IDS, LAYOUT_LABELS, type LayoutId } from "../typing/layoutIds";
import { loopPassage } from "../typing/loopPassage";
import { RUN_TIME_LIMITS } from "../typing/timeLimits";
import type { TypingSnapshot } from "../typing/engine";
import { TypingSession } from "../typing/TypingSession";
import { useFreshRunAfterSwitch } from "../typing/useFreshRunAfterSwitch";
import { refocusTypingBox } from "../typing/typingFocus";
import {
  DEFAULT_PRACTICE_SECONDS,
  EN_PRACTICE_DRILLS,
  HI_PRACTICE_DRILLS,
  PRACTICE_LAYOUTS,
} from "./practiceDrills";
import { TypingArcade } from "./TypingArcade";
import { buildWeakKeyDrill, drillTypeableOn, getWeakKeys, type WeakKey } from "./weakKeyCoach";

export type PracticeMode = "drills" | "weak_keys" | "game";

export interface PracticeScreenProps {
  studentId: string;
  desktopActive: boolean;
  layoutId: LayoutId;
  onChangeLayout: (layoutId: LayoutId) => void;
  /** Read only when the screen is created; absent means "drills". */
  initialMode?: PracticeMode;
}

export const COACH_TITLE = "AI Weak-Key Coach (Targeted Drill)";
export const PREVIEW_MESSAGE = "Session completed (Web Preview: not persisted to SQLite).";
export const SAVED_MESSAGE = "Saved locally to SQLite and queued for sync.";
export const SAVE_FAILED_PREFIX = "Save failed: ";
export const NO_SESSIONS_TEXT = "Complete a drill above to record your first local practice session.";
const RECENT_LIMIT = 5;
const COACH_KEYS = 8;

const MODES: readonly { mode: PracticeMode; label: string; icon: ReactNode }[] = [
  { mode: "drills", label: "Drills", icon: <ListChecks size={14} aria-hidden="true" /> },
  { mode: "weak_keys", label: "Weak-Key Coach", icon: <Target size={14} aria-hidden="true" /> },
  { mode: "game", label: "Speed Game", icon: <Gamepad2 size={14} aria-hidden="true" /> },
];

// The selected game mode stands out in amber; every other selection uses the theme's dark green.
const GAME_SELECTED = "bg-amber-500! border-amber-500! text-white! hover:bg-amber-600!";

type Language = "en" | "hi";

const languageOf = (layoutId: LayoutId): Language => (layoutId === "en_qwerty" ? "en" : "hi");

/** The coach's text with the script and keys it was written for, so a change of layout can be followed. */
interface CoachDrill {
  language: Language;
  keys: WeakKey[];
  text: string;
}

/** The coach's drill for the weakest keys of the layout's script, from the key statistics as they are now. */
function coachDrill(layoutId: LayoutId): CoachDrill {
  const language = languageOf(layoutId);
  const keys = getWeakKeys(COACH_KEYS, language);
  return { language, keys, text: buildWeakKeyDrill(keys, language, layoutId) };
}

export function practiceSessionInput(
  studentId: string,
  layoutId: LayoutId,
  snapshot: TypingSnapshot,
  startedAt: string,
): SavePracticeSessionInput {
  const { metrics } = snapshot;
  return {
    studentId,
    lessonId: null,
    layoutId: LAYOUT_DB_IDS[layoutId],
    startedAt,
    durationSec: Math.max(1, metrics.elapsedSec),
    grossWpm: metrics.grossWpm,
    netWpm: metrics.netWpm,
    accuracy: metrics.accuracy,
    keystrokesTotal: metrics.typedChars + metrics.correctedErrors,
    errorsUncorrected: metrics.uncorrectedErrors,
    errorsCorrected: metrics.correctedErrors,
  };
}

export function PracticeScreen({ studentId, desktopActive, layoutId, onChangeLayout, initialMode }: PracticeScreenProps) {
  const [mode, setMode] = useState<PracticeMode>(initialMode ?? "drills");
  const [drillIndex, setDrillIndex] = useState(0);
  const [allowBackspace, setAllowBackspace] = useState(true);
  const [timeLimit, setTimeLimit] = useState<number | null>(DEFAULT_PRACTICE_SECONDS);
  const [sessions, setSessions] = useStudentRows<PracticeSession>(studentId);
  const [message, setMessage] = useState<string | null>(null);
  // Written when the coach opens and when a layout button changes the script in it (the layout changes
  // nowhere else while the screen is shown), never while a run is typed; a layout that cannot type one of its
  // groups drops that group.
  const [coach, setCoach] = useState<CoachDrill | null>(() =>
    mode === "weak_keys" ? coachDrill(layoutId) : null,
  );
  const ticket = useReplyTickets([studentId, desktopActive]);

  const language = languageOf(layoutId);
  const drills = language === "hi" ? HI_PRACTICE_DRILLS : EN_PRACTICE_DRILLS;
  const drill = drills[drillIndex % drills.length];
  // A store without this student's rows stays empty: the guest placeholder has none.
  const listsSessions = desktopActive && !isGuestProfileId(studentId);

  /** The student's newest sessions, or null when the reply no longer belongs to the screen. */
  const fetchRecentSessions = async (): Promise<PracticeSession[] | null> => {
    const live = ticket("list");
    const rows = await listRecentPracticeSessions(studentId, RECENT_LIMIT);
    return live() ? rows : null;
  };

  useEffect(() => {
    if (!listsSessions) return;
    // A failed load is not reported: the list keeps what it showed.
    fetchRecentSessions().then((rows) => rows && setSessions(studentId, () => rows), () => undefined);
    // Loaded when the screen opens and for each student; later loads follow a save.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [studentId, desktopActive]);

  const reloadRecentSessions = async () => {
    if (!listsSessions) return;
    try {
      const rows = await fetchRecentSessions();
      if (rows) setSessions(studentId, () => rows);
    } catch {
      // The list keeps what it showed.
    }
  };

  /** Drops the line about the last save; one still on its way will not land under another drill. */
  const clearMessage = () => {
    ticket("message");
    setMessage(null);
  };
  // The line about a save belongs to the student who typed the run, as does a finished run.
  const sessionRuns = useFreshRunAfterSwitch(studentId, clearMessage);

  const handlePracticeComplete = async (snapshot: TypingSnapshot, startedAt: string) => {
    if (!desktopActive) {
      setMessage(PREVIEW_MESSAGE);
      return;
    }
    if (isGuestProfileId(studentId)) {
      setMessage(GUEST_NOT_SAVED_MESSAGE);
      return;
    }
    const live = ticket("save");
    const shown = ticket("message");
    try {
      await savePracticeSession(practiceSessionInput(studentId, layoutId, snapshot, startedAt));
    } catch (error) {
      if (shown()) setMessage(SAVE_FAILED_PREFIX + errorText(error));
      return;
    }
    if (shown()) setMessage(SAVED_MESSAGE);
    if (live()) await reloadRecentSessions();
  };

  const chooseLayout = (next: LayoutId) => {
    clearMessage();
    setDrillIndex(0);
    const nextLanguage = languageOf(next);
    if (mode === "weak_keys" && nextLanguage !== language) {
      setCoach(coachDrill(next));
    } else if (mode === "weak_keys" && coach !== null && !drillTypeableOn(coach.text, coach.keys, next)) {
      // The same keys, less the groups the next layout cannot type; a text it can type stays with its run.
      setCoach({ ...coach, text: buildWeakKeyDrill(coach.keys, coach.language, next) });
    }
    onChangeLayout(next);
  };

  const chooseMode = (next: PracticeMode) => {
    if (next === "weak_keys" && mode !== "weak_keys") setCoach(coachDrill(layoutId));
    setMode(next);
  };

  const chooseDrill = (index: number) => {
    clearMessage();
    setDrillIndex(index);
  };

  const nextDrill = () => {
    clearMessage();
    setDrillIndex((index) => (index + 1) % drills.length);
  };

  // The message comes under the session, below the window's edge on a small window after a run.
  const messageRef = useRef<HTMLParagraphElement>(null);
  useEffect(() => {
    if (message !== null) messageRef.current?.scrollIntoView?.({ block: "nearest" });
  }, [message]);

  const source = mode === "weak_keys" ? (coach?.text ?? "") : drill.text;
  const seconds = timeLimit ?? DEFAULT_PRACTICE_SECONDS;
  const targetText = useMemo(() => loopPassage(source, seconds), [source, seconds]);

  // Whether the last run was saved; inside the full screen while that is on, so it is never missed there.
  const notice = message !== null && (
    <p
      ref={messageRef}
      role="status"
      className={`rounded-lg border px-3.5 py-2 text-xs ${
        // A failed save must not read like the saved one: the run is not stored.
        message.startsWith(SAVE_FAILED_PREFIX)
          ? "border-red-200 bg-red-50 text-red-700"
          : "border-forest-200 bg-forest-50 text-forest-900"
      }`}
    >
      {message}
    </p>
  );

  return (
    <div className="space-y-3.5">
      <Card>
        <CardBody className="space-y-3 p-4">
          <div className="flex flex-wrap items-center justify-between gap-x-6 gap-y-2.5">
            <ChoiceRow caption="Keyboard Layout:">
              {PRACTICE_LAYOUTS.map((id) => (
                <Choice key={id} selected={id === layoutId} onClick={() => chooseLayout(id)}>
                  {LAYOUT_LABELS[id]}
                </Choice>
              ))}
            </ChoiceRow>
            <ChoiceRow caption="Time:">
              {RUN_TIME_LIMITS.map((limit) => (
                <Choice key={limit.label} selected={limit.seconds === timeLimit} onClick={() => setTimeLimit(limit.seconds)}>
                  {limit.label}
                </Choice>
              ))}
              <label className="ml-1 inline-flex cursor-pointer items-center gap-1.5 text-xs font-medium text-gray-700">
                <input
                  type="checkbox"
                  className="h-3.5 w-3.5 accent-forest-800"
                  checked={allowBackspace}
                  onChange={(event) => setAllowBackspace(event.target.checked)}
                />
                Allow Backspace
              </label>
            </ChoiceRow>
          </div>
          <div className="flex flex-wrap items-center justify-between gap-x-6 gap-y-2.5 border-t border-surface-200 pt-3">
            {mode === "drills" && (
              <div className="flex flex-wrap gap-1.5" role="group" aria-label="Drills">
                {drills.map((entry, index) => (
                  <Choice
                    key={entry.id}
                    selected={index === drillIndex % drills.length}
                    onClick={() => chooseDrill(index)}
                    className={language === "hi" ? "font-hindi" : undefined}
                    lang={language === "hi" ? "hi" : undefined}
                  >
                    {entry.title}
                  </Choice>
                ))}
              </div>
            )}
            <div className="ml-auto flex flex-wrap gap-1.5" role="group" aria-label="Practice mode">
              {MODES.map((entry) => (
                <Choice
                  key={entry.mode}
                  selected={entry.mode === mode}
                  onClick={() => chooseMode(entry.mode)}
                  icon={entry.icon}
                  className={entry.mode === "game" && mode === "game" ? GAME_SELECTED : undefined}
                >
                  {entry.label}
                </Choice>
              ))}
            </div>
          </div>
        </CardBody>
      </Card>

      {mode === "game" ? (
        <TypingArcade key={layoutId} layoutId={layoutId} />
      ) : (
        <TypingSession
          key={sessionRuns.sessionKey}
          title={mode === "weak_keys" ? COACH_TITLE : `${drill.title} (${drill.difficulty})`}
          targetText={targetText}
          layoutId={layoutId}
          allowBackspace={allowBackspace}
          timeLimitSec={timeLimit}
          onComplete={handlePracticeComplete}
          onNext={nextDrill}
          onNewRun={sessionRuns.onNewRun}
          onRunEnded={sessionRuns.onRunEnded}
          notice={notice}
        />
      )}

      {mode === "game" && notice}

      <Card>
        <CardHeader title="Recent Practice Sessions" subtitle="Saved locally in SQLite for the active student" />
        <CardBody className="p-4">
          {sessions.length === 0 ? (
            <p className="text-sm text-gray-500">{NO_SESSIONS_TEXT}</p>
          ) : (
            <ul className="divide-y divide-surface-200" aria-label="Recent practice sessions">
              {sessions.map((session) => (
                <li key={session.id} className="flex items-center justify-between gap-3 py-2 text-sm">
                  <span className="flex flex-wrap items-baseline gap-x-4 gap-y-0.5 text-gray-700">
                    <span className="font-semibold text-gray-900">{nearest(session.netWpm)} WPM</span>
                    <span>{oneDecimal(session.accuracy)}% accuracy</span>
                    <span>{session.durationSec}s</span>
                  </span>
                  <Badge tone="neutral">{session.syncStatus}</Badge>
                </li>
              ))}
            </ul>
          )}
        </CardBody>
      </Card>
    </div>
  );
}

function ChoiceRow({ caption, children }: { caption: string; children: ReactNode }) {
  return (
    <div className="flex flex-wrap items-center gap-1.5" role="group" aria-label={caption.replace(/:$/, "")}>
      <span className="mr-1 text-xs font-semibold text-gray-600">{caption}</span>
      {children}
    </div>
  );
}

function Choice({
  selected,
  onClick,
  icon,
  className,
  lang,
  children,
}: {
  selected: boolean;
  onClick: () => void;
  icon?: ReactNode;
  className?: string;
  lang?: string;
  children: ReactNode;
}) {
  return (
    <Button
      size="sm"
      variant={selected ? "primary" : "outline"}
      aria-pressed={selected}
      // An option already chosen starts nothing: the keys go back to the run.
      onClick={() => {
        if (selected) refocusTypingBox();
        onClick();
      }}
      icon={icon}
      className={className}
      lang={lang}
    >
      {children}
    </Button>
  );
}
