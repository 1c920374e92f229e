// Text pasted from word processors, web pages and PDFs carries typographic characters that the run's layout
// may have no key for: curly quotes, dashes, no-break spaces, invisible joiners, and line ends other than
// the line feed (old Mac files, page breaks); Hindi texts bring Devanagari digits, which the Hindi layouts'
// digit keys do not type. Each would be an error the student cannot avoid, so a passage is run with the
// keyboard's own characters in their place. A character the layout does type (the Hindi layouts' curly single
// quotes) stays; the typewriter layouts, which have no straight quotes, take the curly single ones for any quote.
import type { LayoutId } from "./layoutIds";
import { getLayoutTable } from "./layouts";

const REPLACEMENTS = new Map<string, string>([
  ["\u00A0", " "],
  ["\u202F", " "],
  ["\u205F", " "],
  ["\u3000", " "],
  ["\u2018", "'"],
  ["\u2019", "'"],
  ["\u201A", "'"],
  ["\u201B", "'"],
  ["\u2032", "'"],
  ["\u201C", '"'],
  ["\u201D", '"'],
  ["\u201E", '"'],
  ["\u201F", '"'],
  ["\u2033", '"'],
  ["\u2212", "-"],
  ["\u2026", "..."],
  // The double danda is two dandas, the abbreviation sign a full stop, and a bar in Hindi text stands for a danda.
  ["\u0965", "\u0964\u0964"],
  ["\u0970", "."],
  ["|", "\u0964"],
]);
for (let code = 0x2000; code <= 0x200a; code += 1) REPLACEMENTS.set(String.fromCharCode(code), " ");
for (let code = 0x2010; code <= 0x2015; code += 1) REPLACEMENTS.set(String.fromCharCode(code), "-");
for (let digit = 0; digit <= 9; digit += 1) REPLACEMENTS.set(String.fromCharCode(0x0966 + digit), String(digit));

// Soft hyphen, zero-width space, non-joiner and joiner, word joiner, byte order mark: invisible, dropped.
const TYPOGRAPHIC = /[|\u0965-\u096F\u0970\u00A0\u00AD\u2000-\u200D\u2010-\u2015\u2018-\u201F\u2026\u202F\u2032\u2033\u205F\u2060\u2212\u3000\uFEFF]/g;

// Enter types a line feed: carriage returns (alone or before a line feed), form and line feeds of other
// kinds become one.
const LINE_ENDS = /\r\n|[\r\v\f\u0085\u2028\u2029]/g;

const typedByLayout = new Map<LayoutId, ReadonlySet<string>>();

const PRINTABLE_ASCII = Array.from({ length: 0x5f }, (_, offset) => String.fromCharCode(0x20 + offset));

/** The characters the layout's keys type; English types printable ASCII and none of the typographic ones. */
function layoutTypes(layoutId: LayoutId): ReadonlySet<string> {
  let typed = typedByLayout.get(layoutId);
  if (!typed) {
    const table = getLayoutTable(layoutId);
    const outputs = table
      ? Object.values(table).flatMap((key) => [key.normal, key.shift, key.alt, key.altShift])
      : PRINTABLE_ASCII;
    typed = new Set(outputs.filter((output): output is string => output !== undefined));
    typedByLayout.set(layoutId, typed);
  }
  return typed;
}

const OPENING_SINGLE = "\u2018";
const CLOSING_SINGLE = "\u2019";
// What a closing quote follows: a letter, sign or digit, or a closing quote or bracket; and what an opening
// quote comes before: a letter, sign or digit, an opening bracket or another quote.
const AFTER_WORD = /[\p{L}\p{M}\p{N}\u2019)\]}]/u;
const BEFORE_WORD = /[\p{L}\p{M}\p{N}([{"'\u2018]/u;

export function keyboardText(text: string, layoutId: LayoutId): string {
  const typed = layoutTypes(layoutId);
  const replaced = text
    .replace(LINE_ENDS, "\n")
    .replace(TYPOGRAPHIC, (character) => (typed.has(character) ? character : (REPLACEMENTS.get(character) ?? "")));
  if (!typed.has(OPENING_SINGLE) || !typed.has(CLOSING_SINGLE)) return replaced;
  // The typewriter layouts have no straight quotes, only the curly single ones: a quote opens where a word
  // follows it and no word or closing mark comes before it; any other closes. A quote just closed counts as
  // a closing mark for the one after it.
  const characters = Array.from(replaced);
  characters.forEach((character, at) => {
    if ((character !== '"' && character !== "'") || typed.has(character)) return;
    const opens = !AFTER_WORD.test(characters[at - 1] ?? " ") && BEFORE_WORD.test(characters[at + 1] ?? " ");
    characters[at] = opens ? OPENING_SINGLE : CLOSING_SINGLE;
  });
  return characters.join("");
}

/** Whether nothing would be left to type, on any layout: only white space and invisible characters. */
export function blankToType(text: string): boolean {
  return keyboardText(text, "en_qwerty").trim() === "";
}
