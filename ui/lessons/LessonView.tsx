// The lesson view of the lessons screen: navigation between the visible lessons, the layout and time
// choices, the typing session on the looped lesson text and the result of the last run.
import { useEffect, useMemo, useRef, useState } from "react";
import { ArrowLeft } from "lucide-react";
import { Button, SELECT_FOCUS_OUTLINE } from "../app/kit";
import { ChoiceButtons, type Choice } from "./ChoiceButtons";
import type { LessonWithProgress } from "../app/types";
import type { TypingSnapshot } from "../typing/engine";
import { keyboardText } from "../typing/keyboardText";
import { loopPassage } from "../typing/loopPassage";
import { TypingSession } from "../typing/TypingSession";
import { useListKeysBack } from "../typing/useListKeysBack";
import { RUN_TIME_LIMITS } from "../typing/timeLimits";
import { DEFAULT_LESSON_SECONDS } from "./lessonData";
import {
  canStart,
  exerciseLabel,
  runLayout,
  startableNeighbour,
  thresholdText,
  type HindiLessonLayout,
  type ResultMessage,
} from "./lessonFigures";

// Inscript first here, the reverse of the list view's order.
const VIEW_HINDI_LAYOUTS: readonly Choice<HindiLessonLayout>[] = [
  { value: "hi_inscript", label: "Inscript" },
  { value: "hi_remington_gail", label: "Remington Gail" },
];

const TIME_CHOICES: readonly Choice<number | null>[] = RUN_TIME_LIMITS.map((limit) => ({
  value: limit.seconds,
  label: limit.label,
}));

export interface LessonViewProps {
  lesson: LessonWithProgress;
  visible: readonly LessonWithProgress[];
  hindiLayout: HindiLessonLayout;
  timeLimitSec: number | null;
  result: ResultMessage | null;
  onBack: () => void;
  onOpen: (lessonId: string) => void;
  onChangeHindiLayout: (layout: HindiLessonLayout) => void;
  onChangeTimeLimit: (seconds: number | null) => void;
  onComplete: (snapshot: TypingSnapshot, startedAt: string) => void;
  onNext: () => void;
  onNewRun?: () => void;
  onRunEnded?: () => void;
}

export function LessonView({
  lesson,
  visible,
  hindiLayout,
  timeLimitSec,
  result,
  onBack,
  onOpen,
  onChangeHindiLayout,
  onChangeTimeLimit,
  onComplete,
  onNext,
  onNewRun,
  onRunEnded,
}: LessonViewProps) {
  // A lesson with nothing to type (a blank one from the cloud) is passed over, as the list does.
  const previous = startableNeighbour(visible, lesson.id, -1);
  const next = startableNeighbour(visible, lesson.id, 1);
  // The session keeps the lesson text its run started with. An attempt's reply can bring the lesson as a
  // sync has changed it meanwhile, and a new text would replace the finished run, its card and figures,
  // with a fresh run; the new text waits for the next run.
  const [started, setStarted] = useState({ lesson, timeLimitSec });
  const startedNow = started.lesson.id === lesson.id && started.timeLimitSec === timeLimitSec;
  if (!startedNow) setStarted({ lesson, timeLimitSec });
  const runLesson = startedNow ? started.lesson : lesson;
  const layoutId = runLayout(runLesson, hindiLayout);
  const targetText = useMemo(
    () => loopPassage(keyboardText(runLesson.contentText, layoutId), timeLimitSec ?? DEFAULT_LESSON_SECONDS),
    [runLesson.contentText, layoutId, timeLimitSec],
  );
  // The result comes under the session; bring it into sight when it arrives.
  const resultRef = useRef<HTMLParagraphElement>(null);
  // Every exercise's name starts with "Exercise": after the list was dismissed in the middle of a run, a typed
  // "e" would open another exercise and throw the run away.
  const exerciseListKeys = useListKeysBack();
  useEffect(() => {
    if (result) resultRef.current?.scrollIntoView?.({ block: "nearest" });
  }, [result]);

  return (
    <div className="space-y-3">
      <div className="flex flex-wrap items-center gap-2">
        <Button variant="outline" size="sm" icon={<ArrowLeft size={14} aria-hidden="true" />} onClick={onBack}>
          Back to Lessons
        </Button>
        <div className="flex items-center gap-1.5 min-w-0 flex-1">
          <Button
            variant="outline"
            size="sm"
            title="Previous Exercise"
            aria-label="Previous Exercise"
            disabled={!previous}
            onClick={() => previous && onOpen(previous.id)}
          >
            «
          </Button>
          <select
            aria-label="Select lesson exercise"
            className={`min-w-0 flex-1 max-w-xl truncate rounded-lg border border-surface-200 bg-white px-2.5 py-1.5 text-xs font-medium text-gray-800 cursor-pointer focus:outline-none focus:ring-2 focus:ring-forest-700/30 ${SELECT_FOCUS_OUTLINE}`}
            value={lesson.id}
            onMouseDown={exerciseListKeys.onMouseDown}
            onKeyDown={exerciseListKeys.onKeyDown}
            onBlur={exerciseListKeys.onBlur}
            onChange={(event) => onOpen(event.target.value)}
          >
            {visible.map((entry, position) => (
              <option key={entry.id} value={entry.id} disabled={!canStart(entry)}>
                {exerciseLabel(position + 1, visible.length, entry.title)}
              </option>
            ))}
          </select>
          <Button
            variant="outline"
            size="sm"
            title="Next Exercise"
            aria-label="Next Exercise"
            disabled={!next}
            onClick={() => next && onOpen(next.id)}
          >
            »
          </Button>
        </div>
      </div>

      <div className="flex flex-wrap items-center gap-x-4 gap-y-2">
        {lesson.language === "hi" && (
          <ChoiceButtons
            name="Hindi Layout"
            choices={VIEW_HINDI_LAYOUTS}
            chosen={hindiLayout}
            onChoose={onChangeHindiLayout}
          />
        )}
        <ChoiceButtons
          name="Time"
          caption="Time:"
          choices={TIME_CHOICES}
          chosen={timeLimitSec}
          onChoose={onChangeTimeLimit}
        />
        <p className="text-xs text-gray-700" data-testid="lesson-goal">
          Goal: <strong className="font-semibold text-gray-900">{thresholdText(lesson.minWpm)}</strong> WPM •{" "}
          <strong className="font-semibold text-gray-900">{thresholdText(lesson.minAccuracy)}</strong>% accuracy
        </p>
      </div>

      <TypingSession
        title={runLesson.title}
        targetText={targetText}
        layoutId={layoutId}
        allowBackspace
        timeLimitSec={timeLimitSec}
        onComplete={onComplete}
        onNext={onNext}
        nextLabel="Next Lesson"
        onRestart={() => setStarted({ lesson, timeLimitSec })}
        onNewRun={onNewRun}
        onRunEnded={onRunEnded}
        // Inside the full screen while that is on, so the verdict is never missed there.
        notice={
          result && (
            <p
              ref={resultRef}
              role="status"
              className={`rounded-xl border px-4 py-3 text-sm font-medium break-words ${
                result.passed
                  ? "border-emerald-200 bg-emerald-50 text-emerald-800"
                  : "border-amber-200 bg-amber-50 text-amber-900"
              }`}
              data-testid="lesson-result"
            >
              {result.message}
            </p>
          )
        }
      />
    </div>
  );
}
