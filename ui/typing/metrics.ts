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

function round2(value: number): number {
  return Math.round(value * 100) / 100;
}

export function computeMetrics(input: MetricsInput): TypingMetrics {
  const t = Math.max(0, input.elapsedMs);
  const minutes = Math.max(MIN_ELAPSED_MS, t) / 60000;
  const words = input.typedChars / CHARS_PER_WORD;
  // Every uncorrected error costs a whole word; net speed never goes below zero.
  const netWpm = Math.max(0, (words - input.uncorrectedErrors) / minutes);
  return {
    elapsedMs: t,
    elapsedSec: Math.floor(t / 1000),
    typedChars: input.typedChars,
    correctChars: input.correctChars,
    uncorrectedErrors: input.uncorrectedErrors,
    correctedErrors: input.correctedErrors,
    backspaceCount: input.backspaceCount,
    grossCpm: round2(input.typedChars / minutes),
    netCpm: round2(netWpm * CHARS_PER_WORD),
    grossWpm: round2(words / minutes),
    netWpm: round2(netWpm),
    accuracy: round2(input.typedChars === 0 ? 100 : (input.correctChars / input.typedChars) * 100),
    keystrokeAccuracy: round2(
      input.totalKeystrokes === 0 ? 100 : (input.correctKeystrokes / input.totalKeystrokes) * 100,
    ),
  };
}
