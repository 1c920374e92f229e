import type { LayoutId } from "../typing/layoutIds";
import { QuickPractice } from "./QuickPractice";

export type PracticeMode = "drills" | "weak_keys" | "game";

export interface PracticeScreenProps {
  studentId: string;
  desktopActive: boolean;
  layoutId: LayoutId;
  onChangeLayout: (layoutId: LayoutId) => void;
  /** Read only when the screen is created; absent means "drills". */
  initialMode?: PracticeMode;
}

// Until the drills, word lists, coach and games exist, the screen offers a quick practice run.
export function PracticeScreen({ layoutId, onChangeLayout }: PracticeScreenProps) {
  return <QuickPractice layoutId={layoutId} onChangeLayout={onChangeLayout} />;
}
