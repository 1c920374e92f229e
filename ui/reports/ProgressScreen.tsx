import { ScreenPlaceholder } from "../app/ScreenPlaceholder";
import type { ProgressSummary } from "../app/types";

export interface ProgressScreenProps {
  summary: ProgressSummary;
  onPracticeWeakKeys: (language: "hi" | "en") => void;
  onResetProgress: () => Promise<void>;
}

export function ProgressScreen(props: ProgressScreenProps) {
  void props;
  return <ScreenPlaceholder route="progress" />;
}
