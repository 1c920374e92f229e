// What each key of the on-screen keyboard shows and how it is marked, for one hint and pressed key.
import { fingerForKey, type HomeRowMode } from "./homeRow";
import { FINGER_ZONE_COLORS, type KeyDef, type KeyHint } from "./keyboard";
import type { LayoutKeyMapping, LayoutTable } from "./layoutTables";

export type KeyStyle = "plain" | "expected" | "shift" | "pressed" | "home";

export const KEY_STYLE_CLASSES: Readonly<Record<KeyStyle, string>> = {
  plain: "bg-white text-gray-800 border-surface-200 hover:bg-surface-50",
  expected:
    "bg-gradient-to-b from-forest-700 to-forest-900 text-white border-forest-950 ring-2 ring-forest-600/40 shadow-sm",
  shift:
    "bg-gradient-to-b from-orange-400 to-orange-500 text-white border-orange-600 font-bold ring-2 ring-orange-400/50 shadow-sm",
  pressed: "bg-sky-100 text-sky-950 border-sky-500",
  home: "bg-amber-100/90 text-amber-950 border-amber-400 ring-1 ring-amber-400/70 font-bold",
};

export interface KeyFace {
  code: string;
  main: string;
  top: string;
  /** The faces come from a Hindi layout table. */
  hindiFaces: boolean;
  style: KeyStyle;
  isHome: boolean;
  /** Top-border class of the finger zone, or null when none is drawn. */
  zoneClass: string | null;
  widthUnits: number;
}

export interface KeyFaceContext {
  hint: KeyHint | null;
  pressedCode: string | null;
  table: LayoutTable | null;
  /** The mode in effect: always the standard placement on English. */
  mode: HomeRowMode;
  showFingerZones: boolean;
}

const LETTER_CODE = /^Key[A-Z]$/;

function entryFor(table: LayoutTable | null, code: string): LayoutKeyMapping | undefined {
  return table !== null && Object.hasOwn(table, code) ? table[code] : undefined;
}

export function keyFace(key: KeyDef, ctx: KeyFaceContext): KeyFace {
  const { hint } = ctx;
  const expected = hint !== null && hint.code === key.code;
  const shift = hint !== null && hint.shiftCode === key.code;
  const pressed = ctx.pressedCode !== null && ctx.pressedCode === key.code;
  const shifted = hint?.needsShift === true;
  const entry = entryFor(ctx.table, key.code);

  let main: string;
  if (entry) main = shifted ? entry.shift : entry.normal;
  else if (LETTER_CODE.test(key.code)) main = shifted ? key.label.toUpperCase() : key.label.toLowerCase();
  else main = key.label;
  const top = entry ? entry.shift : (key.shiftLabel ?? "");

  const isHome = ctx.mode === "shifted_gk" ? key.code === "KeyG" || key.code === "KeyK" : key.isHomeKey === true;
  const style: KeyStyle = expected ? "expected" : shift ? "shift" : pressed ? "pressed" : isHome ? "home" : "plain";
  const zoneFinger = fingerForKey(key.code, key.finger, ctx.mode);
  const zoneClass = ctx.showFingerZones && !expected && !shift ? FINGER_ZONE_COLORS[zoneFinger] : null;

  return {
    code: key.code,
    main,
    top,
    hindiFaces: entry !== undefined,
    style,
    isHome,
    zoneClass,
    widthUnits: key.widthUnits ?? 1,
  };
}
