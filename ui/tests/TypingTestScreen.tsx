import { ScreenPlaceholder } from "../app/ScreenPlaceholder";
import type { LayoutId } from "../typing/layoutIds";

export interface TypingTestScreenProps {
  studentId: string;
  targetWpm: number;
  desktopActive: boolean;
  layoutId: LayoutId;
  onChangeLayout: (layoutId: LayoutId) => void;
}

export function TypingTestScreen(props: TypingTestScreenProps) {
  void props;
  return <ScreenPlaceholder route="typing-test" />;
}
