import { describe, expect, it } from "vitest";
import { RemingtonComposer } from "./composer";
import { TypingEngine } from "./engine";
import { REMINGTON_HALF_FORMS, conjunctToRetype, expectedAhead, keyHint, nextKeyHint, remingtonNextKeyChar } from "./guidance";
import { applyHomeRowMode } from "./homeRow";
import { englishKeyHint } from "./keyboard";
import { getLayoutTable, keyToText, lookupAltCode, type LayoutId } from "./layouts";
import { HI, WALK_WORDS } from "./testing/hindiTexts";
import { typeByHints as walkByHints, type StrayKey } from "./testing/typeByHints";

const SHORT_I = "\u093F";
const AA_SIGN = "\u093E";
const VIRAMA = "\u094D";
const REPH = "\u0930\u094D";
const RAKAR = "\u094D\u0930";
const A = "\u0905";
const AA = "\u0906";
const E_SIGN = "\u0947";

describe("remingtonNextKeyChar", () => {
  type Pending = { tail?: string; shortI?: boolean; half?: string; compose?: string };
  const next = (lookahead: string, p: Pending = {}) =>
    remingtonNextKeyChar(lookahead, p.tail ?? "", p.shortI ?? false, p.half ?? "", p.compose ?? "");

  it.each<[string, string, Pending, string | null]>([
    ["short i comes before its consonant", HI.ki, {}, SHORT_I],
    ["then the consonant", HI.ki, { shortI: true }, "\u0915"],
    ["a reph ahead: the consonant under it first", HI.rma, {}, "\u092E"],
    ["then the reph", HI.rma, { tail: "\u092E" }, REPH],
    ["a reph ahead whose letter takes a short i, the i held: the letter", "\u0930\u094D\u0915\u093F", { shortI: true }, "\u0915"],
    ["a vowel built from keys is asked for whole", HI.o, {}, HI.o],
    ["with its first stroke held", HI.o, { compose: A }, AA_SIGN],
    ["with two strokes held", HI.o, { compose: AA }, E_SIGN],
    ["a cluster with rakar and short i: the i", HI.priya, {}, SHORT_I],
    ["then the half form", HI.priya, { shortI: true }, "\u092A" + VIRAMA],
    ["then ra", HI.priya, { shortI: true, half: "\u092A" + VIRAMA }, "\u0930"],
    ["three consonants take their short i first", HI.stri, {}, SHORT_I],
    ["then the first half form", HI.stri, { shortI: true }, "\u0938" + VIRAMA],
    ["then the second", HI.stri, { shortI: true, half: "\u0938" + VIRAMA }, "\u0924" + VIRAMA],
    // द has no half form's key, but द्रि is typed ि, द, ्र.
    ["a rakar cluster takes its short i first without a half form's key", "\u0926\u094D\u0930\u093F", {}, SHORT_I],
    ["letters without a key are asked for whole", HI.khaa, {}, "\u0916"],
    ["and completed with the aa sign", HI.khaa, { half: "\u0916" + VIRAMA }, AA_SIGN],
    ["a listed conjunct is one output", HI.kssamaa, {}, HI.kssa],
    ["a listed conjunct with a virama after it: its first half form", "\u0915\u094D\u0937\u094D\u092E\u093E", {}, "\u0915" + VIRAMA],
    ["a rakar at the cursor", RAKAR + "\u092F", {}, RAKAR],
    ["nothing left", "", {}, null],
  ])("%s", (_name, lookahead, pending, want) => {
    expect(next(lookahead, pending)).toBe(want);
  });

  it("reads only what it needs of a long look-ahead", () => {
    const units = Array.from("x".repeat(100_000));
    expect(expectedAhead(units, 10)).toBe("x".repeat(8));
    expect(expectedAhead(units, 99_998, 5)).toBe("xx");
  });
});

describe("keyHint", () => {
  it.each<[string, LayoutId, string | null, Record<string, unknown> | null]>([
    ["short i on a typewriter layout", "hi_remington_gail", SHORT_I, { code: "KeyF", finger: "L_INDEX", instruction: HI.hintShortIRemington }],
    ["short i on Inscript", "hi_inscript", SHORT_I, { code: "KeyF", instruction: HI.hintShortIInscript }],
    ["a compound vowel", "hi_remington_gail", HI.o, { code: "KeyV", needsShift: false, shiftCode: null, instruction: HI.hintO }],
    ["a compound letter", "hi_krutidev_010", "\u0916", { code: "BracketLeft", finger: "R_PINKY", instruction: HI.hintKha }],
    ["a compound that needs Shift", "hi_remington_gail", HI.kssa, { code: "BracketLeft", needsShift: true, shiftCode: "ShiftLeft" }],
    ["a Shift output of the left hand", "hi_remington_gail", HI.danda, { code: "Digit1", needsShift: true, shiftCode: "ShiftRight", instruction: HI.hintDanda }],
    ["a Shift output of the right hand", "hi_inscript", "\u0925", { code: "KeyL", needsShift: true, shiftCode: "ShiftLeft", instruction: "Hold Left Shift + Press '\u0925' (L) with Right Ring" }],
    ["the same output elsewhere on Kruti Dev", "hi_krutidev_010", HI.danda, { code: "KeyA", needsShift: true }],
    ["the earlier of two keys", "hi_remington_gail", ",", { code: "Digit7", needsShift: true }],
    ["an Alt output with a numpad code", "hi_remington_gail", "!", { code: "Digit1", needsAlt: true, altShortcut: "Alt+33", instruction: HI.hintBang }],
    ["the same character as a Shift output", "hi_krutidev_010", "!", { code: "Digit1", needsShift: true, shiftCode: "ShiftRight" }],
    ["a numpad code only", "hi_remington_gail", "+", { code: "AltLeft", finger: "THUMB", needsShift: false, shiftCode: null, needsAlt: true, altShortcut: "Alt+43", instruction: "Hold Alt + 43 (Numpad) for '+'" }],
    ["no numpad codes on Inscript", "hi_inscript", "+", null],
    ["Alt+Shift on Inscript", "hi_inscript", "\u0960", { code: "Equal", needsShift: true, shiftCode: "ShiftLeft", needsAlt: true, altShortcut: "Alt+Shift+=", instruction: "Hold Alt + Shift + = for '\u0960'" }],
    ["an Alt output without a numpad code", "hi_inscript", "\u0958", { code: "KeyK", needsShift: false, altShortcut: "Alt+K", instruction: "Hold Alt + K for '\u0958'" }],
    ["the space", "hi_inscript", " ", { code: "Space", finger: "THUMB", instruction: "Press 'Space' (Space) with Thumb" }],
    ["no key for nya", "hi_remington_gail", HI.nya, null],
    ["no key for nga", "hi_krutidev_010", HI.nga, null],
    ["an empty output", "hi_inscript", "", null],
    ["no output", "hi_inscript", null, null],
  ])("%s", (_name, layout, output, want) => {
    const hint = keyHint(layout, output);
    if (want === null) expect(hint).toBeNull();
    else expect(hint).toMatchObject({ expectedChar: output, ...want });
  });

  it("hands English to the English hint", () => {
    expect(keyHint("en_qwerty", "A")).toEqual(englishKeyHint("A"));
  });
});

/** Types a word on a typewriter layout by pressing exactly the key that each hint names. */
function typeByHints(layout: LayoutId, word: string) {
  const engine = new TypingEngine({ targetText: word, unitMode: "codepoint" });
  const composer = new RemingtonComposer();
  const asked: string[] = [];
  for (let step = 0; step < 30 && engine.getSnapshot(0).phase !== "completed"; step++) {
    const cursor = engine.cursor;
    const output = remingtonNextKeyChar(
      expectedAhead(engine.targetUnits, cursor),
      composer.getPendingRephTail(),
      composer.hasPendingShortI(),
      composer.getPendingHalf(),
      composer.getPendingCompose(),
    );
    const hint = applyHomeRowMode(keyHint(layout, output), "shifted_gk");
    if (output === null || hint === null) throw new Error(`no hint at step ${step} for ${output}`);
    asked.push(output);
    const result =
      hint.code === "AltLeft"
        ? composer.push(lookupAltCode(hint.altShortcut!.slice("Alt+".length))!)
        : keyToText(layout, hint.code, hint.needsShift, "", composer, hint.needsAlt ?? false,
            engine.targetUnits[cursor], expectedAhead(engine.targetUnits, cursor, 5));
    const text = result.commitText;
    if (text === null) continue;
    if (result.backspaceUnits > 0) engine.replaceTailAndInput(result.backspaceUnits, text, 0);
    else if (text === REPH) engine.inputRemingtonReph(0);
    else if (text === RAKAR) engine.inputRemingtonRakar(0);
    else engine.inputChar(text, 0);
  }
  return { engine, composer, asked };
}

describe("following the hints", () => {
  it.each(WALK_WORDS.flatMap((word) => [["hi_remington_gail", word], ["hi_krutidev_010", word]] as [LayoutId, string][]))(
    "on %s types %s",
    (layout, word) => {
      const { engine, composer } = typeByHints(layout, word);
      const s = engine.getSnapshot(0);
      expect(engine.typedText).toBe(word);
      expect(s.phase).toBe("completed");
      expect(s.metrics).toMatchObject({ uncorrectedErrors: 0, keystrokeAccuracy: 100 });
      expect(composer.hasPendingPrefix()).toBe(false);
    },
  );

  it("asks for the outputs in typewriter order", () => {
    expect(typeByHints("hi_remington_gail", HI.karyalay).asked).toEqual([
      "\u0915", AA_SIGN, "\u092F", AA_SIGN, REPH, "\u0932", "\u092F",
    ]);
    expect(typeByHints("hi_remington_gail", HI.stri).asked).toEqual([
      SHORT_I, "\u0938" + VIRAMA, "\u0924" + VIRAMA, "\u0930",
    ]);
    // The short i of a nukta letter comes first too, once, and the nukta follows its consonant.
    expect(typeByHints("hi_remington_gail", HI.zila).asked).toEqual([SHORT_I, "\u091C", "\u093C", "\u0932", AA_SIGN]);
  });
});

describe("a reph over a cluster whose first letter has only a half form's key", () => {
  // सामर्थ्य, पार्श्व, ऊर्ध्व, अर्घ्य: the letter is made whole and held for the reph, then the cluster goes on.
  const words = ["\u0938\u093E\u092E\u0930\u094D\u0925\u094D\u092F", "\u092A\u093E\u0930\u094D\u0936\u094D\u0935",
    "\u090A\u0930\u094D\u0927\u094D\u0935", "\u0905\u0930\u094D\u0918\u094D\u092F"];
  it.each((["hi_remington_gail", "hi_krutidev_010"] as LayoutId[]).flatMap((layout) => words.map((word) => [layout, word] as const)))(
    "on %s types %s by the hints",
    (layout, word) => {
      for (const stopOnError of [false, true]) {
        expect(walkByHints(layout, word, stopOnError)).toEqual({ completed: true, errors: 0, stuckAt: null });
      }
    },
  );
});

describe("a short i in a cluster with a letter that has no half form's key, and the short i of \u0916\u093C", () => {
  // छुट्टियाँ, हड्डियाँ, चिह्नित, उद्दिष्ट, ट्विटर: the first letter is typed whole with its virama, so the short i
  // waits for the last letter; ख़िलाफ़: ख़ has an Alt key, ख only its half form; इन्द्रिय, राष्ट्रिय: the short i
  // follows the held half form. ड्रिल and स्क्रिप्ट keep the short i first.
  const words = [
    "\u091B\u0941\u091F\u094D\u091F\u093F\u092F\u093E\u0901",
    "\u0939\u0921\u094D\u0921\u093F\u092F\u093E\u0901",
    "\u091A\u093F\u0939\u094D\u0928\u093F\u0924",
    "\u0909\u0926\u094D\u0926\u093F\u0937\u094D\u091F",
    "\u091F\u094D\u0935\u093F\u091F\u0930",
    "\u0916\u093C\u093F\u0932\u093E\u092B\u093C",
    "\u0907\u0928\u094D\u0926\u094D\u0930\u093F\u092F",
    "\u0930\u093E\u0937\u094D\u091F\u094D\u0930\u093F\u092F",
    "\u0921\u094D\u0930\u093F\u0932",
    "\u0938\u094D\u0915\u094D\u0930\u093F\u092A\u094D\u091F",
  ];
  it.each((["hi_remington_gail", "hi_krutidev_010"] as LayoutId[]).flatMap((layout) => words.map((word) => [layout, word] as const)))(
    "on %s types %s by the hints",
    (layout, word) => {
      for (const stopOnError of [false, true]) {
        expect(walkByHints(layout, word, stopOnError)).toEqual({ completed: true, errors: 0, stuckAt: null });
      }
    },
  );
});

describe("a half form pressed by mistake", () => {
  // Every key of the typewriter layouts that holds a half form, before a text it is not the start of.
  const target = WALK_WORDS.slice(1).join(" ");
  const strays = (["hi_remington_gail", "hi_krutidev_010"] as LayoutId[]).flatMap((layout) =>
    Object.entries(getLayoutTable(layout) ?? {}).flatMap(([code, mapping]) =>
      ([[mapping.normal, false], [mapping.shift, true]] as [string | undefined, boolean][])
        .filter(([output]) => output !== undefined && REMINGTON_HALF_FORMS.includes(output) && !target.startsWith(output.slice(0, -1)))
        .map(([output, shift]) => [layout, output, { code, shift }] as [LayoutId, string, StrayKey]),
    ),
  );

  it("is held on keys of both layouts", () => {
    expect(strays.filter(([layout]) => layout === "hi_remington_gail").length).toBeGreaterThan(5);
    expect(strays.filter(([layout]) => layout === "hi_krutidev_010").length).toBeGreaterThan(5);
  });

  it.each(["hi_remington_gail", "hi_krutidev_010"] as LayoutId[])(
    "on %s, is held also over the letter under a reph, and dropped with it by the hinted Backspace",
    (layout) => {
      // The letter of र्म is typed before its reph and held for it; the stray half comes then.
      const stray = strays.find(([l, half]) => l === layout && half !== "\u092E\u094D")?.[2];
      expect(stray).toBeDefined();
      const text = `${HI.ki} ${HI.rma} ${HI.ki}`;
      // Short i, its letter, the space, then म: four keys.
      for (const stopOnError of [false, true]) {
        expect(walkByHints(layout, text, stopOnError, [stray as StrayKey], 4)).toEqual({ completed: true, errors: 0, stuckAt: null });
      }
    },
  );

  it("names every key that Backspace drops", () => {
    const NNA_HALF = "\u0923\u094D";
    const hint = (shortI: boolean) =>
      nextKeyHint("hi_remington_gail", [...HI.ki], 0, { rephTail: "", shortI, half: NNA_HALF, compose: "" }, () => false);
    expect([hint(false)?.code, hint(false)?.instruction]).toEqual([
      "Backspace",
      `Press Backspace with Right Pinky to drop the held '${NNA_HALF}'`,
    ]);
    expect(hint(true)?.instruction).toBe(`Press Backspace with Right Pinky to drop the held '${SHORT_I}' and '${NNA_HALF}'`);
  });

  it.each(strays)("on %s, a held %s is dropped by the hinted Backspace: no error follows the hints", (layout, _half, stray) => {
    for (const stopOnError of [false, true]) {
      expect(walkByHints(layout, target, stopOnError, [stray])).toEqual({ completed: true, errors: 0, stuckAt: null });
    }
  });
});

describe("a short i pressed by mistake", () => {
  // The stray short i comes before the first key, or after कि is typed, where nothing else is held.
  const cases = (["hi_remington_gail", "hi_krutidev_010"] as LayoutId[]).flatMap((layout) => [
    ...WALK_WORDS.map((word) => [layout, word, 0] as const),
    [layout, `${HI.ki} ${HI.khaa}`, 2] as const,
    // After the letter under a reph, held for the reph key: कार्य, with य held.
    [layout, HI.karyalay, 3] as const,
    [layout, `${SHORT_I} ${SHORT_I}`, 0] as const,
  ]);
  it.each(cases)("on %s, before %s, is dropped by the hinted Backspace unless the letter takes it", (layout, text, after) => {
    const hint = keyHint(layout, SHORT_I);
    const stray = { code: hint?.code ?? "", shift: hint?.needsShift ?? false };
    for (const stopOnError of [false, true]) {
      expect(walkByHints(layout, text, stopOnError, [stray], after)).toEqual({ completed: true, errors: 0, stuckAt: null });
    }
  });

  it.each(["hi_remington_gail", "hi_krutidev_010"] as LayoutId[])(
    "on %s, is dropped with the half form pressed after it when the cluster ahead does not take it",
    (layout) => {
      // स्थान: the short i, then स् as the hints had asked before the slip.
      const keyOf = (output: string) => {
        const hint = keyHint(layout, output);
        return { code: hint?.code ?? "", shift: hint?.needsShift ?? false };
      };
      const text = "\u0938\u094D\u0925\u093E\u0928 \u0915";
      for (const stopOnError of [false, true]) {
        expect(walkByHints(layout, text, stopOnError, [keyOf(SHORT_I), keyOf("\u0938\u094D")])).toEqual({
          completed: true,
          errors: 0,
          stuckAt: null,
        });
      }
    },
  );

  it.each([
    ["a half form after it, the cluster not taking it", "\u0938\u094D\u0925\u093E\u0928", { shortI: true, half: "\u0938\u094D" }, true],
    ["the rakar's letter after it", "\u092A\u094D\u0930\u0915\u093E\u0930", { shortI: true, half: "\u092A\u094D" }, true],
    ["a half form after it, the cluster taking it", "\u0938\u094D\u0925\u093F\u0924\u093F", { shortI: true, half: "\u0938\u094D" }, false],
    ["the half of the letter under a reph, with its short i", "\u0930\u094D\u0925\u093F\u0915", { shortI: true, half: "\u0925\u094D" }, false],
    ["a half form over the letter held for a reph", "\u0930\u094D\u0925\u094D\u092F", { rephTail: "\u0925", half: "\u0925\u094D" }, true],
    ["the letter held for a reph and its sign", "\u0930\u094D\u092F\u094B", { rephTail: "\u092F\u094B" }, false],
  ])("with %s, before %s: Backspace is hinted, %s", (_name, ahead, held, backspace) => {
    const pending = { rephTail: "", shortI: false, half: "", compose: "", ...held };
    const code = nextKeyHint("hi_remington_gail", [...ahead], 0, pending, () => false)?.code;
    expect(code === "Backspace").toBe(backspace);
  });

  it("is named for Backspace only where the letter ahead does not take it", () => {
    const held = { rephTail: "", shortI: true, half: "", compose: "" };
    const code = (ahead: string) => nextKeyHint("hi_remington_gail", [...ahead], 0, held, () => false)?.code;
    expect([HI.khaa, ` ${HI.ki}`, HI.rma, HI.o].map(code)).toEqual(["Backspace", "Backspace", "Backspace", "Backspace"]);
    expect([HI.ki, HI.pri, HI.stri, HI.zila, SHORT_I].map(code)).not.toContain("Backspace");
    // With the letter under a reph held, the short i belongs to that letter only where it takes one.
    const underReph = (ahead: string) =>
      nextKeyHint("hi_remington_gail", [...ahead], 0, { ...held, rephTail: "\u092E" }, () => false)?.code;
    expect(underReph(HI.rma)).toBe("Backspace");
    expect(underReph(`${HI.rma}\u093F`)).not.toBe("Backspace");
  });
});

describe("conjunctToRetype", () => {
  const JA = "\u091C";
  const NYA = "\u091E";
  const KA = "\u0915";
  const SSA = "\u0937";
  const units = (text: string) => Array.from(text);
  it.each([
    ["after the first two letters of the conjunct", `${JA}${VIRAMA}${NYA}${AA_SIGN}`, 2, true, { conjunct: `${JA}${VIRAMA}${NYA}`, replace: 2 }],
    ["after its first letter", `${JA}${VIRAMA}${NYA}`, 1, true, { conjunct: `${JA}${VIRAMA}${NYA}`, replace: 1 }],
    ["another conjunct", `${KA}${VIRAMA}${SSA}`, 2, true, { conjunct: `${KA}${VIRAMA}${SSA}`, replace: 2 }],
    ["letters typed wrong", `${JA}${VIRAMA}${NYA}`, 2, false, null],
    ["a conjunct's half form, which its key does not type", `${JA}${VIRAMA}${NYA}${VIRAMA}`, 2, true, null],
    ["at the conjunct's start or past it", `${JA}${VIRAMA}${NYA}${AA_SIGN}`, 0, true, null],
    ["past its end", `${JA}${VIRAMA}${NYA}${AA_SIGN}`, 3, true, null],
  ] as const)("%s", (_what, target, cursor, right, expected) => {
    expect(conjunctToRetype(units(target), cursor, () => right)).toEqual(expected);
  });
});
