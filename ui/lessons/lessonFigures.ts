// The lessons screen's figures, texts and the attempt it records; pure, so each rule is tested alone.
import { nearest, oneDecimal } from "../app/format";
import type { BadgeTone, ButtonVariant } from "../app/kit";
import type { LessonWithProgress, RecordLessonAttemptInput } from "../app/types";
import type { TypingSnapshot } from "../typing/engine";
import { LAYOUT_DB_IDS, LAYOUT_LABELS, type LayoutId } from "../typing/layoutIds";
import { blankToType } from "../typing/keyboardText";
import type { TypingMetrics } from "../typing/metrics";

export type LessonLanguage = "en" | "hi";
export type HindiLessonLayout = "hi_remington_gail" | "hi_inscript";

export const COURSE_HEADINGS: Record<LessonLanguage, string> = {
  en: "English Touch Typing Foundation",
  hi: "Hindi Unicode (Mangal) Foundation",
};

/** The course card's badge: the English layout, or the Hindi layout chosen on the screen. */
export function courseBadge(language: LessonLanguage, hindiLayout: HindiLessonLayout): string {
  return language === "hi" ? LAYOUT_LABELS[hindiLayout] : LAYOUT_LABELS.en_qwerty;
}

/** Every lesson of the language, in list order, whatever its course. */
export function visibleLessons(lessons: readonly LessonWithProgress[], language: LessonLanguage): LessonWithProgress[] {
  return lessons.filter((lesson) => lesson.language === language);
}

export interface CourseProgress {
  completed: number;
  total: number;
  percent: number;
}

export function courseProgress(visible: readonly LessonWithProgress[]): CourseProgress {
  const total = visible.length;
  const completed = visible.filter((lesson) => lesson.status === "completed").length;
  return { completed, total, percent: total === 0 ? 0 : nearest((completed / total) * 100) };
}

export function progressCaption({ completed, total, percent }: CourseProgress): string {
  return `${completed} / ${total} (${percent}%)`;
}

/** A threshold in its shortest decimal form: 12, 88, 88.5. */
export function thresholdText(value: number): string {
  return String(value);
}

export function targetLine(lesson: Pick<LessonWithProgress, "minWpm" | "minAccuracy">): string {
  return `Target: ${thresholdText(lesson.minWpm)} WPM • ${thresholdText(lesson.minAccuracy)}% accuracy`;
}

/** The best values of an attempted lesson (speed rounded, accuracy with one decimal); null before any. */
export function bestFigures(
  lesson: Pick<LessonWithProgress, "attemptsCount" | "bestWpm" | "bestAccuracy">,
): { wpm: string; accuracy: string } | null {
  if (!(lesson.attemptsCount > 0)) return null;
  return { wpm: String(nearest(lesson.bestWpm)), accuracy: oneDecimal(lesson.bestAccuracy) };
}

export type StatusIcon = "circle-check" | "circle-play" | "circle";

export interface StatusView {
  icon: StatusIcon;
  badge: string;
  tone: BadgeTone;
  action: string;
  variant: ButtonVariant;
}

export function statusView(status: string): StatusView {
  if (status === "completed") {
    return { icon: "circle-check", badge: "Completed", tone: "emerald", action: "Practice Again", variant: "outline" };
  }
  if (status === "in_progress") {
    return { icon: "circle-play", badge: "In Progress", tone: "amber", action: "Start Lesson", variant: "primary" };
  }
  return { icon: "circle", badge: "Not Started", tone: "neutral", action: "Start Lesson", variant: "primary" };
}

/** "Exercise 3/32: " and the title without its leading number ("3. "). */
export function exerciseLabel(position: number, count: number, title: string): string {
  return `Exercise ${position}/${count}: ${title.replace(/^\d+\.\s*/, "")}`;
}

/** A lesson whose text is blank could never be completed, so it cannot be started. */
export function canStart(lesson: Pick<LessonWithProgress, "contentText">): boolean {
  return !blankToType(lesson.contentText);
}

/** The nearest lesson before (-1) or after (1) the given one that can be started. */
export function startableNeighbour<T extends Pick<LessonWithProgress, "id" | "contentText">>(
  visible: readonly T[],
  lessonId: string,
  step: 1 | -1,
): T | undefined {
  const index = visible.findIndex((lesson) => lesson.id === lessonId);
  if (index < 0) return undefined;
  for (let position = index + step; position >= 0 && position < visible.length; position += step) {
    if (canStart(visible[position])) return visible[position];
  }
  return undefined;
}

export function runLayout(lesson: Pick<LessonWithProgress, "language">, hindiLayout: HindiLessonLayout): LayoutId {
  return lesson.language === "hi" ? hindiLayout : "en_qwerty";
}

export function attemptInput(
  studentId: string,
  lesson: Pick<LessonWithProgress, "id">,
  layout: LayoutId,
  snapshot: Pick<TypingSnapshot, "metrics">,
  startedAt: string,
): RecordLessonAttemptInput {
  const m = snapshot.metrics;
  return {
    studentId,
    lessonId: lesson.id,
    layoutId: LAYOUT_DB_IDS[layout],
    startedAt,
    durationSec: Math.max(1, m.elapsedSec),
    grossWpm: m.grossWpm,
    netWpm: m.netWpm,
    accuracy: m.accuracy,
    keystrokesTotal: m.typedChars + m.correctedErrors,
    errorsUncorrected: m.uncorrectedErrors,
    errorsCorrected: m.correctedErrors,
  };
}

export interface ResultMessage {
  passed: boolean;
  message: string;
}

/** The message for a stored attempt: the new bests when it passed, else this run against the targets. */
export function attemptMessage(
  passedThisAttempt: boolean,
  stored: Pick<LessonWithProgress, "bestWpm" | "bestAccuracy">,
  metrics: Pick<TypingMetrics, "netWpm" | "accuracy">,
  openLesson: Pick<LessonWithProgress, "minWpm" | "minAccuracy">,
): ResultMessage {
  if (passedThisAttempt) {
    return {
      passed: true,
      message: `Lesson passed and saved! Best: ${nearest(stored.bestWpm)} WPM, ${oneDecimal(stored.bestAccuracy)}% accuracy.`,
    };
  }
  return {
    passed: false,
    message:
      `Recorded attempt (${nearest(metrics.netWpm)} WPM, ${oneDecimal(metrics.accuracy)}%). ` +
      `Reach ${thresholdText(openLesson.minWpm)} WPM & ${thresholdText(openLesson.minAccuracy)}% to complete.`,
  };
}

export function saveFailedMessage(error: string): ResultMessage {
  return { passed: false, message: `Failed to save attempt: ${error}` };
}

/** Web Preview judges a run itself, with the same rule as the core, and stores nothing. */
export function previewVerdict(
  metrics: Pick<TypingMetrics, "netWpm" | "accuracy">,
  lesson: Pick<LessonWithProgress, "minWpm" | "minAccuracy">,
): ResultMessage {
  const passed = metrics.netWpm >= lesson.minWpm && metrics.accuracy >= lesson.minAccuracy;
  return passed
    ? { passed: true, message: "Lesson passed! (Web Preview)" }
    : {
        passed: false,
        message: `Target: ${thresholdText(lesson.minWpm)} WPM & ${thresholdText(lesson.minAccuracy)}% accuracy. Try again!`,
      };
}

/** Replaces the entry with the reply's id by the reply; the rest of the list is kept as it is. */
export function replaceLesson(
  lessons: readonly LessonWithProgress[],
  updated: LessonWithProgress,
): LessonWithProgress[] {
  return lessons.map((lesson) => (lesson.id === updated.id ? updated : lesson));
}
