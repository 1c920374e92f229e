import { describe, expect, it } from "vitest";
import { LAYOUT_IDS } from "../typing/layoutIds";
import { EXAM_EMBLEM_STYLES, emblemStyle } from "./emblems";
import { examSections } from "./examList";
import { EXAM_GROUPS, EXAM_PRESETS, languageTag, officialMinutes, presetFamily } from "./presets";

const tally = (values: readonly (string | number | boolean | undefined)[]) => {
  const counts: Record<string, number> = {};
  for (const value of values) counts[String(value)] = (counts[String(value)] ?? 0) + 1;
  return counts;
};

const FIELDS = [
  "id",
  "name",
  "authority",
  "category",
  "group",
  "shortLabel",
  "emblem",
  "language",
  "layoutId",
  "durationSec",
  "minWpm",
  "minAccuracy",
  "allowBackspace",
  "passageId",
  "passageTitle",
  "passageText",
];

describe("exam presets", () => {
  it("keep the catalogue's invariants", () => {
    expect(EXAM_PRESETS).toHaveLength(49);
    expect(new Set(EXAM_PRESETS.map((p) => p.id)).size).toBe(49);
    const groupIds = EXAM_GROUPS.map((g) => g.id);
    for (const preset of EXAM_PRESETS) {
      expect(Object.keys(preset), preset.id).toEqual(FIELDS);
      expect(preset.id).toMatch(/^[a-z0-9]+(-[a-z0-9]+)*$/);
      expect(groupIds).toContain(preset.category);
      expect(Object.keys(EXAM_EMBLEM_STYLES)).toContain(preset.emblem);
      expect(LAYOUT_IDS).toContain(preset.layoutId);
      expect(preset.language === "en", preset.id).toBe(preset.layoutId === "en_qwerty");
      expect(preset.passageId.startsWith(`passage-${preset.language}-`), preset.id).toBe(true);
      expect(preset.passageText.trim(), preset.id).not.toBe("");
    }
  });

  it("add up to the fixed tallies", () => {
    expect(tally(EXAM_PRESETS.map((p) => p.category))).toEqual({
      common: 3,
      all_india: 21,
      bihar: 8,
      up: 5,
      mp: 5,
      rajasthan: 2,
      other_states: 2,
      tools: 3,
    });
    expect(tally(EXAM_PRESETS.map((p) => p.language))).toEqual({ en: 24, hi: 25 });
    expect(tally(EXAM_PRESETS.map((p) => p.layoutId))).toEqual({
      en_qwerty: 24,
      hi_remington_gail: 15,
      hi_krutidev_010: 7,
      hi_inscript: 3,
    });
    expect(tally(EXAM_PRESETS.map((p) => p.durationSec))).toEqual({ 600: 35, 900: 10, 300: 4 });
    expect(tally(EXAM_PRESETS.map((p) => p.allowBackspace))).toEqual({ true: 44, false: 5 });
  });

  it("form the fixed exam families in each category", () => {
    const families = Object.fromEntries(
      examSections({ category: "all", language: "all", search: "" }).map((s) => [
        s.group.id,
        s.families.map((f) => f.name),
      ]),
    );
    expect(families).toEqual({
      common: ["All Exams (General Pattern)"],
      all_india: [
        "SSC CGL",
        "SSC CHSL",
        "RRB NTPC",
        "Delhi Police (HCM)",
        "AIIMS CRE",
        "DSSSB",
        "KVS / NVS JSA Exam",
        "BSF / CAPF HCM",
        "Punjab Haryana High Court",
      ],
      bihar: ["BELTRON Bihar", "Patna High Court", "Bihar Civil Court", "BPSC / BSSC Bihar"],
      up: ["UPSSSC", "Allahabad High Court Group-C / ARO / RO"],
      mp: ["CPCT Exam", "MP High Court Exam"],
      rajasthan: ["RSSB LDC & Raj. High Court"],
      other_states: ["Jharkhand / Gujarat / Maharashtra"],
      tools: ["Court Legal Matter", "Numeric & Data Entry"],
    });
  });

  it("fall back to the authority, the name and the state emblem", () => {
    const bare = { ...EXAM_PRESETS[3], group: undefined, shortLabel: undefined, emblem: undefined };
    expect(presetFamily(bare)).toBe("Staff Selection Commission");
    expect(emblemStyle(bare.emblem)).toBe(EXAM_EMBLEM_STYLES.state);
    expect(emblemStyle("toString")).toBe(EXAM_EMBLEM_STYLES.state);
  });

  it("give tags and official minutes", () => {
    const cases: [string, string, number][] = [
      ["common-en", "EN", 15],
      ["ssc-cgl-hi", "HI", 15],
      ["upsssc-hi-krutidev", "HI", 5],
      ["mp-hc-en", "EN", 10],
      ["number-typing-drill", "NUM", 5],
    ];
    for (const [id, tag, minutes] of cases) {
      const preset = EXAM_PRESETS.find((p) => p.id === id)!;
      expect([languageTag(preset), officialMinutes(preset)], id).toEqual([tag, minutes]);
    }
  });
});

describe("exam emblems", () => {
  it("has the 13 styles with their labels", () => {
    expect(Object.entries(EXAM_EMBLEM_STYLES).map(([key, s]) => `${key}:${s.label}/${s.sub}`)).toEqual([
      "all_in_one:ALL IN ONE/PATTERN",
      "ssc:SSC/INDIA",
      "bsf:BSF/CAPF",
      "rrb:RRB/NTPC",
      "police:POLICE/HCM",
      "aiims:AIIMS/CRE",
      "kvs:KVS/NVS",
      "dsssb:DSSSB/DELHI",
      "court:HIGH/COURT",
      "beltron:BELTRON/BIHAR",
      "cpct:CPCT/MPSeDC",
      "state:STATE/GOVT",
      "numbers:123/NUM",
    ]);
  });
});
