// The dashboard's figures, worked out from the progress summary.
import type { ProgressSummary, TrendPoint } from "./types";

export const DAILY_GOAL_MINUTES = 20;

export type Greeting = "Good Morning" | "Good Afternoon" | "Good Evening";

export function greetingFor(hour: number): Greeting {
  if (hour < 12) return "Good Morning";
  if (hour < 17) return "Good Afternoon";
  return "Good Evening";
}

export function practiceMinutes(summary: ProgressSummary): number {
  return Math.round(summary.totalPracticeSeconds / 60);
}

export function goalPercent(minutes: number): number {
  return Math.min(100, Math.round((minutes / DAILY_GOAL_MINUTES) * 100));
}

export function averageSpeedValue(summary: ProgressSummary): string {
  return `${Math.round(summary.avgNetWpm)} WPM`;
}

export function bestSpeedCaption(summary: ProgressSummary): string {
  return summary.bestNetWpm > 0 ? `Best speed: ${Math.round(summary.bestNetWpm)} WPM` : "Complete a test to record WPM";
}

export function accuracyValue(summary: ProgressSummary): string {
  return summary.avgAccuracy > 0 ? `${summary.avgAccuracy.toFixed(1)}%` : "--%";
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
      figure: `${Math.round(point.netWpm)} WPM (${point.accuracy.toFixed(1)}%)`,
    }));
}
