// Layout lookup and the translation of one key press into the text it types.
import type { RemingtonComposer } from "./composer";
import { INSCRIPT_LAYOUT, KRUTIDEV_010_LAYOUT, REMINGTON_GAIL_LAYOUT, type LayoutTable } from "./layoutTables";
import type { LayoutId } from "./layoutIds";

export { LAYOUT_DB_IDS, LAYOUT_IDS, LAYOUT_LABELS, type LayoutId } from "./layoutIds";
export {
  INSCRIPT_LAYOUT,
  KRUTIDEV_010_LAYOUT,
  REMINGTON_GAIL_LAYOUT,
  type LayoutKeyMapping,
  type LayoutTable,
} from "./layoutTables";
export { ALT_NUMPAD_CODES, lookupAltCode } from "./altCodes";

export interface KeyToTextResult {
  commitText: string | null;
  /** True when the composer holds the key: consumed, though nothing is entered yet. */
  buffered: boolean;
  /** How many of the most recently entered units the text replaces; 0 appends. */
  backspaceUnits: number;
}

const NOTHING: KeyToTextResult = { commitText: null, buffered: false, backspaceUnits: 0 };

export function isTypewriterLayout(layoutId: string): boolean {
  return layoutId === "hi_remington_gail" || layoutId === "hi_krutidev_010";
}

export function getLayoutTable(layoutId: LayoutId | string): LayoutTable | null {
  switch (layoutId) {
    case "hi_inscript":
      return INSCRIPT_LAYOUT;
    case "hi_remington_gail":
      return REMINGTON_GAIL_LAYOUT;
    case "hi_krutidev_010":
      return KRUTIDEV_010_LAYOUT;
    default:
      return null;
  }
}

export function keyToText(
  layoutId: LayoutId,
  code: string,
  shift: boolean,
  key: string,
  composer?: RemingtonComposer | null,
  alt: boolean = false,
  expectedChar?: string | null,
  next5?: string | null,
): KeyToTextResult {
  if (layoutId === "en_qwerty") {
    // The key value already carries Shift and Caps Lock; named keys ("Enter", "Shift") are longer.
    return !alt && key.length === 1 ? { commitText: key, buffered: false, backspaceUnits: 0 } : NOTHING;
  }
  const table = getLayoutTable(layoutId);
  const entry = table !== null && Object.hasOwn(table, code) ? table[code] : undefined;
  if (entry === undefined) return NOTHING;

  const output = alt ? ((shift ? entry.altShift : undefined) ?? entry.alt) : shift ? entry.shift : entry.normal;
  if (output === undefined) return NOTHING;

  if (composer && isTypewriterLayout(layoutId)) {
    const result = composer.push(output, expectedChar, next5);
    return { commitText: result.commitText, buffered: result.commitText === null, backspaceUnits: result.backspaceUnits };
  }
  return { commitText: output, buffered: false, backspaceUnits: 0 };
}
