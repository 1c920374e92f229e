import { describe, expect, it } from "vitest";
import { EXAM_PRESETS, type ExamPreset } from "./presets";
import { examRuleDefaults, qualifyExam, ruleFamily, type ExamRules, type RuleFamily } from "./rules";

const preset = (id: string): ExamPreset => {
  const found = EXAM_PRESETS.find((p) => p.id === id);
  if (!found) throw new Error(`no preset ${id}`);
  return found;
};

// The rule family of every built-in preset, in table order.
const FAMILIES: Record<RuleFamily, string[]> = {
  "general-pattern": ["common-en", "common-hi-mangal", "common-hi-krutidev", "number-typing-drill"],
  railway: ["rrb-ntpc-en", "rrb-ntpc-hi"],
  "staff-selection": [
    "ssc-cgl-en",
    "ssc-cgl-hi",
    "ssc-chsl-en",
    "ssc-chsl-hi",
    "delhi-police-hcm-en",
    "delhi-police-hcm-hi-mangal",
    "delhi-police-hcm-hi-krutidev",
    "aiims-cre-en",
    "aiims-cre-hi",
    "dsssb-en",
    "dsssb-hi-mangal",
    "dsssb-hi-krutidev",
    "kvs-nvs-jsa-en",
    "kvs-nvs-jsa-hi-mangal",
    "kvs-nvs-jsa-hi-krutidev",
    "bsf-capf-hcm-en",
    "bsf-capf-hcm-hi",
  ],
  court: [
    "mp-hc-en",
    "mp-hc-hi",
    "high-court-en",
    "supreme-court-en",
    "patna-hc-en",
    "patna-hc-hi",
    "bihar-civil-court-en",
    "bihar-civil-court-hi",
    "punjab-hc-en-legal",
    "punjab-hc-en-normal",
    "ahc-en",
    "ahc-hi",
    "rssb-ldc-en",
    "rssb-ldc-hi",
    "jharkhand-hc-en",
    "jharkhand-hc-hi",
  ],
  standard: [
    "cpct-en",
    "cpct-hi-remington",
    "cpct-hi-inscript",
    "beltron-bihar-en",
    "beltron-bihar-hi",
    "bssc-bihar-en",
    "bssc-bihar-hi",
    "upsssc-en",
    "upsssc-hi-mangal",
    "upsssc-hi-krutidev",
  ],
};

const SHOWN = { showScrollbar: true, autoScroll: true, wordProcessorMode: true };

describe("examRuleDefaults", () => {
  it("puts every preset in its rule family", () => {
    const actual: Record<string, string[]> = {};
    for (const p of EXAM_PRESETS) (actual[ruleFamily(p.id)] ??= []).push(p.id);
    for (const [family, ids] of Object.entries(FAMILIES)) expect(actual[family], family).toEqual(ids);
    // Ids are read in lower case.
    expect(ruleFamily("DELHI-POLICE-HCM-HI-KRUTIDEV")).toBe("staff-selection");
    expect(ruleFamily("RSSB-LDC-EN")).toBe("court");
    expect(ruleFamily("Common-EN")).toBe("general-pattern");
  });

  it("fills each family's rules", () => {
    const cases: [string, ExamRules][] = [
      [
        "common-en",
        {
          ...SHOWN,
          backspaceMode: "full",
          highlightMode: "word_and_error",
          applyWordLimit: false,
          wordLimit: 400,
          applyKeystrokeLimit: false,
          keystrokeLimit: 10000,
          allowParagraphs: false,
          allowTabs: false,
          allowCorrection: true,
        },
      ],
      [
        "rrb-ntpc-hi",
        {
          ...SHOWN,
          backspaceMode: "disabled",
          highlightMode: "none",
          applyWordLimit: false,
          wordLimit: 300,
          applyKeystrokeLimit: true,
          keystrokeLimit: 1250,
          allowParagraphs: false,
          allowTabs: false,
          allowCorrection: false,
        },
      ],
      [
        "ssc-cgl-en",
        {
          ...SHOWN,
          backspaceMode: "full",
          highlightMode: "word_only",
          applyWordLimit: false,
          wordLimit: 400,
          applyKeystrokeLimit: true,
          keystrokeLimit: 2625,
          allowParagraphs: false,
          allowTabs: false,
          allowCorrection: true,
        },
      ],
      [
        "supreme-court-en",
        {
          ...SHOWN,
          backspaceMode: "current_word",
          highlightMode: "word_only",
          applyWordLimit: true,
          wordLimit: 400,
          applyKeystrokeLimit: false,
          keystrokeLimit: 10000,
          allowParagraphs: true,
          allowTabs: true,
          allowCorrection: true,
        },
      ],
      [
        "high-court-en",
        {
          ...SHOWN,
          backspaceMode: "disabled",
          highlightMode: "none",
          applyWordLimit: true,
          wordLimit: 400,
          applyKeystrokeLimit: false,
          keystrokeLimit: 10000,
          allowParagraphs: true,
          allowTabs: true,
          allowCorrection: false,
        },
      ],
      [
        "bssc-bihar-en",
        {
          ...SHOWN,
          backspaceMode: "full",
          highlightMode: "word_only",
          applyWordLimit: false,
          wordLimit: 400,
          applyKeystrokeLimit: false,
          keystrokeLimit: 10000,
          allowParagraphs: false,
          allowTabs: false,
          allowCorrection: true,
        },
      ],
      [
        "number-typing-drill",
        {
          ...SHOWN,
          backspaceMode: "full",
          highlightMode: "word_and_error",
          applyWordLimit: false,
          wordLimit: 400,
          applyKeystrokeLimit: false,
          keystrokeLimit: 10000,
          allowParagraphs: false,
          allowTabs: false,
          allowCorrection: true,
        },
      ],
    ];
    for (const [id, rules] of cases) expect(examRuleDefaults(preset(id)), id).toEqual(rules);
  });

  it("derives the limits from speed and official minutes", () => {
    const keystrokes: [number, string[]][] = [
      [2625, ["ssc-cgl-en", "ssc-chsl-en"]],
      [2250, ["ssc-cgl-hi", "ssc-chsl-hi"]],
      [1750, ["aiims-cre-en", "dsssb-en", "kvs-nvs-jsa-en", "bsf-capf-hcm-en"]],
      [1500, ["delhi-police-hcm-en", "aiims-cre-hi", "dsssb-hi-mangal", "dsssb-hi-krutidev", "rrb-ntpc-en"]],
      [1250, ["delhi-police-hcm-hi-mangal", "delhi-police-hcm-hi-krutidev", "rrb-ntpc-hi"]],
    ];
    for (const [limit, ids] of keystrokes) {
      for (const id of ids) expect(examRuleDefaults(preset(id)).keystrokeLimit, id).toBe(limit);
    }
    const words: [number, string[]][] = [
      [400, ["high-court-en", "supreme-court-en"]],
      [350, ["mp-hc-en", "patna-hc-en", "bihar-civil-court-en", "punjab-hc-en-legal", "ahc-en", "jharkhand-hc-en"]],
      [300, ["mp-hc-hi", "patna-hc-hi", "bihar-civil-court-hi", "rssb-ldc-en"]],
      [250, ["ahc-hi", "rssb-ldc-hi", "jharkhand-hc-hi"]],
    ];
    for (const [limit, ids] of words) {
      for (const id of ids) expect(examRuleDefaults(preset(id)).wordLimit, id).toBe(limit);
    }
    // Five minutes at the least, and both limits held within their bounds.
    const short = { ...preset("ssc-cgl-en"), durationSec: 60 };
    expect(examRuleDefaults(short).keystrokeLimit).toBe(35 * 5 * 5);
    expect(examRuleDefaults({ ...short, minWpm: 1 }).keystrokeLimit).toBe(200);
    expect(examRuleDefaults({ ...short, minWpm: 500, durationSec: 3600 }).keystrokeLimit).toBe(50000);
    const court = preset("ahc-en");
    expect(examRuleDefaults({ ...court, minWpm: 5 }).wordLimit).toBe(50);
    expect(examRuleDefaults({ ...court, minWpm: 200 }).wordLimit).toBe(1500);
    // The railway family ignores the backspace flag.
    expect(examRuleDefaults({ ...preset("rrb-ntpc-en"), allowBackspace: true }).allowCorrection).toBe(false);
  });
});

describe("qualifyExam", () => {
  it("qualifies on both thresholds, equality included", () => {
    const ssc = preset("ssc-cgl-en");
    const cases: [number, number, boolean][] = [
      [35, 95, true],
      [52.4, 99.1, true],
      [34.99, 99, false],
      [40, 94.99, false],
      [0, 100, false],
    ];
    for (const [wpm, accuracy, qualified] of cases) {
      expect(qualifyExam(ssc, wpm, accuracy), `${wpm}/${accuracy}`).toEqual({
        qualified,
        achievedWpm: wpm,
        requiredWpm: 35,
        achievedAccuracy: accuracy,
        requiredAccuracy: 95,
      });
    }
  });
});
