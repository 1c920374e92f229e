import { ScreenPlaceholder } from "../app/ScreenPlaceholder";

export interface TestHistoryScreenProps {
  studentId: string;
  desktopActive: boolean;
}

export function TestHistoryScreen(props: TestHistoryScreenProps) {
  void props;
  return <ScreenPlaceholder route="history" />;
}
