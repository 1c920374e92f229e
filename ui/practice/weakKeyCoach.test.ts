import { describe, expect, it } from "vitest";
import { KEY_STATS_KEY, type KeyStatsMap } from "../typing/keyStats";
import { typeByHints } from "../typing/testing/typeByHints";
import {
  EN_LETTER_SENTENCES,
  EN_LETTER_WORDS,
  EN_WEAK_KEY_FALLBACK,
  HI_KEY_DRILL_TEXTS,
  HI_WEAK_KEY_FALLBACK,
  buildWeakKeyDrill,
  getWeakKeys,
  isDevanagari,
  rankWeakKeys,
} from "./weakKeyCoach";

// Devanagari written as code points, so that no test retypes it.
const KA = "\u0915"; // क
const DDA = "\u0921"; // ड, no table row
const DDHA = "\u0922"; // ढ
const DHA = "\u0927"; // ध
const SSA = "\u0937"; // ष
const VOWEL_R = "\u0943"; // ृ
const CANDRABINDU = "\u0901"; // ँ
const AA_SIGN = "\u093E"; // ा
const VIRAMA = "\u094D"; // ्
const A = "\u0905"; // अ
const AU = "\u0914"; // औ
const HA = "\u0939"; // ह
const DANDA = "\u0964"; // ।
const SA = "\u0938"; // स
const RA = "\u0930"; // र
const NUKTA = "\u093C"; // ़

const store = (stats: KeyStatsMap) => localStorage.setItem(KEY_STATS_KEY, JSON.stringify(stats));
const keys = (...names: string[]) => names.map((key) => ({ key }));
const en = (letter: string) => ({ words: EN_LETTER_WORDS[letter], sentence: EN_LETTER_SENTENCES[letter] });
const hi = (key: string) => HI_KEY_DRILL_TEXTS[key];

describe("isDevanagari", () => {
  it.each([
    ["", false],
    ["a", false],
    ["5", false],
    [";", false],
    [KA, true],
    [DANDA, true],
    ["\u0966", true], // Devanagari digit zero
    ["\u0900", true],
    ["\u097F", true],
    ["\u08FF", false],
    ["\u0980", false], // Bengali
    ["\uA8E0", false], // Devanagari Extended
    [`x${KA}`, true],
  ])("%j gives %s", (text, expected) => {
    expect(isDevanagari(text)).toBe(expected);
  });
});

describe("getWeakKeys", () => {
  it("gives nothing for an absent, unreadable or malformed store", () => {
    expect(getWeakKeys()).toEqual([]);
    localStorage.setItem(KEY_STATS_KEY, "{not json");
    expect(getWeakKeys(8, "en")).toEqual([]);
    localStorage.setItem(KEY_STATS_KEY, '{"a":{"hits":"3","errors":1}}');
    expect(getWeakKeys(8, "en")).toEqual([]);
  });

  it.each([
    [1, 1, null],
    [2, 2, 0],
    [2, 0, 100],
    [3, 1, 67],
    [40, 17, 57], // the product lands just below 57.5
    [8, 1, 88], // 87.5 exactly, rounded up
    [2, 1, 50],
  ])("%i hits with %i errors give %s", (hits, errors, accuracyPct) => {
    store({ q: { hits, errors } });
    expect(getWeakKeys()).toEqual(accuracyPct === null ? [] : [{ key: "q", hits, errors, accuracyPct }]);
  });

  it("ranks by accuracy, then by errors, then in the statistics' own order", () => {
    store({
      z: { hits: 2, errors: 0 },
      b: { hits: 2, errors: 1 },
      a: { hits: 20, errors: 10 },
      "7": { hits: 4, errors: 2 },
      c: { hits: 4, errors: 2 },
      d: { hits: 10, errors: 9 },
    });
    // Digits come first in the map's order, so 7 precedes c at equal accuracy and errors.
    expect(getWeakKeys().map((k) => `${k.key}:${k.accuracyPct}`)).toEqual(["d:10", "a:50", "7:50", "c:50", "b:50", "z:100"]);
    expect(getWeakKeys(2).map((k) => k.key)).toEqual(["d", "a"]);
  });

  it("keeps one script per language and both without one", () => {
    store({ a: { hits: 4, errors: 1 }, [KA]: { hits: 4, errors: 2 }, "5": { hits: 4, errors: 3 }, [DANDA]: { hits: 5, errors: 0 } });
    expect(getWeakKeys(16, "en").map((k) => k.key)).toEqual(["5", "a"]);
    expect(getWeakKeys(16, "hi").map((k) => k.key)).toEqual([KA, DANDA]);
    expect(getWeakKeys(16).map((k) => k.key)).toEqual(["5", KA, "a", DANDA]);
    expect(getWeakKeys(16, "fr").map((k) => k.key)).toEqual(["5", KA, "a", DANDA]);
  });

  it.each([
    [undefined, 16],
    [16, 16],
    [18, 18],
    [20, 18],
    [3, 3],
    [2.9, 2],
    [0, 0],
    [-1, 0],
    [-5.5, 0],
    [Number.NaN, 0],
  ])("asked for %s of 18 keys gives %i", (count, expected) => {
    store(Object.fromEntries("abcdefghijklmnopqr".split("").map((key) => [key, { hits: 5, errors: 1 }])));
    expect(getWeakKeys(count)).toHaveLength(expected);
  });

  it("never gives a negative accuracy", () => {
    expect(rankWeakKeys({ a: { hits: 2, errors: 5 } }, 16)).toEqual([{ key: "a", hits: 2, errors: 5, accuracyPct: 0 }]);
  });
});

describe("buildWeakKeyDrill", () => {
  it("follows the keys' order: groups, words, sentences, then the first ten words again", () => {
    const k = en("k");
    const e = en("e");
    const words = [...k.words, ...e.words].join(" ");
    expect(buildWeakKeyDrill(keys("k", ";", "e"))).toBe(
      `kkk kkk eee eee ${words} ${k.sentence} ${e.sentence} ${words}`,
    );
    // An upper-case key is read as its lower-case letter.
    expect(buildWeakKeyDrill(keys("K"), "en")).toBe(`kkk kkk ${k.words.join(" ")} ${k.sentence} ${k.words.join(" ")}`);
  });

  it("writes the Hindi groups, with a sign placed on three consonants", () => {
    const aa = hi(AA_SIGN);
    const ka = hi(KA);
    const words = [...aa.words, ...ka.words].join(" ");
    expect(buildWeakKeyDrill(keys(AA_SIGN, DDA, KA), "hi")).toBe(
      `${KA}${AA_SIGN} ${SA}${AA_SIGN} ${RA}${AA_SIGN} ${DDA.repeat(3)} ${DDA.repeat(3)} ${KA.repeat(3)} ${KA.repeat(3)} ` +
        `${words} ${aa.sentence} ${ka.sentence} ${words}`,
    );
    const virama = hi(VIRAMA);
    expect(buildWeakKeyDrill(keys(VIRAMA, A), "hi")).toBe(
      `${KA}${VIRAMA} ${SA}${VIRAMA} ${RA}${VIRAMA} ${A.repeat(3)} ${A.repeat(3)} ` +
        `${[...virama.words, ...hi(A).words].join(" ")} ${virama.sentence} ${hi(A).sentence} ${[...virama.words, ...hi(A).words].join(" ")}`,
    );
  });

  // The consonants run from U+0915 to U+0939 and the independent vowels from U+0905 to U+0914, both ends
  // included; the code points just outside them are placed on three consonants like a sign.
  it.each([
    ["the last consonant", HA, `${HA.repeat(3)} ${HA.repeat(3)}`],
    ["the first independent vowel", A, `${A.repeat(3)} ${A.repeat(3)}`],
    ["the last independent vowel", AU, `${AU.repeat(3)} ${AU.repeat(3)}`],
    ["the code point before the vowels", "\u0904", `${KA}\u0904 ${SA}\u0904 ${RA}\u0904`],
    ["the code point after the consonants", "\u093A", `${KA}\u093A ${SA}\u093A ${RA}\u093A`],
  ])("writes the group of %s", (_name, letter, group) => {
    expect(buildWeakKeyDrill(keys(letter, KA), "hi").startsWith(`${group} ${KA.repeat(3)} ${KA.repeat(3)} `)).toBe(true);
  });

  it("puts the nukta on letters that keep it apart, so each layout can type the group", () => {
    const drill = buildWeakKeyDrill(keys(NUKTA, AA_SIGN), "hi");
    expect(drill.startsWith(`${KA}${NUKTA} ${SA}${NUKTA} ${DDA}${NUKTA} `)).toBe(true);
    // The typing view composes its text; र with a nukta would become ऱ (U+0931) there.
    expect(drill.normalize("NFC")).not.toContain("\u0931");
  });

  // Letters of pasted passages: Inscript types the first ones (a Marathi passage, say), the typewriter layouts
  // none of them, and no layout the avagraha.
  const INSCRIPT_ONLY = ["\u0931", "\u0929", "\u0934", "\u090D", "\u090E", "\u0912", "\u090C", "\u0960"];
  const NO_LAYOUT = ["\u093D"];
  it.each(["hi_inscript", "hi_remington_gail", "hi_krutidev_010"] as const)(
    "writes a drill that %s can type by its hints to the end, whatever letter is weak",
    (layout) => {
      for (const letter of [...INSCRIPT_ONLY, ...NO_LAYOUT]) {
        const drill = buildWeakKeyDrill(keys(letter, AA_SIGN), "hi", layout);
        expect(typeByHints(layout, drill, false), letter).toEqual({ completed: true, errors: 0, stuckAt: null });
        expect(drill.includes(letter), letter).toBe(layout === "hi_inscript" && INSCRIPT_ONLY.includes(letter));
      }
    },
  );

  it("uses only the first six keys of the script and closes with the words of the first two rows", () => {
    const list = keys("a", "1", "b", "c", "d", "e", "f", "g");
    const six = ["a", "b", "c", "d", "e"];
    const text = buildWeakKeyDrill(list);
    expect(text.startsWith(`${six.map((l) => `${l}${l}${l} ${l}${l}${l}`).join(" ")} ${en("a").words[0]}`)).toBe(true);
    expect(text).not.toContain("fff");
    expect(text).not.toContain(en("f").sentence);
    expect(text.endsWith([...en("a").words, ...en("b").words].join(" "))).toBe(true);
    // Keys of the other script are passed over and take no place among the six.
    expect(buildWeakKeyDrill(keys(KA, "a", KA, "b"))).toBe(buildWeakKeyDrill(keys("a", "b")));
  });

  it.each([
    ["an empty list", [], "en", EN_WEAK_KEY_FALLBACK],
    ["digits and punctuation", ["1", ";", "."], "en", EN_WEAK_KEY_FALLBACK],
    ["Hindi keys under the English rules", [KA, AA_SIGN], "en", EN_WEAK_KEY_FALLBACK],
    ["Hindi keys under another language", [KA], "fr", EN_WEAK_KEY_FALLBACK],
    ["an empty Hindi list", [], "hi", HI_WEAK_KEY_FALLBACK],
    ["English keys under the Hindi rules", ["k", "e"], "hi", HI_WEAK_KEY_FALLBACK],
    ["six Hindi keys without rows before one with a row", [DDA, DDHA, DHA, SSA, VOWEL_R, CANDRABINDU, KA], "hi", HI_WEAK_KEY_FALLBACK],
  ])("gives the fixed text for %s", (_, list, language, expected) => {
    expect(buildWeakKeyDrill(keys(...list), language)).toBe(expected);
  });

  it("defaults to English", () => {
    expect(buildWeakKeyDrill([])).toBe(EN_WEAK_KEY_FALLBACK);
  });
});

describe("the coach's tables", () => {
  it("hold five words and a sentence for every letter and every listed Hindi key, in composed form", () => {
    expect(Object.keys(EN_LETTER_WORDS)).toEqual("abcdefghijklmnopqrstuvwxyz".split(""));
    expect(Object.keys(EN_LETTER_SENTENCES)).toEqual(Object.keys(EN_LETTER_WORDS));
    expect(Object.keys(HI_KEY_DRILL_TEXTS)).toHaveLength(39);
    const texts = [HI_WEAK_KEY_FALLBACK, EN_WEAK_KEY_FALLBACK, ...Object.values(EN_LETTER_SENTENCES)];
    for (const words of Object.values(EN_LETTER_WORDS)) expect(words).toHaveLength(5);
    for (const [key, row] of Object.entries(HI_KEY_DRILL_TEXTS)) {
      expect(isDevanagari(key) && Array.from(key).length === 1).toBe(true);
      expect(row.words).toHaveLength(5);
      texts.push(row.sentence, ...row.words);
    }
    for (const text of texts) expect(text.normalize("NFC")).toBe(text);
  });
});
