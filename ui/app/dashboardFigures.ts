// The dashboard's figures, worked out from the progress summary.
import { nearest, oneDecimal } from "./format";
import type { ProgressSummary, TrendPoint } from "./types";

export const DAILY_GOAL_MINUTES = 20;

export type Greeting = "Good Morning" | "Good Afternoon" | "Good Evening";

export function greetingFor(hour: number): Greeting {
  if (hour < 12) return "Good Morning";
  if (hour < 17) return "Good Afternoon";
  return "Good Evening";
}

export function practiceMinutes(summary: ProgressSummary): number {
  return nearest(summary.totalPracticeSeconds / 60);
}

export function goalPercent(minutes: number): number {
  return Math.min(100, nearest((minutes / DAILY_GOAL_MINUTES) * 100));
}

export function averageSpeedValue(summary: ProgressSummary): string {
  return `${nearest(summary.avgNetWpm)} WPM`;
}

export function bestSpeedCaption(summary: ProgressSummary): string {
  return summary.bestNetWpm > 0 ? `Best speed: ${nearest(summary.bestNetWpm)} WPM` : "Complete a test to record WPM";
}

export function accuracyValue(summary: ProgressSummary): string {
  return summary.avgAccuracy > 0 ? `${oneDecimal(summary.avgAccuracy)}%` : "--%";
}

export function lessonsValue(summary: ProgressSummary): string {
  return `${summary.lessonsCompleted} / ${summary.totalLessons === 0 ? 10 : summary.totalLessons}`;
}

export interface ActivityRow {
  source: string;
  figure: string;
}

/** The four newest trend points, newest first (the trend runs oldest to newest). */
export function recentActivity(trend: readonly TrendPoint[]): ActivityRow[] {
  return trend
    .slice(-4)
    .reverse()
    .map((point) => ({
      source: point.source.charAt(0).toUpperCase() + point.source.slice(1),
      figure: `${nearest(point.netWpm)} WPM (${oneDecimal(point.accuracy)}%)`,
    }));
}
