import { describe, expect, it } from "vitest";
import { RemingtonComposer } from "./composer";
import { LAYOUT_DB_IDS, getLayoutTable, keyToText, lookupAltCode, type LayoutId } from "./layouts";

const VIRAMA = "\u094D";
const NOTHING = { commitText: null, buffered: false, backspaceUnits: 0 };

describe("keyToText", () => {
  type Press = [layout: LayoutId, code: string, shift: boolean, key: string, alt: boolean];
  it.each<[string, Press, string | null]>([
    ["English takes the key value", ["en_qwerty", "KeyA", false, "a", false], "a"],
    ["English with Alt gives nothing", ["en_qwerty", "KeyA", false, "a", true], null],
    ["English named keys give nothing", ["en_qwerty", "ShiftLeft", true, "Shift", false], null],
    ["Inscript K", ["hi_inscript", "KeyK", false, "k", false], "\u0915"],
    ["Inscript Shift+K", ["hi_inscript", "KeyK", true, "K", false], "\u0916"],
    ["Inscript Alt+K gives the precomposed nukta letter", ["hi_inscript", "KeyK", false, "k", true], "\u0958"],
    ["Inscript Alt+Shift+K", ["hi_inscript", "KeyK", true, "K", true], "\u0959"],
    ["Alt+Shift on a key with only an Alt output", ["hi_inscript", "Digit4", true, "$", true], "\u20B9"],
    ["Alt on a key without Alt outputs", ["hi_inscript", "KeyQ", false, "q", true], null],
    ["Caps Lock plays no part", ["hi_inscript", "KeyK", false, "K", false], "\u0915"],
    ["Numpad keys are outside the tables", ["hi_inscript", "Numpad5", false, "5", false], null],
    ["Enter is outside the tables", ["hi_remington_gail", "Enter", false, "Enter", false], null],
    ["Tab is outside the tables", ["hi_krutidev_010", "Tab", false, "Tab", false], null],
    ["codes are looked up as own keys only", ["hi_inscript", "constructor", false, "", false], null],
    ["Kruti Dev Shift+1", ["hi_krutidev_010", "Digit1", true, "!", false], "!"],
    ["Kruti Dev Alt+1", ["hi_krutidev_010", "Digit1", false, "1", true], null],
    ["Kruti Dev =", ["hi_krutidev_010", "Equal", false, "=", false], VIRAMA],
    ["Kruti Dev Shift+=", ["hi_krutidev_010", "Equal", true, "+", false], "\u0943"],
    ["Remington Shift+1", ["hi_remington_gail", "Digit1", true, "!", false], "\u0964"],
    ["Remington Alt+1", ["hi_remington_gail", "Digit1", false, "1", true], "!"],
    ["Remington =", ["hi_remington_gail", "Equal", false, "=", false], "\u0943"],
    ["Remington Shift+=", ["hi_remington_gail", "Equal", true, "+", false], VIRAMA],
    ["a typewriter half form without a composer", ["hi_remington_gail", "KeyE", true, "E", false], "\u092E" + VIRAMA],
  ])("%s", (_name, [layout, code, shift, key, alt], text) => {
    const result = keyToText(layout, code, shift, key, undefined, alt);
    expect(result).toEqual(text === null ? NOTHING : { commitText: text, buffered: false, backspaceUnits: 0 });
  });

  it("hands typewriter outputs to the composer, which may hold them", () => {
    const composer = new RemingtonComposer();
    expect(keyToText("hi_remington_gail", "KeyE", true, "E", composer)).toEqual({
      commitText: null,
      buffered: true,
      backspaceUnits: 0,
    });
    expect(keyToText("hi_remington_gail", "KeyK", false, "k", composer)).toEqual({
      commitText: "\u092E",
      buffered: false,
      backspaceUnits: 0,
    });
    // Upgrades in place report how much they replace.
    expect(keyToText("hi_krutidev_010", "KeyV", false, "v", composer).commitText).toBe("\u0905");
    expect(keyToText("hi_krutidev_010", "KeyK", false, "k", composer)).toEqual({
      commitText: "\u0906",
      buffered: false,
      backspaceUnits: 1,
    });
  });

  it("ignores the composer on Inscript", () => {
    const composer = new RemingtonComposer();
    expect(keyToText("hi_inscript", "KeyF", false, "f", composer).commitText).toBe("\u093F");
    expect(composer.hasPendingPrefix()).toBe(false);
  });
});

describe("layout lookup", () => {
  it("has tables for the Hindi layouts only", () => {
    expect(getLayoutTable("en_qwerty")).toBeNull();
    expect(getLayoutTable("something")).toBeNull();
    expect(getLayoutTable("hi_inscript")).not.toBeNull();
  });

  it("stores Kruti Dev runs under the Remington GAIL id", () => {
    expect(LAYOUT_DB_IDS.hi_krutidev_010).toBe("layout-hi-remington-gail");
  });
});

describe("lookupAltCode", () => {
  it.each([
    ["33", "!"],
    ["0033", "!"],
    ["033", "!"],
    [" 43 ", "+"],
    ["161", "\u0901"],
    ["0161", "\u0901"],
    ["0210", "\u0926\u094D\u0927"],
    ["0211", "\u0926\u094D\u0927"],
    ["191", "?"],
    ["1", null],
    ["12345", null],
    ["", null],
    ["   ", null],
  ])("%j gives %j", (digits, text) => {
    expect(lookupAltCode(digits)).toBe(text);
  });
});
