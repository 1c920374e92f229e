import { describe, expect, it } from "vitest";
import { GRAPHEME_SEGMENTER, splitCodePoints, splitGraphemes } from "./units";

const bySegmenter = (text: string) => Array.from(GRAPHEME_SEGMENTER.segment(text.normalize("NFC")), (s) => s.segment);

describe("splitGraphemes", () => {
  // Pieces that join with their neighbours in every way the cluster rules allow.
  const pieces = [
    "a", "b", " ", "e\u0301", "\u0301", "\r", "\n", "\r\n", "\t", "\u0915\u094D\u0937", "\u093F", "\u0958",
    "\u{1F1EE}", "\u{1F1F3}", "\u{1F469}\u200D\u{1F4BB}", "\u200D", "\u0600", "1", "\u00A0", "\u{1F44D}\u{1F3FD}",
  ];

  it("cuts exactly as the segmenter does", () => {
    let seed = 7;
    const random = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);
    for (let n = 0; n < 500; n++) {
      const text = Array.from({ length: 1 + Math.floor(random() * 12) }, () => pieces[Math.floor(random() * pieces.length)]).join("");
      expect(splitGraphemes(text), JSON.stringify(text)).toEqual(bySegmenter(text));
    }
  });

  it("normalises before cutting", () => {
    expect(splitGraphemes("cafe\u0301!")).toEqual(["c", "a", "f", "\u00e9", "!"]);
    expect(splitCodePoints("\u0958")).toEqual(["\u0915", "\u093C"]);
    expect(splitGraphemes("")).toEqual([]);
  });
});
