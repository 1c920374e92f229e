// The pure side of an exam run: the target text built from the setup and the exam stroke scoring. A
// finished run is stored as a typing test's record.
import type { TypingMetrics } from "../typing/metrics";
import { loopPassage } from "../typing/loopPassage";

export const WORD_LIMIT_MIN = 50;
export const WORD_LIMIT_MAX = 1500;
export const KEYSTROKE_LIMIT_MIN = 200;
export const KEYSTROKE_LIMIT_MAX = 50000;
const WORD_LIMIT_FALLBACK = 400;
const KEYSTROKE_LIMIT_FALLBACK = 10000;

export interface TargetOptions {
  /** Trimmed. */
  baseText: string;
  runSeconds: number;
  allowParagraphs: boolean;
  allowTabs: boolean;
  applyWordLimit: boolean;
  wordLimit: number;
  applyKeystrokeLimit: boolean;
  keystrokeLimit: number;
}

/** An empty or unreadable field (0 or NaN) takes the fallback; any other value is held within the bounds. */
function limitOf(value: number, fallback: number, min: number, max: number): number {
  const wanted = Number.isFinite(value) && value !== 0 ? Math.trunc(value) : fallback;
  return Math.min(max, Math.max(min, wanted));
}

const COMBINING = /^[\p{M}\u200c\u200d]/u;

/**
 * The first `units` UTF-16 code units of the text, moved back so that the cut never splits a surrogate
 * pair nor separates a letter from the marks (or joiners) that follow it.
 */
export function cutWhole(text: string, units: number): string {
  if (units >= text.length) return text;
  let end = Math.max(0, units);
  const low = text.charCodeAt(end);
  if (end > 0 && low >= 0xdc00 && low <= 0xdfff) end -= 1;
  // Step back over the marks that begin the rest, then over the letter they belong to.
  while (end > 0 && COMBINING.test(text.slice(end))) {
    end -= 1;
    const unit = text.charCodeAt(end);
    if (end > 0 && unit >= 0xdc00 && unit <= 0xdfff) end -= 1;
  }
  return text.slice(0, end);
}

/**
 * A pasted or imported passage keeps its line breaks and tabs only where the run lets them be typed (Enter
 * with paragraphs, Tab with tabs); elsewhere each reads as the space between two words.
 */
function typeableSpacing(text: string, allowParagraphs: boolean, allowTabs: boolean): string {
  let spaced = allowParagraphs ? text : text.replace(/\s*\n\s*/g, " ");
  // A tab that indents a line goes; one between words is their space.
  if (!allowTabs) spaced = spaced.replace(/(^|\n)[ \t]*\t[ \t]*/g, "$1").replace(/[ \t]*\t[ \t]*/g, " ");
  return spaced;
}

export function examTargetText(options: TargetOptions): string {
  const base = typeableSpacing(options.baseText, options.allowParagraphs, options.allowTabs);
  if (base === "") return "";
  let target = loopPassage(base, options.runSeconds);
  if (options.allowParagraphs) {
    // The same number of copies as the loop, one paragraph each.
    const copies = (target.length + 1) / (base.length + 1);
    target = Array.from({ length: copies }, () => base).join("\n\n");
  }
  if (options.applyWordLimit) {
    const n = limitOf(options.wordLimit, WORD_LIMIT_FALLBACK, WORD_LIMIT_MIN, WORD_LIMIT_MAX);
    target = target.split(/\s+/u).slice(0, n).join(" ");
  }
  if (options.applyKeystrokeLimit) {
    const k = limitOf(options.keystrokeLimit, KEYSTROKE_LIMIT_FALLBACK, KEYSTROKE_LIMIT_MIN, KEYSTROKE_LIMIT_MAX);
    target = cutWhole(target, k).trimEnd();
  }
  return target;
}

export interface StrokeMetrics {
  grossStrokes: number;
  netStrokes: number;
  /** Wrong units left standing. */
  fullMistakes: number;
  /** Wrong units removed with backspace. */
  halfMistakes: number;
  /** Weighted error percentage, at most 2 decimals. */
  errorPct: number;
}

export function strokeMetricsOf(m: TypingMetrics): StrokeMetrics {
  const grossStrokes = m.typedChars + m.correctedErrors;
  const fullMistakes = m.uncorrectedErrors;
  const halfMistakes = m.correctedErrors;
  const netStrokes = Math.max(0, m.correctChars - m.uncorrectedErrors);
  // (full + half / 2) / gross × 100, rounded to hundredths half up in whole numbers, so that a tie such as
  // 1 in 800 (0.125) goes up exactly.
  const errorPct =
    grossStrokes === 0
      ? 0
      : Math.floor(((2 * fullMistakes + halfMistakes) * 10000 + grossStrokes) / (2 * grossStrokes)) / 100;
  return { grossStrokes, netStrokes, fullMistakes, halfMistakes, errorPct };
}
