import { afterEach, describe, expect, it, vi } from "vitest";
import {
  HOME_ROW_CHANGE_EVENT,
  HOME_ROW_STORAGE_KEY,
  applyHomeRowMode,
  fingerForKey,
  getHomeRowMode,
  setHomeRowMode,
} from "./homeRow";
import { englishKeyHint, type KeyHint } from "./keyboard";

describe("englishKeyHint", () => {
  it.each<[string, Partial<KeyHint>]>([
    ["a", { code: "KeyA", needsShift: false, shiftCode: null, finger: "L_PINKY", instruction: "Press 'a' with Left Pinky" }],
    [" ", { code: "Space", needsShift: false, finger: "THUMB", instruction: "Press 'Space' with Thumb" }],
    ["A", { code: "KeyA", needsShift: true, shiftCode: "ShiftRight", instruction: "Hold Right Shift + Press 'A' with Left Pinky" }],
    ["P", { code: "KeyP", needsShift: true, shiftCode: "ShiftLeft" }],
    ["!", { code: "Digit1", shiftCode: "ShiftRight", instruction: "Hold Right Shift + Press '1' with Left Pinky" }],
    [":", { code: "Semicolon", shiftCode: "ShiftLeft", instruction: "Hold Left Shift + Press ';' with Right Pinky" }],
    ["?", { code: "Slash", instruction: "Hold Left Shift + Press '/' with Right Pinky" }],
    ["~", { code: "Backquote", instruction: "Hold Right Shift + Press '`' with Left Pinky" }],
    ['"', { code: "Quote", instruction: "Hold Left Shift + Press ''' with Right Pinky" }],
  ])("%j", (char, want) => {
    expect(englishKeyHint(char)).toMatchObject({ expectedChar: char, ...want });
  });

  it.each(["", "\n", "\t", "\u00e9", "\u0915", "ab"])("has no key for %j", (char) => {
    expect(englishKeyHint(char)).toBeNull();
  });
});

describe("home-row mode", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    [null, "standard_fj"],
    ["shifted_gk", "shifted_gk"],
    ["Shifted_GK", "standard_fj"],
    ["shifted_gk ", "standard_fj"],
    ["standard_fj", "standard_fj"],
  ])("stored %j reads as %s", (stored, mode) => {
    if (stored !== null) localStorage.setItem(HOME_ROW_STORAGE_KEY, stored);
    expect(getHomeRowMode()).toBe(mode);
  });

  it("stores the mode and announces it", () => {
    const seen: unknown[] = [];
    const listener = (e: Event) => seen.push((e as CustomEvent).detail);
    window.addEventListener(HOME_ROW_CHANGE_EVENT, listener);
    setHomeRowMode("shifted_gk");
    window.removeEventListener(HOME_ROW_CHANGE_EVENT, listener);
    expect(localStorage.getItem(HOME_ROW_STORAGE_KEY)).toBe("shifted_gk");
    expect(seen).toEqual(["shifted_gk"]);
    expect(getHomeRowMode()).toBe("shifted_gk");
  });

  it("treats storage failures as silent: the default on read, no event on write", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("full");
    });
    const listener = vi.fn();
    window.addEventListener(HOME_ROW_CHANGE_EVENT, listener);
    expect(getHomeRowMode()).toBe("standard_fj");
    expect(() => setHomeRowMode("shifted_gk")).not.toThrow();
    window.removeEventListener(HOME_ROW_CHANGE_EVENT, listener);
    expect(listener).not.toHaveBeenCalled();
  });

  it("moves only the letter keys it lists", () => {
    expect(fingerForKey("KeyK", "R_MIDDLE", "shifted_gk")).toBe("R_INDEX");
    expect(fingerForKey("KeyK", "R_MIDDLE", "standard_fj")).toBe("R_MIDDLE");
    expect(fingerForKey("Digit5", "L_INDEX", "shifted_gk")).toBe("L_INDEX");
    localStorage.setItem(HOME_ROW_STORAGE_KEY, "shifted_gk");
    expect(fingerForKey("KeyF", "L_INDEX")).toBe("L_MIDDLE");
  });

  it("adjusts a hint's finger and the finger named in its instruction", () => {
    const k = englishKeyHint("k")!;
    expect(applyHomeRowMode(k, "standard_fj")).toBe(k);
    expect(applyHomeRowMode(k, "shifted_gk")).toEqual({ ...k, finger: "R_INDEX", instruction: "Press 'k' with Right Index" });
    for (const char of ["j", "h", "5", " "]) {
      const hint = englishKeyHint(char);
      expect(applyHomeRowMode(hint, "shifted_gk")).toBe(hint);
    }
    expect(applyHomeRowMode(null, "shifted_gk")).toBeNull();
    const compound: KeyHint = { ...k, instruction: "Press two keys" };
    expect(applyHomeRowMode(compound, "shifted_gk")).toMatchObject({ finger: "R_INDEX", instruction: "Press two keys" });
  });
});
