import { ScreenPlaceholder } from "../app/ScreenPlaceholder";

export interface LessonsScreenProps {
  studentId: string;
  desktopActive: boolean;
}

export function LessonsScreen(props: LessonsScreenProps) {
  void props;
  return <ScreenPlaceholder route="lessons" />;
}
