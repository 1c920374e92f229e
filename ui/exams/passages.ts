// The passage list of an exam preset: its own passage, then the general exam passages of its language; the
// numeric preset offers generated data-entry sheets instead.
import { EN_EXAM_PASSAGES, HI_EXAM_PASSAGES, type ExamPassage } from "./passageTexts";
import { NUMERIC_PRESET_ID, type ExamPreset } from "./presets";

export { EN_EXAM_PASSAGES, HI_EXAM_PASSAGES, type ExamPassage };
export { countWords as countExamWords } from "../typing/sessionFigures";

const LIST_LENGTH = 32;
const SHEET_COUNT = 32;

const twoDigits = (n: number) => String(n).padStart(2, "0");

/** Sheet n of the numeric data-entry drill (n from 1). */
export function numericSheet(n: number): ExamPassage {
  const nn = twoDigits(n);
  const day = twoDigits(((n - 1) % 28) + 1);
  const month = twoDigits(((n - 1) % 12) + 1);
  // Multiples of 0.25 are exact in binary, so toFixed never rounds here.
  const a = 1250 + 135.5 * n;
  const b = 4800 + 240.25 * n;
  const words = [
    `Batch-${nn}`,
    "Date",
    `${day}/${month}/2026`,
    "Ref",
    `${1000 + 17 * n}-${n + 40}`,
    "Code",
    String(4000 + 7 * n),
    "Qty",
    String(10 + n),
    "Rate",
    a.toFixed(2),
    "+",
    b.toFixed(2),
    "=",
    (a + b).toFixed(2),
    "Pin",
    String(110000 + 123 * n),
    "Roll",
    String(900100 + 19 * n),
    "Status",
    "OK",
  ];
  return {
    id: `num-exam-${nn}`,
    title: `Data Entry Sheet #${n}: Voucher & Ledger Batch`,
    topic: "Numeric",
    text: words.join(" "),
  };
}

export const NUMERIC_EXAM_SHEETS: readonly ExamPassage[] = Array.from({ length: SHEET_COUNT }, (_, i) =>
  numericSheet(i + 1),
);

/** The preset's own passage, as a list entry whose topic is the conducting body. */
export function ownPassage(preset: ExamPreset): ExamPassage {
  return { id: preset.passageId, title: preset.passageTitle, topic: preset.authority, text: preset.passageText };
}

export function examPassagesFor(preset: ExamPreset): ExamPassage[] {
  if (preset.id === NUMERIC_PRESET_ID) return [...NUMERIC_EXAM_SHEETS];
  const source = preset.language === "hi" ? HI_EXAM_PASSAGES : EN_EXAM_PASSAGES;
  // An exam passage that repeats the own passage's title or text is left out; comparisons are exact.
  const kept = source.filter((p) => p.title !== preset.passageTitle && p.text !== preset.passageText);
  return [ownPassage(preset), ...kept].slice(0, LIST_LENGTH);
}
