import { describe, expect, it } from "vitest";
import type { TypingMetrics } from "../typing/metrics";
import { metricsWith } from "../typing/testing/metrics";
import { keyboardText } from "../typing/keyboardText";
import { typeByHints } from "../typing/testing/typeByHints";
import { countExamWords, examPassagesFor } from "./passages";
import { testResultInput } from "../tests/typingTest";
import { cutWhole, examTargetText, strokeMetricsOf, type TargetOptions } from "./examRun";
import { EXAM_PRESETS } from "./presets";
import { examRuleDefaults } from "./rules";

const TEN_WORDS = "one two three four five six seven eight nine ten";

const options = (change: Partial<TargetOptions>): TargetOptions => ({
  baseText: TEN_WORDS,
  runSeconds: 300,
  allowParagraphs: false,
  allowTabs: false,
  applyWordLimit: false,
  wordLimit: 400,
  applyKeystrokeLimit: false,
  keystrokeLimit: 10000,
  ...change,
});

const metrics = metricsWith;

describe("examTargetText", () => {
  it("loops, makes paragraphs and applies the limits", () => {
    // 300 s want max(250, 900) = 900 words: 90 copies of ten words.
    const cases: [Partial<TargetOptions>, { words: number; length?: number; blankLines?: number }][] = [
      [{}, { words: 900 }],
      [{ runSeconds: 60 }, { words: 250 }],
      [{ allowParagraphs: true }, { words: 900, blankLines: 89 }],
      [{ applyWordLimit: true, wordLimit: 120 }, { words: 120 }],
      // An emptied field (0) or nonsense takes 400; values are held within 50 to 1500. An emptied keystroke
      // field takes 10000 (here a cut on a space, so one less).
      [{ applyWordLimit: true, wordLimit: 0 }, { words: 400 }],
      [{ applyWordLimit: true, wordLimit: Number.NaN }, { words: 400 }],
      [{ applyWordLimit: true, wordLimit: 20 }, { words: 50 }],
      [{ applyWordLimit: true, wordLimit: 99999, runSeconds: 1200 }, { words: 1500 }],
      // Paragraphs with the word limit: the blank lines do not survive.
      [{ allowParagraphs: true, applyWordLimit: true, wordLimit: 60 }, { words: 60, blankLines: 0 }],
      [{ applyKeystrokeLimit: true, keystrokeLimit: 0, runSeconds: 1200 }, { words: 2041, length: 9999 }],
      // 10 is held at 200, and that cut ends on a space.
      [{ applyKeystrokeLimit: true, keystrokeLimit: 10 }, { words: 41, length: 199 }],
      // The word limit applies first, then the keystroke limit.
      [{ applyWordLimit: true, wordLimit: 50, applyKeystrokeLimit: true, keystrokeLimit: 300 }, { words: 50, length: 244 }],
    ];
    for (const [change, expected] of cases) {
      const target = examTargetText(options(change));
      const label = JSON.stringify(change);
      expect(countExamWords(target), label).toBe(expected.words);
      if (expected.length !== undefined) expect(target.length, label).toBe(expected.length);
      if (expected.blankLines !== undefined) expect(target.split("\n\n").length - 1, label).toBe(expected.blankLines);
      expect(target.trimEnd(), label).toBe(target);
    }
    expect(examTargetText(options({ baseText: "" }))).toBe("");
  });

  it("keeps line breaks and tabs only where the run lets them be typed", () => {
    const base = "First line.\n\tSecond\tline.\n\nThird line.";
    const cases: [Partial<TargetOptions>, string][] = [
      [{}, "First line. Second line. Third line."],
      [{ allowTabs: true }, "First line. Second\tline. Third line."],
      [{ allowParagraphs: true }, "First line.\nSecond line.\n\nThird line."],
      [{ allowParagraphs: true, allowTabs: true }, base],
    ];
    for (const [change, start] of cases) {
      const target = examTargetText(options({ baseText: base, runSeconds: 60, ...change }));
      expect(target.startsWith(start), JSON.stringify(change)).toBe(true);
    }
  });

  it("keeps blank lines under a keystroke limit, and drops one the cut ends in", () => {
    const base = "a".repeat(199);
    const twoParagraphs = examTargetText(
      options({ baseText: base, allowParagraphs: true, applyKeystrokeLimit: true, keystrokeLimit: 400 }),
    );
    expect(twoParagraphs).toBe(`${base}\n\n${"a".repeat(199)}`);
    const endsInBlank = examTargetText(
      options({ baseText: base, allowParagraphs: true, applyKeystrokeLimit: true, keystrokeLimit: 201 }),
    );
    expect(endsInBlank).toBe(base);
  });

  it("cuts the staff-selection default of ssc-cgl-en to 2625 characters", () => {
    const ssc = EXAM_PRESETS.find((p) => p.id === "ssc-cgl-en")!;
    const rules = examRuleDefaults(ssc);
    const target = examTargetText({ ...rules, baseText: ssc.passageText.trim(), runSeconds: ssc.durationSec });
    expect(target).toHaveLength(2625);
    expect(target.startsWith(`${ssc.passageText} ${ssc.passageText} `)).toBe(true);
  });

  it("never splits a character at the cut", () => {
    const cases: [string, number, string][] = [
      ["ab😀cd", 3, "ab"],
      ["ab😀cd", 4, "ab😀"],
      ["ab😀cd", 2, "ab"],
      // A cut before a virama or a vowel sign takes the letter it belongs to along.
      ["नमस्ते", 2, "नम"],
      ["नमस्ते", 3, "नम"],
      ["नमस्ते", 4, "नमस्"],
      ["नमस्ते", 5, "नमस्"],
      ["किताब", 1, ""],
      ["e\u0301x", 1, ""],
      ["abc", 10, "abc"],
    ];
    for (const [text, units, expected] of cases) expect(cutWhole(text, units), `${text}@${units}`).toBe(expected);
  });
});

describe("every preset's passages", () => {
  it("end where the hints, followed with Stop on Error, can finish them", () => {
    // A cut can end on a half form, which the typewriter layouts otherwise hold for the letter after it.
    const unfinished: string[] = [];
    for (const preset of EXAM_PRESETS) {
      const rules = examRuleDefaults(preset);
      for (const [index, passage] of examPassagesFor(preset).entries()) {
        const baseText = keyboardText(passage.text, preset.layoutId).trim();
        const target = examTargetText({ ...rules, baseText, runSeconds: preset.durationSec });
        const tail = target.slice(target.indexOf(" ", Math.max(0, target.length - 120)) + 1);
        const walk = typeByHints(preset.layoutId, tail, true);
        if (!walk.completed || walk.errors > 0) unfinished.push(`${preset.id} #${index + 1}: ${JSON.stringify(walk)}`);
      }
    }
    expect(unfinished).toEqual([]);
  });
});

describe("strokeMetricsOf", () => {
  it("scores strokes and the weighted error percentage", () => {
    const cases: [Partial<TypingMetrics>, [number, number, number, number, number]][] = [
      // [gross, net, full, half, error %]
      [{ typedChars: 800, correctChars: 799, uncorrectedErrors: 1 }, [800, 798, 1, 0, 0.13]],
      [{ typedChars: 297, correctChars: 294, uncorrectedErrors: 3, correctedErrors: 3 }, [300, 291, 3, 3, 1.5]],
      [{ typedChars: 0, correctChars: 0 }, [0, 0, 0, 0, 0]],
      [{ typedChars: 10, correctChars: 2, uncorrectedErrors: 8 }, [10, 0, 8, 0, 80]],
      [{ typedChars: 3, correctChars: 3, correctedErrors: 0 }, [3, 3, 0, 0, 0]],
      [{ typedChars: 299, correctChars: 298, uncorrectedErrors: 1, correctedErrors: 1 }, [300, 297, 1, 1, 0.5]],
    ];
    for (const [m, [gross, net, full, half, pct]] of cases) {
      expect(strokeMetricsOf(metrics(m)), JSON.stringify(m)).toEqual({
        grossStrokes: gross,
        netStrokes: net,
        fullMistakes: full,
        halfMistakes: half,
        errorPct: pct,
      });
    }
  });
});

describe("testResultInput for an exam run", () => {
  it("writes the stored record of a run", () => {
    const m = metrics({
      elapsedSec: 0,
      typedChars: 4,
      correctChars: 3,
      uncorrectedErrors: 1,
      correctedErrors: 2,
      backspaceCount: 5,
      grossWpm: 48,
      netWpm: 36,
      netCpm: 180,
      accuracy: 75,
    });
    expect(testResultInput("s-1", "en-exam-03", "hi_krutidev_010", "2026-01-02T03:04:05.678Z", m, false)).toEqual({
      studentId: "s-1",
      passageId: "en-exam-03",
      layoutId: "layout-hi-remington-gail",
      startedAt: "2026-01-02T03:04:05.678Z",
      durationSec: 1,
      grossWpm: 48,
      netWpm: 36,
      cpm: 180,
      accuracy: 75,
      charsCorrect: 3,
      charsIncorrect: 1,
      backspaceCount: 5,
      passed: false,
    });
    expect(testResultInput("s-1", null, "en_qwerty", "t", { ...m, elapsedSec: 299 }, true)).toMatchObject({
      passageId: null,
      layoutId: "layout-en-qwerty",
      durationSec: 299,
      passed: true,
    });
  });
});
