// Speed and accuracy formulas shared by the engine and the result screens.

export const MIN_ELAPSED_MS = 1000;
export const CHARS_PER_WORD = 5;

export interface MetricsInput {
  elapsedMs: number;
  typedChars: number;
  correctChars: number;
  uncorrectedErrors: number;
  correctedErrors: number;
  totalKeystrokes: number;
  correctKeystrokes: number;
  backspaceCount: number;
}

export interface TypingMetrics {
  elapsedMs: number;
  elapsedSec: number;
  typedChars: number;
  correctChars: number;
  uncorrectedErrors: number;
  correctedErrors: number;
  backspaceCount: number;
  grossCpm: number;
  netCpm: number;
  grossWpm: number;
  netWpm: number;
  accuracy: number;
  keystrokeAccuracy: number;
}

/**
 * numerator / denominator to two decimals, halves upward. Every figure is a ratio of whole counts and
 * milliseconds; rounding that ratio in whole numbers keeps an exact half such as 18.375, which floating
 * point holds as 18.3749…, from rounding down.
 */
function hundredths(numerator: number, denominator: number): number {
  const scaled = 200 * numerator + denominator;
  const twice = 2 * denominator;
  if (Number.isSafeInteger(scaled) && Number.isSafeInteger(twice)) return (scaled - (scaled % twice)) / twice / 100;
  return Math.round((numerator / denominator) * 100) / 100;
}

export function computeMetrics(input: MetricsInput): TypingMetrics {
  const t = Math.max(0, input.elapsedMs);
  const span = Math.max(MIN_ELAPSED_MS, t);
  // Every uncorrected error costs a whole word; net speed never goes below zero.
  const netChars = Math.max(0, input.typedChars - CHARS_PER_WORD * input.uncorrectedErrors);
  return {
    elapsedMs: t,
    elapsedSec: Math.floor(t / 1000),
    typedChars: input.typedChars,
    correctChars: input.correctChars,
    uncorrectedErrors: input.uncorrectedErrors,
    correctedErrors: input.correctedErrors,
    backspaceCount: input.backspaceCount,
    grossCpm: hundredths(input.typedChars * 60000, span),
    netCpm: hundredths(netChars * 60000, span),
    grossWpm: hundredths(input.typedChars * 60000, span * CHARS_PER_WORD),
    netWpm: hundredths(netChars * 60000, span * CHARS_PER_WORD),
    accuracy: input.typedChars === 0 ? 100 : hundredths(input.correctChars * 100, input.typedChars),
    keystrokeAccuracy:
      input.totalKeystrokes === 0 ? 100 : hundredths(input.correctKeystrokes * 100, input.totalKeystrokes),
  };
}
