// The weak-key coach: ranks the keys of the shared key statistics from least to most accurate and writes
// a short drill for the weakest of them. Reads nothing but the statistics and its tables; changes nothing.
import { NUKTA, RA } from "../typing/devanagari";
import { keyHint } from "../typing/guidance";
import type { LayoutId } from "../typing/layoutIds";
import { loadKeyStats, type KeyStatsMap } from "../typing/keyStats";
import {
  EN_LETTER_SENTENCES,
  EN_LETTER_WORDS,
  EN_WEAK_KEY_FALLBACK,
  HI_KEY_DRILL_TEXTS,
  HI_WEAK_KEY_FALLBACK,
} from "./weakKeyTexts";

export {
  EN_LETTER_SENTENCES,
  EN_LETTER_WORDS,
  EN_WEAK_KEY_FALLBACK,
  HI_KEY_DRILL_TEXTS,
  HI_WEAK_KEY_FALLBACK,
} from "./weakKeyTexts";

export interface WeakKey {
  key: string;
  hits: number;
  errors: number;
  /** 0 to 100, 100 for a key never mistyped. */
  accuracyPct: number;
}

const DEFAULT_WEAK_KEY_COUNT = 16;
/** How many keys a drill covers. */
const DRILL_KEYS = 6;
/** The closing repeat: the first words once more. */
const CLOSING_WORDS = 10;

/** True when the text holds a character of the Devanagari block (U+0900 to U+097F). */
export function isDevanagari(text: string): boolean {
  return /[\u0900-\u097F]/.test(text);
}

function accuracyPct(hits: number, errors: number): number {
  // Division first, then the percentage, then rounding: the order decides the halves (40/17 gives 57).
  return Math.max(0, Math.round(((hits - errors) / hits) * 100));
}

/** The ranking itself, on a given map; `getWeakKeys` runs it on the stored statistics. */
export function rankWeakKeys(stats: KeyStatsMap, count: number, language?: string): WeakKey[] {
  // A negative or fractional count is read as 0 or its floor: slice(0, -n) would mean "all but n".
  const wanted = Number.isNaN(count) ? 0 : Math.max(0, Math.floor(count));
  const ranked: WeakKey[] = [];
  for (const [key, { hits, errors }] of Object.entries(stats)) {
    // A key seen once is never weak.
    if (hits < 2) continue;
    if (language === "hi" && !isDevanagari(key)) continue;
    if (language === "en" && isDevanagari(key)) continue;
    ranked.push({ key, hits, errors, accuracyPct: accuracyPct(hits, errors) });
  }
  // The sort is stable, so equal keys keep the statistics' own order.
  ranked.sort((a, b) => a.accuracyPct - b.accuracyPct || b.errors - a.errors);
  return ranked.slice(0, wanted);
}

/** The keys of the stored statistics, weakest first: "en" keeps keys outside the Devanagari block, "hi"
 *  keys inside it, any other language both. */
export function getWeakKeys(count: number = DEFAULT_WEAK_KEY_COUNT, language?: string): WeakKey[] {
  return rankWeakKeys(loadKeyStats(), count, language);
}

function isHindiRepeatKey(key: string): boolean {
  if (Array.from(key).length !== 1) return false;
  const code = key.codePointAt(0) ?? 0;
  // The consonants क to ह and the independent vowels अ to औ stand alone; signs need a letter to sit on.
  return (code >= 0x0915 && code <= 0x0939) || (code >= 0x0905 && code <= 0x0914);
}

function joinParts(groups: string[], words: string[], sentences: string[]): string {
  return [groups, words, sentences, words.slice(0, CLOSING_WORDS)]
    .map((part) => part.join(" "))
    .filter((part) => part !== "")
    .join(" ");
}

// र with a nukta composes to ऱ, which the typewriter layouts have no key for; ड keeps its nukta apart.
function signGroup(sign: string): string {
  const third = sign === NUKTA ? "ड" : RA;
  return `क${sign} स${sign} ${third}${sign}`;
}

function hindiDrill(keys: readonly string[], layoutId: LayoutId | undefined): string {
  const groups: string[] = [];
  const words: string[] = [];
  const sentences: string[] = [];
  // A letter from a pasted passage (ऽ anywhere, ऱ or ऍ on a typewriter layout) may have no key on this layout:
  // a group of it would stop the run at its first letter. The key keeps its place among the six.
  const typeable = (key: string) => layoutId === undefined || keyHint(layoutId, key) !== null;
  for (const key of keys.filter(isDevanagari).slice(0, DRILL_KEYS)) {
    if (typeable(key)) groups.push(isHindiRepeatKey(key) ? `${key.repeat(3)} ${key.repeat(3)}` : signGroup(key));
    if (Object.hasOwn(HI_KEY_DRILL_TEXTS, key)) {
      words.push(...HI_KEY_DRILL_TEXTS[key].words);
      sentences.push(HI_KEY_DRILL_TEXTS[key].sentence);
    }
  }
  return words.length === 0 ? HI_WEAK_KEY_FALLBACK : joinParts(groups, words, sentences);
}

function englishDrill(keys: readonly string[]): string {
  const groups: string[] = [];
  const words: string[] = [];
  const sentences: string[] = [];
  for (const raw of keys.filter((key) => !isDevanagari(key)).slice(0, DRILL_KEYS)) {
    const key = raw.toLowerCase();
    if (/^[a-z]$/.test(key)) groups.push(`${key.repeat(3)} ${key.repeat(3)}`);
    if (Object.hasOwn(EN_LETTER_WORDS, key)) words.push(...EN_LETTER_WORDS[key]);
    if (Object.hasOwn(EN_LETTER_SENTENCES, key)) sentences.push(EN_LETTER_SENTENCES[key]);
  }
  return words.length === 0 ? EN_WEAK_KEY_FALLBACK : joinParts(groups, words, sentences);
}

/**
 * A drill text for the given keys, in their order: repeat groups, the keys' words and sentences, then the
 * first ten words again. Only "hi" selects the Hindi rules. Keys the tables do not know give the language's
 * fixed text. With a layout, Hindi letters that layout has no key for get no group.
 */
export function buildWeakKeyDrill(
  weakKeys: readonly Pick<WeakKey, "key">[],
  language: string = "en",
  layoutId?: LayoutId,
): string {
  const keys = weakKeys.map((entry) => entry.key);
  return language === "hi" ? hindiDrill(keys, layoutId) : englishDrill(keys);
}

/** Whether `layoutId` types a drill written for `weakKeys`: it holds no letter of theirs the layout has no key for. */
export function drillTypeableOn(
  text: string,
  weakKeys: readonly Pick<WeakKey, "key">[],
  layoutId: LayoutId,
): boolean {
  return weakKeys.every(({ key }) => !isDevanagari(key) || keyHint(layoutId, key) !== null || !text.includes(key));
}
