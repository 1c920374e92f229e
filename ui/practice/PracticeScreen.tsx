import { ScreenPlaceholder } from "../app/ScreenPlaceholder";
import type { LayoutId } from "../typing/layoutIds";

export type PracticeMode = "drills" | "weak_keys" | "game";

export interface PracticeScreenProps {
  studentId: string;
  desktopActive: boolean;
  layoutId: LayoutId;
  onChangeLayout: (layoutId: LayoutId) => void;
  /** Read only when the screen is created; absent means "drills". */
  initialMode?: PracticeMode;
}

export function PracticeScreen(props: PracticeScreenProps) {
  void props;
  return <ScreenPlaceholder route="practice" />;
}
