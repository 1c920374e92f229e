// The six achievement badges of the progress screen, worked out afresh from the summary and the streak;
// nothing about them is stored.
import type { ProgressSummary } from "../app/types";

export interface Achievement {
  id: string;
  title: string;
  description: string;
  earned: boolean;
}

export function buildAchievements(summary: ProgressSummary, streakDays: number): Achievement[] {
  const practised = summary.totalPracticeSeconds > 0;
  return [
    {
      id: "first-step",
      title: "First Milestone",
      description: "Complete at least 1 typing test or lesson",
      earned: summary.totalTests > 0 || summary.lessonsCompleted > 0 || practised,
    },
    {
      id: "wpm-30",
      title: "30 WPM Club",
      description: "Reach 30+ Net WPM speed",
      earned: summary.bestNetWpm >= 30,
    },
    {
      id: "wpm-45",
      title: "45 WPM Pro",
      description: "Reach 45+ Net WPM exam speed",
      earned: summary.bestNetWpm >= 45,
    },
    {
      id: "acc-95",
      title: "Accuracy Master",
      description: "Maintain 95%+ average accuracy",
      earned: summary.avgAccuracy >= 95 && practised,
    },
    {
      // The badge's id says five; passing three tests earns it.
      id: "tests-5",
      title: "Exam Warrior",
      description: "Pass 3+ timed typing tests",
      earned: summary.testsPassed >= 3,
    },
    {
      id: "streak-3",
      title: "Consistent Learner",
      description: "Practice 3+ days in a row",
      earned: streakDays >= 3,
    },
  ];
}
