// Alt+Numpad codes of the Hindi layouts, in lookup order: the order also decides which code a
// key hint offers for a text that several codes give.

export const ALT_NUMPAD_CODES: readonly (readonly [code: string, text: string])[] = [
  ["33", "!"],
  ["43", "+"],
  ["61", "="],
  ["63", "?"],
  ["0033", "!"],
  ["0043", "+"],
  ["0061", "="],
  ["0063", "?"],
  ["0161", "ँ"],
  ["0170", "क्त"],
  ["0182", "्य"],
  ["0188", "श्र"],
  ["0191", "?"],
  ["0197", "ख्र"],
  ["0200", "ह्न"],
  ["0201", "ह्म"],
  ["0204", "ह्व"],
  ["0205", "हृ"],
  ["0209", "द्द"],
  ["0210", "द्ध"],
  ["0211", "द्ध"],
  ["0212", "द्व"],
  ["0216", "क्र"],
  ["0217", "फ्र"],
  ["0221", "ॐ"],
  ["0228", "त्र"],
  ["0230", "द्य"],
  ["0240", "क्ष"],
  ["0241", "ज्ञ"],
];

const ALT_CODE_TEXTS: ReadonlyMap<string, string> = new Map(ALT_NUMPAD_CODES);

export function lookupAltCode(digits: string): string | null {
  const code = digits.trim();
  if (code === "") return null;
  return ALT_CODE_TEXTS.get(code) ?? ALT_CODE_TEXTS.get(code.padStart(4, "0")) ?? null;
}

/** The first code, in lookup order, that gives the text. */
export function altCodeFor(text: string): string | null {
  return ALT_NUMPAD_CODES.find(([, t]) => t === text)?.[0] ?? null;
}
