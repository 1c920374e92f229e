import { describe, expect, it } from "vitest";
import { EMPTY_PROGRESS_SUMMARY } from "../app/rootModel";
import type { ProgressSummary } from "../app/types";
import { buildAchievements } from "./achievements";

const summary = (change: Partial<ProgressSummary>): ProgressSummary => ({ ...EMPTY_PROGRESS_SUMMARY, ...change });

const earnedIds = (s: ProgressSummary, streak = 0) =>
  buildAchievements(s, streak)
    .filter((a) => a.earned)
    .map((a) => a.id);

describe("buildAchievements", () => {
  it("lists the six badges in their fixed order with their texts", () => {
    expect(buildAchievements(EMPTY_PROGRESS_SUMMARY, 0)).toEqual([
      { id: "first-step", title: "First Milestone", description: "Complete at least 1 typing test or lesson", earned: false },
      { id: "wpm-30", title: "30 WPM Club", description: "Reach 30+ Net WPM speed", earned: false },
      { id: "wpm-45", title: "45 WPM Pro", description: "Reach 45+ Net WPM exam speed", earned: false },
      { id: "acc-95", title: "Accuracy Master", description: "Maintain 95%+ average accuracy", earned: false },
      { id: "tests-5", title: "Exam Warrior", description: "Pass 3+ timed typing tests", earned: false },
      { id: "streak-3", title: "Consistent Learner", description: "Practice 3+ days in a row", earned: false },
    ]);
  });

  it.each([
    ["one failed test", summary({ totalTests: 1, avgAccuracy: 80, totalPracticeSeconds: 60 }), 0, ["first-step"]],
    ["a completed lesson alone", summary({ lessonsCompleted: 1 }), 0, ["first-step"]],
    ["practice time alone", summary({ totalPracticeSeconds: 1 }), 0, ["first-step"]],
    ["best speed just under 30", summary({ bestNetWpm: 29.99 }), 0, []],
    ["best speed 30", summary({ bestNetWpm: 30 }), 0, ["wpm-30"]],
    ["best speed 45", summary({ bestNetWpm: 45 }), 0, ["wpm-30", "wpm-45"]],
    ["accuracy 95 without practice time", summary({ avgAccuracy: 95 }), 0, []],
    ["accuracy 95 with practice time", summary({ avgAccuracy: 95, totalPracticeSeconds: 30 }), 0, ["first-step", "acc-95"]],
    ["accuracy 94.99 with practice time", summary({ avgAccuracy: 94.99, totalPracticeSeconds: 30 }), 0, ["first-step"]],
    ["two passed tests", summary({ testsPassed: 2 }), 0, []],
    ["three passed tests", summary({ testsPassed: 3 }), 0, ["tests-5"]],
    ["a streak of 2 days", EMPTY_PROGRESS_SUMMARY, 2, []],
    ["a streak of 3 days", EMPTY_PROGRESS_SUMMARY, 3, ["streak-3"]],
  ])("%s", (_, s, streak, expected) => {
    expect(earnedIds(s, streak)).toEqual(expected);
  });
});
