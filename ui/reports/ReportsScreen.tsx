import { ScreenPlaceholder } from "../app/ScreenPlaceholder";
import type { ProgressSummary } from "../app/types";

export interface ReportsScreenProps {
  studentId: string;
  /** The active profile's own display name. */
  studentName: string;
  summary: ProgressSummary;
  desktopActive: boolean;
}

export function ReportsScreen(props: ReportsScreenProps) {
  void props;
  return <ScreenPlaceholder route="reports" />;
}
