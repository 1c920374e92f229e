import { describe, expect, it } from "vitest";
import { blankToType, keyboardText } from "./keyboardText";

describe("keyboardText", () => {
  it.each([
    ["curly quotes", "\u2018a\u2019 \u201Cb\u201D \u201Ac\u201B \u201Ed\u201F 5\u2032 6\u2033", "'a' \"b\" 'c' \"d\" 5' 6\""],
    ["dashes and minus", "a\u2010b\u2011c\u2012d\u2013e\u2014f\u2015g\u2212h", "a-b-c-d-e-f-g-h"],
    ["spaces", "a\u00A0b\u2002c\u2009d\u200Ae\u202Ff\u205Fg\u3000h", "a b c d e f g h"],
    ["ellipsis", "wait\u2026", "wait..."],
    ["line ends", "a\r\nb\rc\fd\ve\u0085f\u2028g\u2029h\n\ni", "a\nb\nc\nd\ne\nf\ng\nh\n\ni"],
    ["invisible characters", "\uFEFFsoft\u00ADware zero\u200Bwidth word\u2060joiner", "software zerowidth wordjoiner"],
    ["what the keys type stays", "Plain 'text' - \"quoted\"... \u00E9", "Plain 'text' - \"quoted\"... \u00E9"],
  ])("English: %s", (_name, text, typed) => {
    expect(keyboardText(text, "en_qwerty")).toBe(typed);
  });

  // The Hindi layouts type the curly single quotes themselves (Inscript with AltGr, the typewriter layouts
  // with Shift+6 and AltGr+7); everything else is replaced as for English. The conjuncts' keys type them
  // without the joiners, and the digit keys type Devanagari digits as ASCII ones.
  const HINDI =
    "\u2018\u0930\u093E\u092E\u2019 \u201C\u0915\u094D\u200D\u092F\u093E\u201D \u0915\u094D\u200C\u0937\u2026 \u0967\u096F\u096A\u096D";
  it.each([
    ["hi_inscript", "\u2018\u0930\u093E\u092E\u2019 \"\u0915\u094D\u092F\u093E\" \u0915\u094D\u0937... 1947"],
    ["hi_remington_gail", "\u2018\u0930\u093E\u092E\u2019 \"\u0915\u094D\u092F\u093E\" \u0915\u094D\u0937... 1947"],
    ["hi_krutidev_010", "\u2018\u0930\u093E\u092E\u2019 \"\u0915\u094D\u092F\u093E\" \u0915\u094D\u0937... 1947"],
  ] as const)("%s", (layoutId, typed) => {
    expect(keyboardText(HINDI, layoutId)).toBe(typed);
  });

  it("finds a text of white space and invisible characters blank", () => {
    expect(blankToType(" \u00A0\u200B\uFEFF\r\n")).toBe(true);
    expect(blankToType("\u2018")).toBe(false);
  });
});
