import type { TypingMetrics } from "../metrics";

/** The figures of a run for a test: a run that has not started (no time, full accuracy) with these changes. */
export function metricsWith(change: Partial<TypingMetrics> = {}): TypingMetrics {
  return {
    elapsedMs: 0,
    elapsedSec: 0,
    typedChars: 0,
    correctChars: 0,
    uncorrectedErrors: 0,
    correctedErrors: 0,
    backspaceCount: 0,
    grossCpm: 0,
    netCpm: 0,
    grossWpm: 0,
    netWpm: 0,
    accuracy: 100,
    keystrokeAccuracy: 100,
    ...change,
  };
}
