import { HandDiagram } from "./HandDiagram";
import { SignText } from "./SignText";
import { FINGER_NAMES, LEFT_HAND_FINGER_BARS, RIGHT_HAND_FINGER_BARS, type FingerId, type KeyHint } from "./keyboard";

export interface FingerGuideProps {
  hint?: KeyHint | null;
}

export const FINGER_GUIDE_IDLE_TEXT = "Session ready — follow home row F & J";

function shiftFingerOf(hint: KeyHint | null): FingerId | null {
  if (hint?.shiftCode === "ShiftLeft") return "L_PINKY";
  if (hint?.shiftCode === "ShiftRight") return "R_PINKY";
  return null;
}

/** Shows the hint it is given; the home-row mode is applied by the caller. */
export function FingerGuide({ hint = null }: FingerGuideProps) {
  const active = hint?.finger ?? null;
  const shift = shiftFingerOf(hint);
  return (
    <div className="typing-finger-guide [contain:content] flex flex-col gap-3 rounded-xl border border-surface-200 bg-white px-4 py-3 sm:flex-row sm:items-center sm:justify-between">
      <div className="flex justify-center gap-4">
        <HandDiagram
          fingers={LEFT_HAND_FINGER_BARS}
          activeFinger={active}
          shiftFinger={shift === "L_PINKY" ? shift : null}
          label="Left Hand"
        />
        <HandDiagram
          fingers={RIGHT_HAND_FINGER_BARS}
          activeFinger={active}
          shiftFinger={shift === "R_PINKY" ? shift : null}
          label="Right Hand"
        />
      </div>
      <div className="sm:text-right">
        <p className="text-xs font-bold uppercase tracking-wide text-orange-600">Finger Guide</p>
        <p className="font-hindi font-medium text-forest-800">{hint ? <SignText text={hint.instruction} /> : FINGER_GUIDE_IDLE_TEXT}</p>
        {hint && (
          <p className="text-xs text-gray-500" data-testid="finger-guide-detail">
            Active finger: <strong className="text-forest-800">{FINGER_NAMES[hint.finger]}</strong>
            {hint.needsShift && shift !== null && (
              <span className="ml-2 text-amber-600">• Shift: {FINGER_NAMES[shift]}</span>
            )}
            {hint.needsAlt && hint.altShortcut && (
              <span className="ml-2 text-amber-600">• Shortcut: {hint.altShortcut}</span>
            )}
          </p>
        )}
      </div>
    </div>
  );
}
