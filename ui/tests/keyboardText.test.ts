import { describe, expect, it } from "vitest";
import { keyboardText } from "./keyboardText";

describe("keyboardText", () => {
  it.each([
    ["curly quotes", "\u2018a\u2019 \u201Cb\u201D \u201Ac\u201B \u201Ed\u201F 5\u2032 6\u2033", "'a' \"b\" 'c' \"d\" 5' 6\""],
    ["dashes and minus", "a\u2010b\u2011c\u2012d\u2013e\u2014f\u2015g\u2212h", "a-b-c-d-e-f-g-h"],
    ["spaces", "a\u00A0b\u2002c\u2009d\u200Ae\u202Ff\u205Fg\u3000h", "a b c d e f g h"],
    ["ellipsis", "wait\u2026", "wait..."],
    ["line ends", "a\r\nb\rc\fd\ve\u0085f\u2028g\u2029h\n\ni", "a\nb\nc\nd\ne\nf\ng\nh\n\ni"],
    ["invisible characters", "\uFEFFsoft\u00ADware zero\u200Bwidth word\u2060joiner", "software zerowidth wordjoiner"],
    // The layouts type the conjunct's keys without the joiners.
    ["Hindi joiners", "\u0915\u094D\u200D\u092F\u093E \u0915\u094D\u200C\u0937", "\u0915\u094D\u092F\u093E \u0915\u094D\u0937"],
    ["what the keys type stays", "Plain 'text' - \"quoted\"... \u0928\u092E\u0938\u094D\u0924\u0947 \u00E9", "Plain 'text' - \"quoted\"... \u0928\u092E\u0938\u094D\u0924\u0947 \u00E9"],
  ])("%s", (_name, text, typed) => {
    expect(keyboardText(text)).toBe(typed);
  });
});
