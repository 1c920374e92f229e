// Records for the tests of the test screens: stored results and final snapshots of a run.
import type { TypingTestResult } from "../../app/types";
import type { TypingSnapshot } from "../../typing/engine";
import type { TypingMetrics } from "../../typing/metrics";
import { metricsWith } from "../../typing/testing/metrics";

/** A stored result; a passed one carries a certificate code made from its id. */
export function result(id: string, passed: boolean, extra: Partial<TypingTestResult> = {}): TypingTestResult {
  return {
    id,
    studentId: "s-1",
    passageId: "passage-en-office",
    layoutId: "layout-en-qwerty",
    startedAt: "2026-12-14T10:00:00.000Z",
    completedAt: "2026-12-14T10:01:00.123456789+00:00",
    durationSec: 60,
    grossWpm: 30,
    netWpm: 28.5,
    cpm: 142.5,
    accuracy: 96.25,
    charsCorrect: 140,
    charsIncorrect: 2,
    backspaceCount: 3,
    passed,
    certificateCode: passed ? `VLR-2026-${id.toUpperCase()}` : null,
    syncStatus: "pending",
    ...extra,
  };
}

/** A completed run's snapshot with these metrics over a plain one. */
export function snapshotWith(metrics: Partial<TypingMetrics>): TypingSnapshot {
  return {
    phase: "completed",
    cursor: 0,
    totalTargetChars: 0,
    remainingSec: 0,
    characters: [],
    metrics: metricsWith(metrics),
  };
}
