// Home-row placement for the Hindi layouts: the standard F/J placement, or every index finger one
// key to the right (G/K). Stored in web local storage and announced by a window event.
import { FINGER_NAMES, type FingerId, type KeyHint } from "./keyboard";

export type HomeRowMode = "standard_fj" | "shifted_gk";

export const HOME_ROW_STORAGE_KEY = "velmoran.homeRowMode";
export const HOME_ROW_CHANGE_EVENT = "velmoran-home-row-change";

// Keys not listed (digit row, control keys, space bar) keep their standard finger.
export const SHIFTED_GK_FINGERS: Readonly<Record<string, FingerId>> = {
  KeyQ: "L_PINKY",
  KeyW: "L_PINKY",
  KeyE: "L_RING",
  KeyR: "L_MIDDLE",
  KeyT: "L_INDEX",
  KeyY: "R_INDEX",
  KeyU: "R_INDEX",
  KeyI: "R_INDEX",
  KeyO: "R_MIDDLE",
  KeyP: "R_RING",
  BracketLeft: "R_PINKY",
  BracketRight: "R_PINKY",
  Backslash: "R_PINKY",
  KeyA: "L_PINKY",
  KeyS: "L_PINKY",
  KeyD: "L_RING",
  KeyF: "L_MIDDLE",
  KeyG: "L_INDEX",
  KeyH: "R_INDEX",
  KeyJ: "R_INDEX",
  KeyK: "R_INDEX",
  KeyL: "R_MIDDLE",
  Semicolon: "R_RING",
  Quote: "R_PINKY",
  KeyZ: "L_PINKY",
  KeyX: "L_PINKY",
  KeyC: "L_RING",
  KeyV: "L_MIDDLE",
  KeyB: "L_INDEX",
  KeyN: "R_INDEX",
  KeyM: "R_INDEX",
  Comma: "R_MIDDLE",
  Period: "R_RING",
  Slash: "R_PINKY",
};

export function getHomeRowMode(): HomeRowMode {
  try {
    return window.localStorage.getItem(HOME_ROW_STORAGE_KEY) === "shifted_gk" ? "shifted_gk" : "standard_fj";
  } catch {
    return "standard_fj";
  }
}

export function setHomeRowMode(mode: HomeRowMode): void {
  try {
    window.localStorage.setItem(HOME_ROW_STORAGE_KEY, mode);
  } catch {
    // Listeners keep their mode when the choice could not be stored.
    return;
  }
  window.dispatchEvent(new CustomEvent(HOME_ROW_CHANGE_EVENT, { detail: mode }));
}

export function fingerForKey(code: string, defaultFinger: FingerId, mode: HomeRowMode = getHomeRowMode()): FingerId {
  if (mode === "shifted_gk" && Object.hasOwn(SHIFTED_GK_FINGERS, code)) return SHIFTED_GK_FINGERS[code];
  return defaultFinger;
}

export function applyHomeRowMode(hint: KeyHint | null, mode: HomeRowMode = getHomeRowMode()): KeyHint | null {
  if (hint === null || mode !== "shifted_gk") return hint;
  const finger = fingerForKey(hint.code, hint.finger, mode);
  if (finger === hint.finger) return hint;
  // Compound hints name no finger; their instruction stays as it is.
  const instruction = hint.instruction.replace(FINGER_NAMES[hint.finger], FINGER_NAMES[finger]);
  return { ...hint, finger, instruction };
}
