// The Hindi shortcut charts: static rows describing the key tables and the composer. Generated from
// the product's chart texts; every text is shown exactly as written here.

export interface ChartRow {
  result: string;
  keys?: string;
  code?: string;
  note?: string;
}

export const REMINGTON_HALF_LETTER_CHART_TITLE = "आधे व्यंजन + k से पूरे होने वाले अक्षर";
export const REMINGTON_HALF_LETTER_CHART: readonly ChartRow[] = [
  { result: "ण", keys: ". + k" },
  { result: "ख", keys: "[ + k" },
  { result: "श", keys: "' + k" },
  { result: "ध", keys: "/ + k" },
  { result: "थ", keys: "Shift + F + k" },
  { result: "भ", keys: "Shift + H + k" },
  { result: "ष", keys: "Shift + ' + k" },
  { result: "घ", keys: "Shift + / + k" },
  { result: "क्ष", keys: "Shift + [ + k" },
];

export const REMINGTON_RULES_CHART_TITLE = "मात्रा, रेफ (र्), पदेन (्र) व संयुक्ताक्षर नियम";
export const REMINGTON_RULES_CHART: readonly ChartRow[] = [
  { result: "।", keys: "Shift + 1", note: "Kruti Dev: Shift+1 = !" },
  { result: "द्ध / त्र / ऋ", keys: "Shift + 8 / 9 / 0" },
  { result: "( / )", keys: "\\  /  Shift + \\" },
  { result: "लि / कि", keys: "f + y / f + d", note: "ि हमेशा पहले दबाएँ" },
  { result: "र्या (कार्यालय)", keys: "; + k + Shift + Z", note: "र् हमेशा बाद में" },
  { result: "ग्रे / प्र / ट्र", keys: "x + z + s  /  i + z  /  Shift+V + z", note: "बिना Shift के z = ्र" },
  { result: "औ / ओ / ऐ", keys: "v + k + Shift+S / v + k + s / , + s" },
  { result: "ई / ऊ", keys: "b + Shift+Z  /  m + Shift+Q (या m + w)" },
  { result: "ज्ञ / श्र / द्व / द्य", keys: "Shift + K / Shift + J / Shift + ] / Shift + ~" },
  { result: "ह् / द्द / क्त", keys: "g + Shift+=  /  n + Shift+= + n  /  d + Shift+= + r" },
];

export const ALT_CODE_CHART_TITLE = "Alt + Numpad Codes (Left Alt)";
export const ALT_CODE_CHART: readonly ChartRow[] = [
  { result: "ँ (चन्द्रबिन्दु)", code: "Alt + 0161 (या Alt + A)" },
  { result: "!", code: "Alt + 33 (या Alt + 1)" },
  { result: "+", code: "Alt + 43" },
  { result: "=", code: "Alt + 61" },
  { result: "?", code: "Alt + 63 (या Alt + 0191)" },
  { result: "क्र / त्र / क्ष / ज्ञ", code: "Alt + 0216 / 0228 / 0240 / 0241" },
  { result: "ह्म / ह्व / हृ / द्द / द्व", code: "Alt + 0201 / 0204 / 0205 / 0209 / 0212" },
];

// Kruti Dev 010 has "!" on Shift+1 (Shift+A stays "।"), no Alt output on "1", and the virama and "ृ" swapped
// on "=": the rows that name those keys are restated for it, and every other row is Remington GAIL's.
const KRUTIDEV_KEYS: Readonly<Record<string, Partial<ChartRow>>> = {
  "।": { keys: "Shift + A" },
  "ह् / द्द / क्त": { keys: "g + =  /  n + = + n  /  d + = + r" },
  "!": { code: "Alt + 33 (या Shift + 1)" },
};
const forKrutiDev = (rows: readonly ChartRow[]): readonly ChartRow[] =>
  rows.map((row) => ({ ...row, ...KRUTIDEV_KEYS[row.result] }));
export const KRUTIDEV_RULES_CHART = forKrutiDev(REMINGTON_RULES_CHART);
export const KRUTIDEV_ALT_CODE_CHART = forKrutiDev(ALT_CODE_CHART);

export const INSCRIPT_ALT_CHART_TITLE = "Inscript Alt / AltGr Shortcuts";
export const INSCRIPT_ALT_CHART: readonly ChartRow[] = [
  { result: "₹ / ! / / / ?", keys: "Alt+4 / Alt+1 / Alt+2 / Alt+Shift+/" },
  { result: "ड़ / ढ़ / क़ / ख़ / ग़ / ज़ / फ़", keys: "Alt + [ / Alt+Shift+[ / Alt+K / Alt+Shift+K / Alt+I / Alt+P / Alt+H" },
  { result: "ॐ / : / ;", keys: "Alt + X / Alt+Shift+; / Alt+;" },
  { result: "‘ / ’ / \" / '", keys: "Alt + 6 / Alt + 7 / Alt+Shift+' / Alt+'" },
];
