import { describe, expect, it } from "vitest";
import { EMPTY_PROGRESS_SUMMARY } from "../app/rootModel";
import type { TrendPoint } from "../app/types";
import { barHeightPercent, barTitle, statTiles, trendScale } from "./progressFigures";

const point = (netWpm: number, source: TrendPoint["source"] = "practice", accuracy = 95): TrendPoint => ({
  label: "#1",
  netWpm,
  accuracy,
  recordedAt: "2026-01-01T00:00:00Z",
  source,
});

describe("statTiles", () => {
  it("shows the empty summary as zeros out of ten lessons", () => {
    expect(statTiles(EMPTY_PROGRESS_SUMMARY)).toEqual([
      { label: "Average Net Speed", value: "0 WPM", caption: "Best recorded: 0 WPM" },
      { label: "Average Accuracy", value: "0.0%", caption: "Across practice & tests" },
      { label: "Total Practice Time", value: "0 min", caption: "0 seconds logged" },
      { label: "Lessons & Tests", value: "0/10", caption: "0 of 0 tests passed" },
    ]);
  });

  it.each([
    [{ avgNetWpm: 42.5, bestNetWpm: 41.37 }, 0, "43 WPM", "Best recorded: 41 WPM"],
    [{ avgAccuracy: 96.25 }, 1, "96.3%", "Across practice & tests"],
    [{ avgAccuracy: 88 }, 1, "88.0%", "Across practice & tests"],
    [{ totalPracticeSeconds: 89 }, 2, "1 min", "89 seconds logged"],
    [{ totalPracticeSeconds: 90 }, 2, "2 min", "90 seconds logged"],
    [{ lessonsCompleted: 3, totalLessons: 64, testsPassed: 2, totalTests: 5 }, 3, "3/64", "2 of 5 tests passed"],
  ])("figures of %j", (change, index, value, caption) => {
    const tile = statTiles({ ...EMPTY_PROGRESS_SUMMARY, ...change })[index];
    expect([tile.value, tile.caption]).toEqual([value, caption]);
  });
});

describe("trend chart", () => {
  it.each([
    [[10, 20, 30], 40, [25, 50, 75]],
    [[10, 80], 80, [13, 100]],
    [[2], 40, [8]],
    [[0], 40, [8]],
    [[41.37], 41.37, [100]],
  ])("points %j scale to %d with heights %j", (speeds, scale, heights) => {
    const points = speeds.map((s) => point(s));
    expect(trendScale(points)).toBe(scale);
    expect(speeds.map((s) => barHeightPercent(s, scale))).toEqual(heights);
  });

  it("names the unrounded figures and the source in the hover text", () => {
    expect(barTitle(point(41.37, "test", 97.25))).toBe("41.37 WPM • 97.25% accuracy (test)");
  });
});
