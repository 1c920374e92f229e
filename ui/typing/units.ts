// How texts are cut into the units that the engine compares and counts.

export type UnitMode = "grapheme" | "codepoint";

export const GRAPHEME_SEGMENTER = new Intl.Segmenter(undefined, { granularity: "grapheme" });

// Printable ASCII: two of these in a row always have a cluster boundary between them.
function isPlainAscii(code: number): boolean {
  return code >= 0x20 && code <= 0x7e;
}

/**
 * Grapheme clusters of the NFC text. The segmenter is slow per cluster, so the text is cut first at
 * the places where a cluster boundary is certain (between two printable ASCII characters); single
 * ASCII characters are taken as they are and only the other pieces go through the segmenter.
 */
export function splitGraphemes(text: string): string[] {
  const nfc = text.normalize("NFC");
  const units: string[] = [];
  let start = 0;
  for (let p = 1; p <= nfc.length; p++) {
    if (p < nfc.length && !(isPlainAscii(nfc.charCodeAt(p - 1)) && isPlainAscii(nfc.charCodeAt(p)))) continue;
    if (p - start === 1 && isPlainAscii(nfc.charCodeAt(start))) {
      units.push(nfc[start]);
    } else {
      for (const { segment } of GRAPHEME_SEGMENTER.segment(nfc.slice(start, p))) units.push(segment);
    }
    start = p;
  }
  return units;
}

export function splitCodePoints(text: string): string[] {
  return Array.from(text.normalize("NFC"));
}

export function splitUnits(text: string, mode: UnitMode): string[] {
  return mode === "codepoint" ? splitCodePoints(text) : splitGraphemes(text);
}

const WHITE_SPACE = /\s/u;

export function containsWhiteSpace(text: string): boolean {
  return WHITE_SPACE.test(text);
}
