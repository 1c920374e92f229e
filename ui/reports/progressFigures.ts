// The progress screen's figures: the statistic tiles and the geometry of the trend chart.
import { nearest, oneDecimal } from "../app/format";
import type { ProgressSummary, TrendPoint } from "../app/types";

export interface StatTile {
  label: string;
  value: string;
  caption: string;
}

/** The four tiles, in screen order: speed, accuracy, practice time, lessons and tests. */
export function statTiles(summary: ProgressSummary): StatTile[] {
  return [
    {
      label: "Average Net Speed",
      value: `${nearest(summary.avgNetWpm)} WPM`,
      caption: `Best recorded: ${nearest(summary.bestNetWpm)} WPM`,
    },
    {
      label: "Average Accuracy",
      value: `${oneDecimal(summary.avgAccuracy)}%`,
      caption: "Across practice & tests",
    },
    {
      label: "Total Practice Time",
      value: `${nearest(summary.totalPracticeSeconds / 60)} min`,
      caption: `${summary.totalPracticeSeconds} seconds logged`,
    },
    {
      label: "Lessons & Tests",
      value: `${summary.lessonsCompleted}/${summary.totalLessons}`,
      caption: `${summary.testsPassed} of ${summary.totalTests} tests passed`,
    },
  ];
}

/** The chart always has room for ten points; fewer leave the right-hand columns empty. */
export const TREND_COLUMNS = 10;

/** The speed at the top of the chart: 40 WPM, or the fastest point when it is faster. */
export function trendScale(points: readonly TrendPoint[]): number {
  return Math.max(40, ...points.map((point) => point.netWpm));
}

/** A bar's height in percent of its column; the smallest bar stays visible. */
export function barHeightPercent(netWpm: number, scale: number): number {
  return Math.max(8, nearest((netWpm / scale) * 100));
}

/** The hover text of a bar, with the stored (unrounded) figures. */
export function barTitle(point: TrendPoint): string {
  return `${point.netWpm} WPM • ${point.accuracy}% accuracy (${point.source})`;
}
