import { describe, expect, it } from "vitest";
import { RemingtonComposer } from "./composer";
import { COMPOSER_EXAMPLES } from "./testing/hindiTexts";

const A = "\u0905";
const AA = "\u0906";
const AA_SIGN = "\u093E";
const I = "\u0907";
const II = "\u0908";
const U = "\u0909";
const UU = "\u090A";
const PHA = "\u092B";
const KA = "\u0915";
const KA_HALF = "\u0915\u094D";
const KHA_HALF = "\u0916\u094D";
const SHORT_I = "\u093F";
const REPH = "\u0930\u094D";
const RAKAR = "\u094D\u0930";
const VIRAMA = "\u094D";

/** Applies results as the session view does: append, or replace the last code points. */
function apply(entered: string, result: { commitText: string | null; backspaceUnits: number }): string {
  if (result.commitText === null) return entered;
  const kept = Array.from(entered);
  kept.splice(kept.length - result.backspaceUnits, result.backspaceUnits);
  return kept.join("") + result.commitText;
}

/** Pushes outputs with the expected text at the cursor, as a typing run would. */
function typeWithExpected(expected: string, keys: readonly string[]) {
  const composer = new RemingtonComposer();
  const target = Array.from(expected);
  let entered = "";
  const results: (string | null)[] = [];
  for (const key of keys) {
    const cursor = Array.from(entered).length;
    const result = composer.push(key, target[cursor] ?? "", target.slice(cursor, cursor + 5).join(""));
    results.push(result.commitText);
    entered = apply(entered, result);
  }
  return { results, entered, composer };
}

function typeBlind(keys: readonly string[]) {
  const composer = new RemingtonComposer();
  return keys.map((key) => composer.push(key));
}

describe("RemingtonComposer", () => {
  it.each(COMPOSER_EXAMPLES)("types $expected", ({ expected, keys, results, entered }) => {
    const run = typeWithExpected(expected, keys);
    expect(run.results).toEqual(results);
    expect(run.entered).toBe(entered);
    expect(run.composer.hasPendingPrefix()).toBe(false);
  });

  it.each([
    ["letter a then the aa sign upgrades in place", [A, AA_SIGN], [[A, 0], [AA, 1]]],
    ["the reph then the aa sign becomes the full ra", [REPH, AA_SIGN], [[REPH, 0], ["\u0930", 2]]],
    ["letter u then pha does not upgrade", [U, PHA], [[U, 0], [PHA, 0]]],
    ["letter i then the reph upgrades to letter ii", [I, REPH], [[I, 0], [II, 1]]],
    ["the reph then the rakar enters a full ra", [REPH, RAKAR], [[REPH, 0], ["\u0930", 0]]],
    // A lone virama is no half form: there is no letter for the aa sign to make whole.
    ["a lone virama then the aa sign", [VIRAMA, AA_SIGN], [[VIRAMA, 0], [AA_SIGN, 0]]],
  ])("without expected text: %s", (_name, keys, want) => {
    expect(typeBlind(keys).map((r) => [r.commitText, r.backspaceUnits])).toEqual(want);
  });

  it.each([
    ["two short i keys: the second enters the sign alone", [SHORT_I, SHORT_I], [null, SHORT_I]],
    ["a short i then a space", [SHORT_I, " "], [null, SHORT_I + " "]],
    ["a short i with a half form, then a space", [SHORT_I, KA_HALF, " "], [null, null, KA_HALF + SHORT_I + " "]],
    ["two half forms: the first is entered when the second comes", [KA_HALF, KHA_HALF], [null, KA_HALF]],
    ["a half form then a short i", [KA_HALF, SHORT_I, KA], [null, KA_HALF, KA + SHORT_I]],
  ])("%s", (_name, keys, want) => {
    expect(typeBlind(keys).map((r) => r.commitText)).toEqual(want);
  });

  it.each([
    ["a half form", KA + KA_HALF, [KA, KA_HALF], [KA, KA_HALF]],
    ["two half forms", KA_HALF + KHA_HALF, [KA_HALF, KHA_HALF], [null, KA_HALF + KHA_HALF]],
  ])("enters %s that ends the text at once", (_name, expected, keys, results) => {
    const run = typeWithExpected(expected, keys);
    expect(run.results).toEqual(results);
    expect(run.entered).toBe(expected);
    expect(run.composer.hasPendingPrefix()).toBe(false);
  });

  // A slip while the syllable under a reph is being built enters what was typed; nothing may stay waiting for
  // that reph, or the next Backspace does nothing and the next short i is held for good.
  it.each([
    ["a wrong sign after its half form", "\u0905\u0930\u094D\u0925 \u0915\u093F\u092F\u093E", ["\u0905", "\u0925\u094D", "\u0940"], "\u0905\u0925\u094D\u0940"],
    ["the reph key after its half form", "\u0905\u0930\u094D\u0925 \u0915\u093F\u092F\u093E", ["\u0905", "\u0925\u094D", REPH], "\u0905\u0925\u094D" + REPH],
    ["a space after its short i", "\u0938\u092E\u0930\u094D\u092A\u093F\u0924 \u0915\u093F\u092F\u093E", ["\u0938", "\u092E", SHORT_I, " "], "\u0938\u092E\u093F "],
  ])("under a reph, %s leaves nothing held", (_name, target, slip, enteredAfterSlip) => {
    const slipped = typeWithExpected(target, slip);
    expect(slipped.entered).toBe(enteredAfterSlip);
    expect(slipped.composer.hasPendingPrefix()).toBe(false);
    // Typing on: the short i and its consonant come out together.
    const run = typeWithExpected(target, [...slip, ...(enteredAfterSlip.endsWith(" ") ? [] : [" "]), SHORT_I, KA]);
    expect(run.entered).toBe(enteredAfterSlip.replace(/ ?$/, " ") + KA + SHORT_I);
  });

  // A half form pressed where the reph key was due is held with the letter under the reph, for Backspace to
  // drop; typed on instead, it still joins the key after it as anywhere else.
  it.each([
    ["the aa sign makes it whole", "\u0927\u0930\u094D\u092E\u0936\u093E\u0932\u093E",
      ["\u0927\u094D", AA_SIGN, "\u092E", "\u0936\u094D", AA_SIGN, AA_SIGN, "\u0932", AA_SIGN],
      "\u0927\u092E\u0936\u093E\u0932\u093E"],
    ["a rakar follows its letter", "\u0927\u0930\u094D\u092E\u0936\u094D\u0930\u092E",
      ["\u0927\u094D", AA_SIGN, "\u092E", "\u0936\u094D", RAKAR, "\u092E"],
      "\u0927\u092E\u0936\u094D\u0930\u092E"],
  ])("under a reph, a half form typed on from a forgotten reph: %s", (_name, target, keys, entered) => {
    const run = typeWithExpected(target, keys);
    expect(run.entered).toBe(entered);
    expect(run.composer.hasPendingPrefix()).toBe(false);
  });

  it("enters a half form held when the letter under a reph comes, before that letter and its reph", () => {
    // ल् and ज् pressed by mistake, then व and the reph of पूर्व.
    const run = typeWithExpected("\u092A\u0942\u0930\u094D\u0935", ["\u0932\u094D", "\u091C\u094D", "\u0935", REPH]);
    expect(run.entered).toBe("\u0932\u094D\u091C\u094D\u0930\u094D\u0935");
    expect(run.composer.hasPendingPrefix()).toBe(false);
  });

  // The reph is no half form to hold for the next letter here: it goes in with the vowel.
  it.each([
    ["a letter", KA],
    ["the reph", REPH],
  ])("enters a held vowel together with %s that does not compose with it", (_name, key) => {
    const composer = new RemingtonComposer();
    expect(composer.push(A, AA, AA).commitText).toBeNull();
    expect(composer.push(key, AA, AA)).toEqual({ commitText: A + key, backspaceUnits: 0 });
    expect(composer.hasPendingPrefix()).toBe(false);
  });

  // A short i goes under a reph only where the letter there takes it; otherwise it stays held for the next
  // letter. A consonant after a short i is held as a half form only for a rakar that follows it.
  it.each([
    ["a short i under a reph", "\u0927\u093E\u0930\u094D\u092E\u093F\u0915",
      ["\u0927", AA_SIGN, SHORT_I, "\u092E", REPH, KA], ["\u0927", AA_SIGN, null, null, "\u0930\u094D\u092E\u093F", KA],
      "\u0927\u093E\u0930\u094D\u092E\u093F\u0915", false],
    ["a short i before a reph whose letter takes none", "\u0915\u0930\u094D\u092E",
      [KA, SHORT_I, "\u092E", REPH], [KA, null, null, "\u0930\u094D\u092E"], "\u0915\u0930\u094D\u092E", true],
    ["a short i then the first letter of a cluster without a rakar", "\u0938\u094D\u0924\u093F",
      [SHORT_I, "\u0938"], [null, "\u0938\u093F"], "\u0938\u093F", false],
  ])("%s", (_name, expected, keys, results, entered, shortIHeld) => {
    const run = typeWithExpected(expected, keys);
    expect(run.results).toEqual(results);
    expect(run.entered).toBe(entered);
    expect(run.composer.hasPendingShortI()).toBe(shortIHeld);
  });

  it("upgrades letter u with pha in place only when letter uu is expected", () => {
    const composer = new RemingtonComposer();
    expect(composer.push(U).commitText).toBe(U);
    expect(composer.push(PHA, UU, UU)).toEqual({ commitText: UU, backspaceUnits: 1 });
  });

  it("composes letter i and the reph when letter ii is expected", () => {
    const composer = new RemingtonComposer();
    expect(composer.push(I, II, II).commitText).toBeNull();
    expect(composer.getPendingCompose()).toBe(I);
    expect(composer.push(REPH, II, II)).toEqual({ commitText: II, backspaceUnits: 0 });
  });

  it("clear drops held keys; clearLast stops the next upgrade", () => {
    const composer = new RemingtonComposer();
    composer.push(SHORT_I);
    composer.push(KA_HALF);
    expect(composer.hasPendingShortI()).toBe(true);
    expect(composer.getPendingHalf()).toBe(KA_HALF);
    composer.clear();
    expect(composer.hasPendingPrefix()).toBe(false);
    composer.push(A);
    composer.clearLast();
    expect(composer.push(AA_SIGN)).toEqual({ commitText: AA_SIGN, backspaceUnits: 0 });
  });

  it.each([
    [A, AA, true],
    [AA, "\u0913", true],
    [AA_SIGN, "\u094B", true],
    [AA_SIGN, AA_SIGN, false],
    [I, II, true],
    [KA, KA, false],
    [A, "", false],
    [A, undefined, false],
  ])("shouldBufferCompose(%j, %j) is %s", (key, expected, want) => {
    expect(RemingtonComposer.shouldBufferCompose(key, expected)).toBe(want);
  });
});
