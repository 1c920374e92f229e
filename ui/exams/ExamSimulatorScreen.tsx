import { ScreenPlaceholder } from "../app/ScreenPlaceholder";

export interface ExamSimulatorScreenProps {
  studentId: string;
  desktopActive: boolean;
}

export function ExamSimulatorScreen(props: ExamSimulatorScreenProps) {
  void props;
  return <ScreenPlaceholder route="exam-practice" />;
}
