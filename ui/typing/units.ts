// How texts are cut into the units that the engine compares and counts.

export type UnitMode = "grapheme" | "codepoint";

export const GRAPHEME_SEGMENTER = new Intl.Segmenter(undefined, { granularity: "grapheme" });

export function splitGraphemes(text: string): string[] {
  const units: string[] = [];
  for (const { segment } of GRAPHEME_SEGMENTER.segment(text.normalize("NFC"))) units.push(segment);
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
