// A stored typing test result for the tests of this folder: passed, with a certificate code made from its id.
import type { TypingTestResult } from "../app/types";

export const result = (id: string, change: Partial<TypingTestResult> = {}): TypingTestResult => ({
  id,
  studentId: "s-1",
  passageId: "passage-en-discipline",
  layoutId: "layout-en-qwerty",
  startedAt: "2026-03-01T10:00:00Z",
  completedAt: "2026-03-01T10:05:00+00:00",
  durationSec: 300,
  grossWpm: 45,
  netWpm: 42.5,
  cpm: 212.5,
  accuracy: 97.25,
  charsCorrect: 1000,
  charsIncorrect: 10,
  backspaceCount: 3,
  passed: true,
  certificateCode: `VLR-2026-${id.toUpperCase().padEnd(8, "0")}`,
  syncStatus: "pending",
  ...change,
});
