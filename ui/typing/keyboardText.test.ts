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
    ["what the keys type stays", "Plain 'text' - \"quoted\"... a|b \u00E9", "Plain 'text' - \"quoted\"... a|b \u00E9"],
  ])("English: %s", (_name, text, typed) => {
    expect(keyboardText(text, "en_qwerty")).toBe(typed);
  });

  // The Hindi layouts type the curly single quotes themselves (Inscript with AltGr, the typewriter layouts
  // with Shift+6 and AltGr+7); Inscript types the straight double quote too, the typewriter layouts take the
  // curly single ones for every quote. The conjuncts' keys type them without the joiners, the digit keys type
  // Devanagari digits as ASCII ones, the double danda is two dandas, the abbreviation sign a full stop and a
  // bar a danda.
  const HINDI =
    "\u2018\u0930\u093E\u092E\u2019 \u201C\u0915\u094D\u200D\u092F\u093E\u201D \u0915\u094D\u200C\u0937\u2026 \u0967\u096F\u096A\u096D\u0965 \u0921\u0949\u0970 \u0915 |";
  const TYPEWRITER = "\u2018\u0930\u093E\u092E\u2019 \u2018\u0915\u094D\u092F\u093E\u2019 \u0915\u094D\u0937... 1947\u0964\u0964 \u0921\u0949. \u0915 \u0964";
  it.each([
    ["hi_inscript", "\u2018\u0930\u093E\u092E\u2019 \"\u0915\u094D\u092F\u093E\" \u0915\u094D\u0937... 1947\u0964\u0964 \u0921\u0949. \u0915 \u0964"],
    ["hi_remington_gail", TYPEWRITER],
    ["hi_krutidev_010", TYPEWRITER],
  ] as const)("%s", (layoutId, typed) => {
    expect(keyboardText(HINDI, layoutId)).toBe(typed);
  });

  it.each([
    ["quoted words, a bracket, an apostrophe, a dash", "\"\u0915\" '\u0916' (\"\u0917\") \u0918's -'\u0919'",
      "\u2018\u0915\u2019 \u2018\u0916\u2019 (\u2018\u0917\u2019) \u0918\u2019s -\u2018\u0919\u2019"],
    ["a quote in a quote", "\"'\u0915' \u0916\"", "\u2018\u2018\u0915\u2019 \u0916\u2019"],
    ["after an ellipsis, a slash, a colon", "\u0915...\"\u0916\" \u0917/\"\u0918\" \u0919:\"\u091A\"",
      "\u0915...\u2018\u0916\u2019 \u0917/\u2018\u0918\u2019 \u0919:\u2018\u091A\u2019"],
    ["after a danda, at a line's start, closing at the end", "\u0915\u0964 \"\u0916\u0964\"\n\"\u0917 5'\"",
      "\u0915\u0964 \u2018\u0916\u0964\u2019\n\u2018\u0917 5\u2019\u2019"],
    ["closing after ? ! . and a closing quote, before a comma, bracket or dash",
      "\"\u0915?\", \"\u0916!\", (\"\u0917...\") \"\u0918 '\u0919'\"\u0964 \"\u091A\u0964\"-",
      "\u2018\u0915?\u2019, \u2018\u0916!\u2019, (\u2018\u0917...\u2019) \u2018\u0918 \u2018\u0919\u2019\u2019\u0964 \u2018\u091A\u0964\u2019-"],
  ])("gives the typewriter layouts curly single quotes for straight ones: %s", (_name, text, typed) => {
    expect(keyboardText(text, "hi_remington_gail")).toBe(typed);
    expect(keyboardText(text, "hi_krutidev_010")).toBe(typed);
    // Inscript types straight quotes.
    expect(keyboardText(text, "hi_inscript")).toBe(text);
  });

  it("finds a text of white space and invisible characters blank", () => {
    expect(blankToType(" \u00A0\u200B\uFEFF\r\n")).toBe(true);
    expect(blankToType("\u2018")).toBe(false);
  });
});
