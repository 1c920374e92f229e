// The rules of a timed typing test: its choices, which passages are offered, the text that is typed, the
// pass mark and the record that is stored. Pure, so that the screen stays a thin view over it.
import type { Passage, SaveTypingTestResultInput, TypingTestResult } from "../app/types";
import type { BackspaceMode, TypingSnapshot } from "../typing/engine";
import type { TypingMetrics } from "../typing/metrics";
import { LAYOUT_DB_IDS, type LayoutId } from "../typing/layoutIds";
import { loopPassage } from "../typing/loopPassage";
import { blankToType, keyboardText } from "../typing/keyboardText";

export interface TestDuration {
  label: string;
  seconds: number | null;
}

export const TEST_DURATIONS: readonly TestDuration[] = [
  { label: "1 Min", seconds: 60 },
  { label: "3 Min", seconds: 180 },
  { label: "5 Min", seconds: 300 },
  { label: "10 Min", seconds: 600 },
  { label: "Full Passage", seconds: null },
];

export const TEST_LAYOUTS: readonly LayoutId[] = ["en_qwerty", "hi_inscript", "hi_remington_gail", "hi_krutidev_010"];

export type TestLanguage = "en" | "hi";

export function testLanguage(layoutId: LayoutId): TestLanguage {
  return layoutId === "en_qwerty" ? "en" : "hi";
}

export type PassageFilterId = "all" | "general" | "letter" | "story" | "exam";

export const PASSAGE_FILTERS: readonly { id: PassageFilterId; label: string; categories: readonly string[] | null }[] = [
  { id: "all", label: "All", categories: null },
  { id: "general", label: "Passages", categories: ["general"] },
  { id: "letter", label: "Letters", categories: ["letter"] },
  { id: "story", label: "Stories", categories: ["story"] },
  { id: "exam", label: "Exam", categories: ["ssc", "cpct", "court", "rrb"] },
];

export const BACKSPACE_CHOICES: readonly { value: BackspaceMode; label: string }[] = [
  { value: "full", label: "Full" },
  { value: "current_word", label: "One Word Only" },
  { value: "disabled", label: "Deactivated" },
];

export const PREVIEW_PASSAGES: readonly Passage[] = [
  {
    id: "preview-en",
    title: "The Value of Steady Practice",
    language: "en",
    category: "general",
    difficulty: "easy",
    wordCount: 23,
    contentText:
      "Consistent daily practice is the most reliable path to effortless typing. Accuracy always comes first, because clean habits naturally turn into high speed.",
  },
  {
    id: "preview-hi",
    title: "नियमित अभ्यास का महत्व",
    language: "hi",
    category: "general",
    difficulty: "easy",
    wordCount: 15,
    contentText: "प्रतिदिन नियमित अभ्यास करने से टंकण गति और शुद्धता दोनों में निरंतर सुधार होता है।",
  },
];

export const CUSTOM_TITLE_DEFAULT = "Custom Typing Passage";
export const CUSTOM_TITLE_FALLBACK = "Custom Passage";

/** Words of a text: the pieces between runs of whitespace. */
export function countWords(text: string): number {
  const trimmed = text.trim();
  return trimmed === "" ? 0 : trimmed.split(/\s+/).length;
}

/**
 * The passages offered: custom ones first, of the test language, that pass the filter. A pulled passage
 * may carry a custom passage's id; cards, selection and Delete go by id, so only the student's own is listed.
 */
export function listedPassages(
  custom: readonly Passage[],
  stored: readonly Passage[],
  language: TestLanguage,
  filter: PassageFilterId,
): Passage[] {
  const categories = PASSAGE_FILTERS.find((f) => f.id === filter)?.categories ?? null;
  const customIds = new Set(custom.map((p) => p.id));
  return [...custom, ...stored.filter((p) => !customIds.has(p.id))].filter(
    (p) => p.language === language && (categories === null || categories.includes(p.category)),
  );
}

/** A passage whose text is blank could never be typed, so no run starts on it. */
export function canStartPassage(passage: Pick<Passage, "contentText">): boolean {
  return !blankToType(passage.contentText);
}

/** The passage last picked when it is listed, else the first listed one; never one that cannot be typed. */
export function selectedPassage(listed: readonly Passage[], selectedId: string): Passage | null {
  const usable = listed.filter(canStartPassage);
  return usable.find((p) => p.id === selectedId) ?? usable[0] ?? null;
}

export const WORD_LIMIT_MIN = 50;
export const WORD_LIMIT_MAX = 1500;

export function clampWordLimit(value: number): number {
  return Math.min(WORD_LIMIT_MAX, Math.max(WORD_LIMIT_MIN, value));
}

/** The word limit for what stands in the field: a blank or unreadable entry counts as the minimum. */
export function wordLimitFromField(text: string): number {
  const value = text.trim() === "" ? Number.NaN : Number(text);
  return clampWordLimit(Number.isFinite(value) ? value : WORD_LIMIT_MIN);
}

const FULL_PASSAGE_LOOP_SEC = 180;

/** How long a run the looped text must last: the duration, and twice the word limit when it applies. */
export function loopingSeconds(timeLimitSec: number | null, wordLimit: number | null): number {
  const base = timeLimitSec ?? FULL_PASSAGE_LOOP_SEC;
  return wordLimit === null ? base : Math.max(base, Math.ceil((clampWordLimit(wordLimit) / 30) * 60));
}

/** The text typed in the test: the source looped to length, cut to the word limit when it applies. */
export function buildTargetText(source: string, timeLimitSec: number | null, wordLimit: number | null): string {
  const looped = loopPassage(source, loopingSeconds(timeLimitSec, wordLimit));
  if (wordLimit === null) return looped;
  const words = looped.trim().split(/\s+/).filter(Boolean);
  return words.slice(0, clampWordLimit(wordLimit)).join(" ");
}

/** Everything a run depends on, fixed when the test starts. */
export interface TestRunPlan {
  studentId: string;
  /** The profile's target speed, which sets the pass mark. */
  targetWpm: number;
  layoutId: LayoutId;
  language: TestLanguage;
  title: string;
  targetText: string;
  /** Null for a custom text: custom passages live only in the interface. */
  passageId: string | null;
  timeLimitSec: number | null;
  backspaceMode: BackspaceMode;
  /** The word limit in force, or null. */
  wordLimit: number | null;
  showKeyboardDefault: boolean;
}

export interface TestChoices {
  studentId: string;
  targetWpm: number;
  layoutId: LayoutId;
  timeLimitSec: number | null;
  backspaceMode: BackspaceMode;
  applyWordLimit: boolean;
  wordLimit: number;
  showKeyboardDefault: boolean;
  customMode: boolean;
  customTitle: string;
  customText: string;
}

/**
 * Plans the run: on the open form's text when it has any, else on the selected passage. Null when no
 * passage is selected or the selected one is blank.
 */
export function planTestRun(
  choices: TestChoices,
  selected: Passage | null,
  isCustom: (passage: Passage) => boolean,
): TestRunPlan | null {
  if (!selected || !canStartPassage(selected)) return null;
  const formText = keyboardText(choices.customText, choices.layoutId).trim();
  const onForm = choices.customMode && formText !== "";
  const source = onForm ? formText : keyboardText(selected.contentText, choices.layoutId);
  const title = onForm ? choices.customTitle.trim() || CUSTOM_TITLE_FALLBACK : selected.title;
  const wordLimit = choices.applyWordLimit ? clampWordLimit(choices.wordLimit) : null;
  return {
    studentId: choices.studentId,
    targetWpm: choices.targetWpm,
    layoutId: choices.layoutId,
    language: testLanguage(choices.layoutId),
    title,
    targetText: buildTargetText(source, choices.timeLimitSec, wordLimit),
    passageId: onForm || isCustom(selected) ? null : selected.id,
    timeLimitSec: choices.timeLimitSec,
    backspaceMode: choices.backspaceMode,
    wordLimit,
    showKeyboardDefault: choices.showKeyboardDefault,
  };
}

/** Enter and Tab are typed where the target holds them, so a correct run of a pasted text has no errors. */
export function targetNeeds(targetText: string): { paragraphs: boolean; tabs: boolean } {
  return { paragraphs: /[\r\n]/.test(targetText), tabs: targetText.includes("\t") };
}

const PASS_WPM_CAP = 25;
const PASS_ACCURACY = 90;

/** Passed at the profile's target speed, capped at 25 WPM, with at least 90% accuracy. */
export function isTestPassed(netWpm: number, accuracy: number, targetWpm: number): boolean {
  return netWpm >= Math.min(targetWpm, PASS_WPM_CAP) && accuracy >= PASS_ACCURACY;
}

/** What the test and exam screens say when the core did not store a run's result. */
export function resultNotSavedMessage(reason: string): string {
  return `The result could not be saved: ${reason}`;
}

/** The stored record of a finished timed run: a typing test's, and an exam's with its own verdict. */
export function testResultInput(
  studentId: string,
  passageId: string | null,
  layoutId: LayoutId,
  startedAt: string,
  m: TypingMetrics,
  passed: boolean,
): SaveTypingTestResultInput {
  return {
    studentId,
    passageId,
    layoutId: LAYOUT_DB_IDS[layoutId],
    startedAt,
    durationSec: Math.max(1, m.elapsedSec),
    grossWpm: m.grossWpm,
    netWpm: m.netWpm,
    cpm: m.netCpm,
    accuracy: m.accuracy,
    charsCorrect: m.correctChars,
    charsIncorrect: m.uncorrectedErrors,
    backspaceCount: m.backspaceCount,
    passed,
  };
}

export function buildResultInput(plan: TestRunPlan, snapshot: TypingSnapshot, startedAt: string): SaveTypingTestResultInput {
  const m = snapshot.metrics;
  const passed = isTestPassed(m.netWpm, m.accuracy, plan.targetWpm);
  return testResultInput(plan.studentId, plan.passageId, plan.layoutId, startedAt, m, passed);
}

/** Web Preview keeps its results in memory, shaped as the core would store them. */
export function previewResult(input: SaveTypingTestResultInput, previousCount: number): TypingTestResult {
  return {
    id: `preview-${previousCount + 1}`,
    studentId: input.studentId,
    passageId: input.passageId ?? null,
    layoutId: input.layoutId,
    startedAt: input.startedAt,
    completedAt: input.startedAt,
    durationSec: input.durationSec,
    grossWpm: input.grossWpm,
    netWpm: input.netWpm,
    cpm: input.cpm,
    accuracy: input.accuracy,
    charsCorrect: input.charsCorrect,
    charsIncorrect: input.charsIncorrect,
    backspaceCount: input.backspaceCount,
    passed: input.passed,
    certificateCode: input.passed ? "VLR-PREVIEW" : null,
    syncStatus: "preview",
  };
}

export const RECENT_RESULTS_LIMIT = 8;
