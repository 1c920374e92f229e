// A picture of the keyboard with the next key, the Shift to hold, the key held down, the home keys
// and the finger zones. It takes no input.
import { memo } from "react";
import { KEYBOARD_ROWS, type KeyHint } from "./keyboard";
import { KEY_STYLE_CLASSES, keyFace, type KeyFace } from "./keyFaces";
import { getLayoutTable } from "./layouts";
import type { LayoutId } from "./layoutIds";
import { useHomeRowMode } from "./useHomeRowMode";

export interface OnScreenKeyboardProps {
  hint?: KeyHint | null;
  layoutId?: LayoutId;
  pressedCode?: string | null;
  showFingerZones?: boolean;
}

function sameFace(a: KeyFace, b: KeyFace): boolean {
  return (
    a.code === b.code &&
    a.main === b.main &&
    a.top === b.top &&
    a.hindiFaces === b.hindiFaces &&
    a.style === b.style &&
    a.isHome === b.isHome &&
    a.zoneClass === b.zoneClass &&
    a.widthUnits === b.widthUnits
  );
}

function KeyCapFace({ face }: { face: KeyFace }) {
  const expected = face.style === "expected";
  // Where the host paints without compositing, each frame of a colour transition repaints the keys
  // again (about half the processor time of a keystroke): the keys change colour at once there.
  return (
    <div
      data-code={face.code}
      data-style={face.style}
      className={[
        "typing-keyboard-key h-11 min-w-0 rounded-md border px-1 flex flex-col items-center justify-center relative text-xs font-medium transition-colors duration-75 [:root[data-compositing=off]_&]:transition-none",
        KEY_STYLE_CLASSES[face.style],
        face.zoneClass ? `border-t-2 ${face.zoneClass}` : "",
      ].join(" ")}
      style={{ flex: `${face.widthUnits} 1 0` }}
    >
      {face.top !== "" && face.top.trim() !== "" && (
        <span
          data-face="top"
          lang={face.hindiFaces ? "hi" : undefined}
          className={`text-[9px] leading-none ${expected ? "text-forest-100" : "text-gray-400"} ${face.hindiFaces ? "font-hindi" : ""}`}
        >
          {face.top}
        </span>
      )}
      <span data-face="main" lang={face.hindiFaces ? "hi" : undefined} className={face.hindiFaces ? "font-hindi text-[13px] leading-tight" : "leading-tight"}>
        {face.main.trim() === "" ? "" : face.main}
      </span>
      {face.isHome && (
        <span
          aria-hidden="true"
          data-home-bar=""
          className={`absolute bottom-1 left-1/2 -translate-x-1/2 w-3.5 h-0.5 rounded-full ${expected ? "bg-white" : "bg-amber-700"}`}
        />
      )}
    </div>
  );
}

// A keystroke changes two or three keys; the others keep their faces and are not drawn again.
const KeyCap = memo(KeyCapFace, (before, after) => sameFace(before.face, after.face));

export const OnScreenKeyboard = memo(function OnScreenKeyboard({
  hint = null,
  layoutId = "en_qwerty",
  pressedCode = null,
  showFingerZones = true,
}: OnScreenKeyboardProps) {
  const storedMode = useHomeRowMode();
  const table = getLayoutTable(layoutId);
  const mode = layoutId === "en_qwerty" ? "standard_fj" : storedMode;
  const ctx = { hint, pressedCode, table, mode, showFingerZones } as const;
  return (
    <div
      aria-label="On-screen keyboard visualization"
      className="typing-keyboard-wrap [contain:content] select-none rounded-xl bg-gradient-to-b from-sky-50/80 to-slate-100 border border-sky-100 shadow-inner p-4"
    >
      <div className="mx-auto max-w-4xl flex flex-col gap-1.5">
        {KEYBOARD_ROWS.map((row, index) => (
          <div key={index} className="flex justify-center gap-1.5">
            {row.map((key) => (
              <KeyCap key={key.code} face={keyFace(key, ctx)} />
            ))}
          </div>
        ))}
      </div>
    </div>
  );
});
