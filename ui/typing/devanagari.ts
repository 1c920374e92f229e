// Character classes of the typewriter-order input rules.

export const VIRAMA = "\u094D";
export const RA = "\u0930";
export const REPH = RA + VIRAMA;
export const RAKAR = VIRAMA + RA;
export const SHORT_I = "\u093F";
export const NUKTA = "\u093C";
export const AA_SIGN = "\u093E";

/** The vowel signs that may follow a consonant under a reph (U+0949 is deliberately not one). */
export const REPH_TAIL_SIGNS: ReadonlySet<string> = new Set([
  "\u093E", "\u093F", "\u0940", "\u0941", "\u0942", "\u0943", "\u0947", "\u0948", "\u094B", "\u094C", "\u0945",
]);

export function isConsonant(ch: string | undefined): boolean {
  if (ch === undefined || ch.length !== 1) return false;
  const cp = ch.charCodeAt(0);
  return (cp >= 0x0915 && cp <= 0x0939) || (cp >= 0x0958 && cp <= 0x095f);
}

/** A consonant (or conjunct) with a final virama; the reph passes this test too. */
export function isHalfForm(text: string): boolean {
  return text.endsWith(VIRAMA) && Array.from(text).length >= 2;
}

/** The first `count` code points of a text, without walking the rest of it. */
export function firstCodePoints(text: string, count: number): string[] {
  const out: string[] = [];
  for (const ch of text) {
    if (out.length >= count) break;
    out.push(ch);
  }
  return out;
}
