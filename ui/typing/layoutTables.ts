// Key tables of the three Hindi layouts, keyed by KeyboardEvent.code. All three list the same
// 48 keys in the same order (rows top to bottom, each left to right); hint lookups take the first
// match in this order, so the order matters. Nukta letters are the precomposed code points.

export interface LayoutKeyMapping {
  readonly normal: string;
  readonly shift: string;
  readonly alt?: string;
  readonly altShift?: string;
}

export type LayoutTable = Readonly<Record<string, LayoutKeyMapping>>;

// Without a prototype, so that a code such as "constructor" finds nothing.
function freezeTable(entries: Record<string, LayoutKeyMapping>): LayoutTable {
  const table: Record<string, LayoutKeyMapping> = Object.create(null);
  for (const [code, mapping] of Object.entries(entries)) table[code] = Object.freeze(mapping);
  return Object.freeze(table);
}

export const INSCRIPT_LAYOUT: LayoutTable = freezeTable({
  Backquote: { normal: "ॊ", shift: "ऒ" },
  Digit1: { normal: "1", shift: "ऍ", alt: "!" },
  Digit2: { normal: "2", shift: "ॅ", alt: "/" },
  Digit3: { normal: "3", shift: "्र" },
  Digit4: { normal: "4", shift: "र्", alt: "₹" },
  Digit5: { normal: "5", shift: "ज्ञ" },
  Digit6: { normal: "6", shift: "त्र", alt: "‘" },
  Digit7: { normal: "7", shift: "क्ष", alt: "’" },
  Digit8: { normal: "8", shift: "श्र" },
  Digit9: { normal: "9", shift: "(" },
  Digit0: { normal: "0", shift: ")" },
  Minus: { normal: "-", shift: "ः" },
  Equal: { normal: "ृ", shift: "ऋ", alt: "ॄ", altShift: "ॠ" },
  KeyQ: { normal: "ौ", shift: "औ" },
  KeyW: { normal: "ै", shift: "ऐ" },
  KeyE: { normal: "ा", shift: "आ" },
  KeyR: { normal: "ी", shift: "ई", alt: "ॣ", altShift: "ॡ" },
  KeyT: { normal: "ू", shift: "ऊ" },
  KeyY: { normal: "ब", shift: "भ" },
  KeyU: { normal: "ह", shift: "ङ" },
  KeyI: { normal: "ग", shift: "घ", alt: "ग़" },
  KeyO: { normal: "द", shift: "ध" },
  KeyP: { normal: "ज", shift: "झ", alt: "ज़" },
  BracketLeft: { normal: "ड", shift: "ढ", alt: "ड़", altShift: "ढ़" },
  BracketRight: { normal: "़", shift: "ञ" },
  Backslash: { normal: "ॉ", shift: "ऑ" },
  KeyA: { normal: "ो", shift: "ओ" },
  KeyS: { normal: "े", shift: "ए" },
  KeyD: { normal: "्", shift: "अ" },
  KeyF: { normal: "ि", shift: "इ", alt: "ॢ", altShift: "ऌ" },
  KeyG: { normal: "ु", shift: "उ" },
  KeyH: { normal: "प", shift: "फ", alt: "फ़" },
  KeyJ: { normal: "र", shift: "ऱ", alt: "य़" },
  KeyK: { normal: "क", shift: "ख", alt: "क़", altShift: "ख़" },
  KeyL: { normal: "त", shift: "थ" },
  Semicolon: { normal: "च", shift: "छ", alt: ";", altShift: ":" },
  Quote: { normal: "ट", shift: "ठ", alt: "'", altShift: "\"" },
  KeyZ: { normal: "ॆ", shift: "ऎ" },
  KeyX: { normal: "ं", shift: "ँ", alt: "ॐ" },
  KeyC: { normal: "म", shift: "ण" },
  KeyV: { normal: "न", shift: "ऩ" },
  KeyB: { normal: "व", shift: "ऴ" },
  KeyN: { normal: "ल", shift: "ळ" },
  KeyM: { normal: "स", shift: "श" },
  Comma: { normal: ",", shift: "ष" },
  Period: { normal: ".", shift: "।" },
  Slash: { normal: "य", shift: "य़", alt: "/", altShift: "?" },
  Space: { normal: " ", shift: " " },
});

export const REMINGTON_GAIL_LAYOUT: LayoutTable = freezeTable({
  Backquote: { normal: "़", shift: "द्य" },
  Digit1: { normal: "1", shift: "।", alt: "!" },
  Digit2: { normal: "2", shift: "/" },
  Digit3: { normal: "3", shift: ":", alt: "ः" },
  Digit4: { normal: "4", shift: "*", alt: "₹" },
  Digit5: { normal: "5", shift: "-" },
  Digit6: { normal: "6", shift: "‘" },
  Digit7: { normal: "7", shift: ",", alt: "’" },
  Digit8: { normal: "8", shift: "द्ध" },
  Digit9: { normal: "9", shift: "त्र" },
  Digit0: { normal: "0", shift: "ऋ" },
  Minus: { normal: ";", shift: ".", alt: "ः" },
  Equal: { normal: "ृ", shift: "्" },
  KeyQ: { normal: "ु", shift: "फ", alt: "फ़" },
  KeyW: { normal: "ू", shift: "ॅ" },
  KeyE: { normal: "म", shift: "म्" },
  KeyR: { normal: "त", shift: "त्", alt: "त्र" },
  KeyT: { normal: "ज", shift: "ज्", alt: "ज़" },
  KeyY: { normal: "ल", shift: "ल्" },
  KeyU: { normal: "न", shift: "न्" },
  KeyI: { normal: "प", shift: "प्" },
  KeyO: { normal: "व", shift: "व्" },
  KeyP: { normal: "च", shift: "च्" },
  BracketLeft: { normal: "ख्", shift: "क्ष्", alt: "ख़" },
  BracketRight: { normal: ",", shift: "द्व" },
  Backslash: { normal: "(", shift: ")" },
  KeyA: { normal: "ं", shift: "।", alt: "ँ" },
  KeyS: { normal: "े", shift: "ै" },
  KeyD: { normal: "क", shift: "क्", alt: "क़" },
  KeyF: { normal: "ि", shift: "थ्", alt: "्" },
  KeyG: { normal: "ह", shift: "ळ", alt: "ह्व" },
  KeyH: { normal: "ी", shift: "भ्" },
  KeyJ: { normal: "र", shift: "श्र" },
  KeyK: { normal: "ा", shift: "ज्ञ" },
  KeyL: { normal: "स", shift: "स्" },
  Semicolon: { normal: "य", shift: "य्", alt: "य़" },
  Quote: { normal: "श्", shift: "ष्" },
  KeyZ: { normal: "्र", shift: "र्" },
  KeyX: { normal: "ग", shift: "ग्", alt: "ग़" },
  KeyC: { normal: "ब", shift: "ब्" },
  KeyV: { normal: "अ", shift: "ट" },
  KeyB: { normal: "इ", shift: "ठ" },
  KeyN: { normal: "द", shift: "छ", alt: "द्द" },
  KeyM: { normal: "उ", shift: "ड", alt: "ड़", altShift: "ढ़" },
  Comma: { normal: "ए", shift: "ढ" },
  Period: { normal: "ण्", shift: "झ", alt: "." },
  Slash: { normal: "ध्", shift: "घ्", alt: "?" },
  Space: { normal: " ", shift: " " },
});

// The five keys that Kruti Dev 010 states itself; every other key is Remington GAIL's.
const KRUTIDEV_010_KEYS: Record<string, LayoutKeyMapping> = {
  Digit1: { normal: "1", shift: "!" },
  Equal: { normal: "्", shift: "ृ" },
  BracketLeft: { normal: "ख्", shift: "क्ष्", alt: "ख़" },
  Quote: { normal: "श्", shift: "ष्" },
  Period: { normal: "ण्", shift: "झ", alt: "." },
};

export const KRUTIDEV_010_LAYOUT: LayoutTable = freezeTable(
  Object.fromEntries(
    Object.entries(REMINGTON_GAIL_LAYOUT).map(([code, mapping]) => [code, KRUTIDEV_010_KEYS[code] ?? mapping]),
  ),
);
