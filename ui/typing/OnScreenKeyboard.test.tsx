import { act, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { keyHint } from "./guidance";
import { applyHomeRowMode, setHomeRowMode } from "./homeRow";
import { englishKeyHint, type KeyHint } from "./keyboard";
import { INSCRIPT_LAYOUT } from "./layoutTables";
import type { LayoutId } from "./layoutIds";
import { OnScreenKeyboard, type OnScreenKeyboardProps } from "./OnScreenKeyboard";

const keyEl = (code: string) => document.querySelector<HTMLElement>(`[data-code="${code}"]`)!;
const mainFace = (code: string) => keyEl(code).querySelector('[data-face="main"]')?.textContent;
const topFace = (code: string) => keyEl(code).querySelector('[data-face="top"]')?.textContent ?? null;
const hasBar = (code: string) => keyEl(code).querySelector("[data-home-bar]") !== null;
const styledKeys = (style: string) =>
  Array.from(document.querySelectorAll<HTMLElement>(`[data-style="${style}"]`)).map((el) => el.dataset.code);

function show(props: OnScreenKeyboardProps) {
  return render(<OnScreenKeyboard {...props} />);
}

describe("key styles", () => {
  it.each<[string, OnScreenKeyboardProps, Record<string, string[]>]>([
    ["no hint", {}, { expected: [], shift: [], pressed: [], home: ["KeyF", "KeyJ"] }],
    ["an upper-case left-hand letter", { hint: englishKeyHint("A") }, { expected: ["KeyA"], shift: ["ShiftRight"], home: ["KeyF", "KeyJ"] }],
    ["a pressed key", { hint: englishKeyHint("a"), pressedCode: "KeyS" }, { expected: ["KeyA"], pressed: ["KeyS"] }],
    ["pressed on the expected key", { hint: englishKeyHint("a"), pressedCode: "KeyA" }, { expected: ["KeyA"], pressed: [] }],
    ["pressed on a home key", { pressedCode: "KeyF" }, { pressed: ["KeyF"], home: ["KeyJ"] }],
    ["a key the model lacks", { pressedCode: "ControlLeft" }, { pressed: [] }],
    ["an Alt+Numpad hint", { hint: { ...englishKeyHint("a")!, code: "AltLeft" }, layoutId: "hi_remington_gail" }, { expected: [] }],
  ])("%s", (_name, props, want) => {
    show(props);
    for (const [style, codes] of Object.entries(want)) expect(styledKeys(style), style).toEqual(codes);
  });

  it("draws zone borders except on the expected and Shift keys, and none when zones are off", () => {
    const hint = englishKeyHint("A");
    const { unmount } = show({ hint, pressedCode: "KeyJ" });
    expect(keyEl("KeyA").className).not.toContain("border-t-");
    expect(keyEl("ShiftRight").className).not.toContain("border-t-");
    expect(keyEl("KeyJ").className).toContain("border-t-indigo-500");
    expect(keyEl("KeyF").className).toContain("border-t-sky-500");
    unmount();
    show({ hint, showFingerZones: false });
    expect(document.querySelectorAll('[class*="border-t-"]')).toHaveLength(0);
    expect(styledKeys("shift")).toEqual(["ShiftRight"]);
  });
});

describe("faces", () => {
  it("turns every face to its shifted form when the hint needs Shift", () => {
    const { rerender } = show({ hint: englishKeyHint("a") });
    expect([mainFace("KeyQ"), mainFace("Digit1"), topFace("Digit1"), mainFace("Space")]).toEqual(["q", "1", "!", "Space"]);
    expect(topFace("KeyQ")).toBeNull();
    rerender(<OnScreenKeyboard hint={englishKeyHint("A")} />);
    expect([mainFace("KeyQ"), mainFace("Digit1")]).toEqual(["Q", "1"]);
  });

  it("shows the Hindi table's faces, an empty space bar and English control labels", () => {
    const { rerender } = show({ layoutId: "hi_inscript" });
    expect(mainFace("KeyK")).toBe(INSCRIPT_LAYOUT.KeyK.normal);
    expect(topFace("KeyK")).toBe(INSCRIPT_LAYOUT.KeyK.shift);
    expect(keyEl("Space").textContent).toBe("");
    expect(keyEl("KeyK").querySelector('[data-face="main"]')!.className).toContain("font-hindi");
    expect(mainFace("Backspace")).toBe("Backspace");
    const shifted: KeyHint = keyHint("hi_inscript", INSCRIPT_LAYOUT.KeyK.shift)!;
    rerender(<OnScreenKeyboard layoutId="hi_inscript" hint={shifted} />);
    expect(mainFace("KeyK")).toBe(INSCRIPT_LAYOUT.KeyK.shift);
  });

  it.each<[LayoutId, string[], string, string]>([
    ["en_qwerty", ["KeyF", "KeyJ"], "border-t-sky-500", "border-t-emerald-500"],
    ["hi_inscript", ["KeyG", "KeyK"], "border-t-emerald-500", "border-t-indigo-500"],
  ])("with the shifted home row on %s: bars on %j", (layoutId, bars, zoneF, zoneK) => {
    localStorage.setItem("velmoran.homeRowMode", "shifted_gk");
    show({ layoutId });
    expect(["KeyF", "KeyG", "KeyJ", "KeyK"].filter(hasBar)).toEqual(bars);
    expect(keyEl("KeyF").className).toContain(zoneF);
    expect(keyEl("KeyK").className).toContain(zoneK);
  });

  it("follows a change of the home-row mode at once", () => {
    show({ layoutId: "hi_remington_gail", hint: applyHomeRowMode(keyHint("hi_remington_gail", INSCRIPT_LAYOUT.KeyK.normal), "standard_fj") });
    expect(["KeyF", "KeyJ"].every(hasBar)).toBe(true);
    act(() => setHomeRowMode("shifted_gk"));
    expect(["KeyG", "KeyK"].every(hasBar)).toBe(true);
    expect(hasBar("KeyF")).toBe(false);
  });
});
