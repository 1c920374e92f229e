// The physical keyboard (US QWERTY, addressed by KeyboardEvent.code), the fingers that type on it,
// and the English key hint.

export type FingerId =
  | "L_PINKY"
  | "L_RING"
  | "L_MIDDLE"
  | "L_INDEX"
  | "THUMB"
  | "R_INDEX"
  | "R_MIDDLE"
  | "R_RING"
  | "R_PINKY";

export const FINGER_IDS: readonly FingerId[] = [
  "L_PINKY", "L_RING", "L_MIDDLE", "L_INDEX", "THUMB", "R_INDEX", "R_MIDDLE", "R_RING", "R_PINKY",
];

export const FINGER_NAMES: Readonly<Record<FingerId, string>> = {
  L_PINKY: "Left Pinky",
  L_RING: "Left Ring",
  L_MIDDLE: "Left Middle",
  L_INDEX: "Left Index",
  THUMB: "Thumb",
  R_INDEX: "Right Index",
  R_MIDDLE: "Right Middle",
  R_RING: "Right Ring",
  R_PINKY: "Right Pinky",
};

// Zones mirror between the hands, except that the two index fingers differ.
export const FINGER_ZONE_COLORS: Readonly<Record<FingerId, string>> = {
  L_PINKY: "border-t-rose-400",
  L_RING: "border-t-amber-400",
  L_MIDDLE: "border-t-emerald-500",
  L_INDEX: "border-t-sky-500",
  THUMB: "border-t-forest-700",
  R_INDEX: "border-t-indigo-500",
  R_MIDDLE: "border-t-emerald-500",
  R_RING: "border-t-amber-400",
  R_PINKY: "border-t-rose-400",
};

export function isLeftHandFinger(finger: FingerId): boolean {
  return finger === "L_PINKY" || finger === "L_RING" || finger === "L_MIDDLE" || finger === "L_INDEX";
}

export interface KeyDef {
  code: string;
  label: string;
  shiftLabel?: string;
  normalChar?: string;
  shiftChar?: string;
  finger: FingerId;
  widthUnits?: number;
  isHomeKey?: boolean;
}

export const KEYBOARD_ROWS: readonly (readonly KeyDef[])[] = [
  [
    { code: "Backquote", label: "`", shiftLabel: "~", normalChar: "`", shiftChar: "~", finger: "L_PINKY" },
    { code: "Digit1", label: "1", shiftLabel: "!", normalChar: "1", shiftChar: "!", finger: "L_PINKY" },
    { code: "Digit2", label: "2", shiftLabel: "@", normalChar: "2", shiftChar: "@", finger: "L_RING" },
    { code: "Digit3", label: "3", shiftLabel: "#", normalChar: "3", shiftChar: "#", finger: "L_MIDDLE" },
    { code: "Digit4", label: "4", shiftLabel: "$", normalChar: "4", shiftChar: "$", finger: "L_INDEX" },
    { code: "Digit5", label: "5", shiftLabel: "%", normalChar: "5", shiftChar: "%", finger: "L_INDEX" },
    { code: "Digit6", label: "6", shiftLabel: "^", normalChar: "6", shiftChar: "^", finger: "R_INDEX" },
    { code: "Digit7", label: "7", shiftLabel: "&", normalChar: "7", shiftChar: "&", finger: "R_INDEX" },
    { code: "Digit8", label: "8", shiftLabel: "*", normalChar: "8", shiftChar: "*", finger: "R_MIDDLE" },
    { code: "Digit9", label: "9", shiftLabel: "(", normalChar: "9", shiftChar: "(", finger: "R_RING" },
    { code: "Digit0", label: "0", shiftLabel: ")", normalChar: "0", shiftChar: ")", finger: "R_PINKY" },
    { code: "Minus", label: "-", shiftLabel: "_", normalChar: "-", shiftChar: "_", finger: "R_PINKY" },
    { code: "Equal", label: "=", shiftLabel: "+", normalChar: "=", shiftChar: "+", finger: "R_PINKY" },
    { code: "Backspace", label: "Backspace", finger: "R_PINKY", widthUnits: 2 },
  ],
  [
    { code: "Tab", label: "Tab", finger: "L_PINKY", widthUnits: 1.5 },
    { code: "KeyQ", label: "Q", normalChar: "q", shiftChar: "Q", finger: "L_PINKY" },
    { code: "KeyW", label: "W", normalChar: "w", shiftChar: "W", finger: "L_RING" },
    { code: "KeyE", label: "E", normalChar: "e", shiftChar: "E", finger: "L_MIDDLE" },
    { code: "KeyR", label: "R", normalChar: "r", shiftChar: "R", finger: "L_INDEX" },
    { code: "KeyT", label: "T", normalChar: "t", shiftChar: "T", finger: "L_INDEX" },
    { code: "KeyY", label: "Y", normalChar: "y", shiftChar: "Y", finger: "R_INDEX" },
    { code: "KeyU", label: "U", normalChar: "u", shiftChar: "U", finger: "R_INDEX" },
    { code: "KeyI", label: "I", normalChar: "i", shiftChar: "I", finger: "R_MIDDLE" },
    { code: "KeyO", label: "O", normalChar: "o", shiftChar: "O", finger: "R_RING" },
    { code: "KeyP", label: "P", normalChar: "p", shiftChar: "P", finger: "R_PINKY" },
    { code: "BracketLeft", label: "[", shiftLabel: "{", normalChar: "[", shiftChar: "{", finger: "R_PINKY" },
    { code: "BracketRight", label: "]", shiftLabel: "}", normalChar: "]", shiftChar: "}", finger: "R_PINKY" },
    { code: "Backslash", label: "\\", shiftLabel: "|", normalChar: "\\", shiftChar: "|", finger: "R_PINKY", widthUnits: 1.5 },
  ],
  [
    { code: "CapsLock", label: "Caps", finger: "L_PINKY", widthUnits: 1.75 },
    { code: "KeyA", label: "A", normalChar: "a", shiftChar: "A", finger: "L_PINKY" },
    { code: "KeyS", label: "S", normalChar: "s", shiftChar: "S", finger: "L_RING" },
    { code: "KeyD", label: "D", normalChar: "d", shiftChar: "D", finger: "L_MIDDLE" },
    { code: "KeyF", label: "F", normalChar: "f", shiftChar: "F", finger: "L_INDEX", isHomeKey: true },
    { code: "KeyG", label: "G", normalChar: "g", shiftChar: "G", finger: "L_INDEX" },
    { code: "KeyH", label: "H", normalChar: "h", shiftChar: "H", finger: "R_INDEX" },
    { code: "KeyJ", label: "J", normalChar: "j", shiftChar: "J", finger: "R_INDEX", isHomeKey: true },
    { code: "KeyK", label: "K", normalChar: "k", shiftChar: "K", finger: "R_MIDDLE" },
    { code: "KeyL", label: "L", normalChar: "l", shiftChar: "L", finger: "R_RING" },
    { code: "Semicolon", label: ";", shiftLabel: ":", normalChar: ";", shiftChar: ":", finger: "R_PINKY" },
    { code: "Quote", label: "'", shiftLabel: "\"", normalChar: "'", shiftChar: "\"", finger: "R_PINKY" },
    { code: "Enter", label: "Enter", finger: "R_PINKY", widthUnits: 2.25 },
  ],
  [
    { code: "ShiftLeft", label: "Shift", finger: "L_PINKY", widthUnits: 2.25 },
    { code: "KeyZ", label: "Z", normalChar: "z", shiftChar: "Z", finger: "L_PINKY" },
    { code: "KeyX", label: "X", normalChar: "x", shiftChar: "X", finger: "L_RING" },
    { code: "KeyC", label: "C", normalChar: "c", shiftChar: "C", finger: "L_MIDDLE" },
    { code: "KeyV", label: "V", normalChar: "v", shiftChar: "V", finger: "L_INDEX" },
    { code: "KeyB", label: "B", normalChar: "b", shiftChar: "B", finger: "L_INDEX" },
    { code: "KeyN", label: "N", normalChar: "n", shiftChar: "N", finger: "R_INDEX" },
    { code: "KeyM", label: "M", normalChar: "m", shiftChar: "M", finger: "R_INDEX" },
    { code: "Comma", label: ",", shiftLabel: "<", normalChar: ",", shiftChar: "<", finger: "R_MIDDLE" },
    { code: "Period", label: ".", shiftLabel: ">", normalChar: ".", shiftChar: ">", finger: "R_RING" },
    { code: "Slash", label: "/", shiftLabel: "?", normalChar: "/", shiftChar: "?", finger: "R_PINKY" },
    { code: "ShiftRight", label: "Shift", finger: "R_PINKY", widthUnits: 2.75 },
  ],
  [
    { code: "Space", label: "Space", normalChar: " ", shiftChar: " ", finger: "THUMB", widthUnits: 6.5 },
  ],
];

export const KEYBOARD_KEYS: readonly KeyDef[] = KEYBOARD_ROWS.flat();

const KEYS_BY_CODE: ReadonlyMap<string, KeyDef> = new Map(KEYBOARD_KEYS.map((key) => [key.code, key]));

export function keyByCode(code: string): KeyDef | undefined {
  return KEYS_BY_CODE.get(code);
}

export type ShiftCode = "ShiftLeft" | "ShiftRight";

export interface KeyHint {
  code: string;
  expectedChar: string;
  needsShift: boolean;
  shiftCode: ShiftCode | null;
  needsAlt?: boolean;
  altShortcut?: string;
  finger: FingerId;
  instruction: string;
}

/** Shift is held by the hand that does not press the key. */
export function shiftCodeFor(finger: FingerId): ShiftCode {
  return isLeftHandFinger(finger) ? "ShiftRight" : "ShiftLeft";
}

export function shiftSideName(code: ShiftCode): string {
  return code === "ShiftRight" ? "Right Shift" : "Left Shift";
}

export function englishKeyHint(char: string | null | undefined): KeyHint | null {
  if (!char) return null;
  for (const key of KEYBOARD_KEYS) {
    const name = FINGER_NAMES[key.finger];
    if (key.normalChar === char) {
      const shown = char === " " ? "Space" : char;
      return {
        code: key.code,
        expectedChar: char,
        needsShift: false,
        shiftCode: null,
        finger: key.finger,
        instruction: `Press '${shown}' with ${name}`,
      };
    }
    if (key.shiftChar === char) {
      const shiftCode = shiftCodeFor(key.finger);
      return {
        code: key.code,
        expectedChar: char,
        needsShift: true,
        shiftCode,
        finger: key.finger,
        instruction: `Hold ${shiftSideName(shiftCode)} + Press '${key.label}' with ${name}`,
      };
    }
  }
  return null;
}

export interface FingerBar {
  finger: FingerId;
  x: number;
  y: number;
  h: number;
}

export const LEFT_HAND_FINGER_BARS: readonly FingerBar[] = [
  { finger: "L_PINKY", x: 14, y: 24, h: 32 },
  { finger: "L_RING", x: 32, y: 14, h: 40 },
  { finger: "L_MIDDLE", x: 50, y: 8, h: 46 },
  { finger: "L_INDEX", x: 68, y: 14, h: 40 },
  { finger: "THUMB", x: 86, y: 42, h: 24 },
];

export const RIGHT_HAND_FINGER_BARS: readonly FingerBar[] = [
  { finger: "THUMB", x: 14, y: 42, h: 24 },
  { finger: "R_INDEX", x: 32, y: 14, h: 40 },
  { finger: "R_MIDDLE", x: 50, y: 8, h: 46 },
  { finger: "R_RING", x: 68, y: 14, h: 40 },
  { finger: "R_PINKY", x: 86, y: 24, h: 32 },
];
