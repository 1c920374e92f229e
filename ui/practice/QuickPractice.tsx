// A practice run on a built-in drill text, so that the typing view can be used before the practice
// screen's own drills exist.
import { Card, CardHeader } from "../app/kit";
import { LAYOUT_IDS, LAYOUT_LABELS, type LayoutId } from "../typing/layoutIds";
import { TypingSession } from "../typing/TypingSession";

export const QUICK_DRILL_TEXTS: Readonly<Record<"en" | "hi", string>> = {
  en: "the quick brown fox jumps over the lazy dog",
  hi: "भारत सरकार का नाम और काम हर नागरिक जानता है।",
};

export interface QuickPracticeProps {
  layoutId: LayoutId;
  onChangeLayout: (layoutId: LayoutId) => void;
}

export function QuickPractice({ layoutId, onChangeLayout }: QuickPracticeProps) {
  const text = QUICK_DRILL_TEXTS[layoutId === "en_qwerty" ? "en" : "hi"];
  return (
    <div className="flex flex-col gap-4">
      <Card>
        <CardHeader
          title="Practice Mode"
          subtitle={<span data-testid="screen-placeholder">Quick practice on a built-in drill</span>}
          action={
            <select
              aria-label="Keyboard layout"
              className="rounded-lg border border-surface-200 bg-white px-2 py-1.5 text-xs text-gray-800"
              value={layoutId}
              onChange={(event) => onChangeLayout(event.target.value as LayoutId)}
            >
              {LAYOUT_IDS.map((id) => (
                <option key={id} value={id}>
                  {LAYOUT_LABELS[id]}
                </option>
              ))}
            </select>
          }
        />
      </Card>
      <TypingSession title="Quick Practice Drill" targetText={text} layoutId={layoutId} />
    </div>
  );
}
