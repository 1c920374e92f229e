import { describe, expect, it } from "vitest";
import type { Passage } from "../app/types";
import { snapshotWith } from "./testing/fixtures";
import {
  PREVIEW_PASSAGES,
  buildResultInput,
  buildTargetText,
  countWords,
  isTestPassed,
  listedPassages,
  loopingSeconds,
  planTestRun,
  previewResult,
  selectedPassage,
  targetNeeds,
  wordLimitFromField,
  type PassageFilterId,
  type TestChoices,
} from "./typingTest";

const passage = (id: string, language: string, category: string, contentText = `text of ${id}`): Passage => ({
  id,
  title: `Title ${id}`,
  language,
  category,
  difficulty: "easy",
  contentText,
  wordCount: countWords(contentText),
});

const CUSTOM = [passage("custom-2", "en", "custom"), passage("custom-1", "hi", "custom")];
// The last one holds only a no-break space and a zero-width space, which a run drops.
const BLANK = [
  passage("en-blank", "en", "general", " \n\t "),
  passage("en-empty", "en", "general", ""),
  passage("en-invisible", "en", "general", "\u00A0\u200B"),
];
const STORED = [
  passage("en-general", "en", "general"),
  passage("en-letter", "en", "letter"),
  passage("en-story", "en", "story"),
  passage("en-ssc", "en", "ssc"),
  passage("en-court", "en", "court"),
  passage("en-pulled", "en", "news"),
  passage("hi-cpct", "hi", "cpct"),
  passage("hi-rrb", "hi", "rrb"),
  passage("hi-general", "hi", "general"),
];

describe("the passages offered", () => {
  it.each<[string, "en" | "hi", PassageFilterId, string[]]>([
    ["custom first, then the core's, every category", "en", "all", ["custom-2", "en-general", "en-letter", "en-story", "en-ssc", "en-court", "en-pulled"]],
    ["general only", "en", "general", ["en-general"]],
    ["letters", "en", "letter", ["en-letter"]],
    ["stories", "en", "story", ["en-story"]],
    ["the four exam categories", "en", "exam", ["en-ssc", "en-court"]],
    ["Hindi exam passages", "hi", "exam", ["hi-cpct", "hi-rrb"]],
    ["Hindi, all", "hi", "all", ["custom-1", "hi-cpct", "hi-rrb", "hi-general"]],
    ["Hindi letters: none", "hi", "letter", []],
  ])("%s", (_name, language, filter, ids) => {
    expect(listedPassages(CUSTOM, STORED, language, filter).map((p) => p.id)).toEqual(ids);
  });

  it("lists a pulled passage that carries a custom passage's id only as the student's own", () => {
    const pulled = { ...passage("custom-2", "en", "general"), title: "Pulled" };
    const listed = listedPassages(CUSTOM, [pulled, ...STORED], "en", "all");
    expect(listed.filter((p) => p.id === "custom-2")).toEqual([CUSTOM[0]]);
    expect(listedPassages(CUSTOM, [pulled], "en", "general")).toEqual([]);
  });

  it("Web Preview offers its samples under all and general only", () => {
    const counts = (["all", "general", "letter", "story", "exam"] as const).map(
      (f) => listedPassages([], PREVIEW_PASSAGES, "en", f).length,
    );
    expect(counts).toEqual([1, 1, 0, 0, 0]);
    expect(PREVIEW_PASSAGES.map((p) => [p.wordCount, countWords(p.contentText)])).toEqual([
      [23, 23],
      [15, 15],
    ]);
  });

  it.each([
    ["the picked passage", "en-story", "en-story"],
    ["the first when nothing was picked", "", "en-general"],
    ["the first when the picked one is filtered out", "hi-rrb", "en-general"],
  ])("selects %s", (_name, picked, expected) => {
    const listed = listedPassages([], STORED, "en", "all");
    expect(selectedPassage(listed, picked)?.id).toBe(expected);
  });

  it("selects nothing when nothing is listed", () => {
    expect(selectedPassage([], "en-story")).toBeNull();
  });

  // A pulled passage may hold a blank text; it is listed but never selected.
  it.each([
    ["the first typable one by default", ["en-blank", "en-general"], "", "en-general"],
    ["the first typable one when the blank one is picked", ["en-blank", "en-general"], "en-blank", "en-general"],
    ["nothing when every listed one is blank", ["en-blank", "en-empty"], "", undefined],
  ])("skips blank passages: %s", (_name, ids, picked, expected) => {
    const listed = [...BLANK, ...STORED].filter((p) => ids.includes(p.id));
    expect(selectedPassage(listed, picked)?.id).toBe(expected);
  });
});

describe("the word limit field", () => {
  it.each([
    ["400", 400],
    ["", 50],
    ["  ", 50],
    ["abc", 50],
    ["10", 50],
    ["2000", 1500],
    ["1500", 1500],
    ["137.5", 137.5],
  ])("%j gives %s", (text, limit) => {
    expect(wordLimitFromField(text)).toBe(limit);
  });
});

describe("the text typed in a test", () => {
  const TEN_WORDS = "one two three four five six seven eight nine ten";

  it.each([
    ["1 minute", 60, null, 60],
    ["Full Passage", null, null, 180],
    ["10 minutes", 600, null, 600],
    ["a word limit longer than the minute", 60, 400, 800],
    ["a word limit shorter than the duration", 600, 50, 600],
    ["Full Passage with a word limit", null, 1500, 3000],
  ])("loops for %s", (_name, seconds, limit, expected) => {
    expect(loopingSeconds(seconds, limit)).toBe(expected);
  });

  it.each([
    [60, 250],
    [180, 540],
    [null, 540],
    [300, 900],
    [600, 1800],
  ])("a %s-second test holds at least the words needed", (seconds, words) => {
    const target = buildTargetText(TEN_WORDS, seconds, null);
    expect(countWords(target)).toBe(Math.ceil(words / 10) * 10);
  });

  it.each([50, 137, 400, 1500])("a word limit of %s holds exactly that many words", (limit) => {
    const target = buildTargetText("alpha  beta\tgamma\n delta", 60, limit);
    expect(countWords(target)).toBe(limit);
    expect(target).not.toMatch(/\s\s|[\t\n]/);
  });

  it("keeps the line breaks of the source unless the word limit applies", () => {
    const source = "Dear Sir,\n\nI am writing.\nThanks";
    const looped = buildTargetText(source, 60, null);
    expect(looped.startsWith(`${source} ${source}`)).toBe(true);
    expect(targetNeeds(looped)).toEqual({ paragraphs: true, tabs: false });
    const limited = buildTargetText(source, 60, 50);
    expect(targetNeeds(limited)).toEqual({ paragraphs: false, tabs: false });
    expect(targetNeeds("a\tb")).toEqual({ paragraphs: false, tabs: true });
  });
});

const CHOICES: TestChoices = {
  studentId: "s-1",
  targetWpm: 35,
  layoutId: "en_qwerty",
  timeLimitSec: 60,
  backspaceMode: "full",
  applyWordLimit: false,
  wordLimit: 400,
  showKeyboardDefault: false,
  customMode: false,
  customTitle: "Custom Typing Passage",
  customText: "",
};
const stored = STORED[0];
const custom = CUSTOM[0];
const isCustom = (p: Passage) => p.id.startsWith("custom-");

describe("planning a run", () => {
  it.each<[string, Partial<TestChoices>, Passage, { title: string; passageId: string | null; source: string }]>([
    ["a stored passage", {}, stored, { title: stored.title, passageId: stored.id, source: stored.contentText }],
    ["a saved custom passage", {}, custom, { title: custom.title, passageId: null, source: custom.contentText }],
    [
      "the open form's text",
      { customMode: true, customTitle: "  My Letter ", customText: "  typed here  " },
      stored,
      { title: "My Letter", passageId: null, source: "typed here" },
    ],
    [
      "the open form's text without a title",
      { customMode: true, customTitle: "   ", customText: "typed here" },
      stored,
      { title: "Custom Passage", passageId: null, source: "typed here" },
    ],
    [
      "the selected passage while the open form is blank",
      { customMode: true, customTitle: "Ignored", customText: "  \n " },
      stored,
      { title: stored.title, passageId: stored.id, source: stored.contentText },
    ],
    [
      "the open form's text pasted with typographic characters, typed as the keyboard's own",
      { customMode: true, customTitle: "", customText: "\u00A0Don\u2019t stop\u00A0\u2013 keep\u200B going\u2026 " },
      stored,
      { title: "Custom Passage", passageId: null, source: "Don't stop - keep going..." },
    ],
    [
      "the open form's text on a Hindi layout, which types the curly single quotes",
      { customMode: true, customTitle: "", customText: "\u2018\u0930\u093E\u092E\u2019\u00A0\u0915\u0932", layoutId: "hi_remington_gail" as const },
      stored,
      { title: "Custom Passage", passageId: null, source: "\u2018\u0930\u093E\u092E\u2019 \u0915\u0932" },
    ],
    [
      "the selected passage when the form is closed but holds text",
      { customMode: false, customText: "left in the form" },
      stored,
      { title: stored.title, passageId: stored.id, source: stored.contentText },
    ],
  ])("on %s", (_name, choices, selected, expected) => {
    const plan = planTestRun({ ...CHOICES, ...choices }, selected, isCustom);
    expect(plan).toMatchObject({ title: expected.title, passageId: expected.passageId, studentId: "s-1" });
    expect(plan?.targetText.startsWith(`${expected.source} ${expected.source}`)).toBe(true);
  });

  it("fixes the word limit, layout and language", () => {
    const plan = planTestRun({ ...CHOICES, layoutId: "hi_krutidev_010", applyWordLimit: true, wordLimit: 75 }, stored, isCustom);
    expect(plan).toMatchObject({ layoutId: "hi_krutidev_010", language: "hi", wordLimit: 75 });
    expect(countWords(plan?.targetText ?? "")).toBe(75);
    expect(planTestRun(CHOICES, stored, isCustom)?.wordLimit).toBeNull();
  });

  it("plans nothing without a selected passage or on a blank one", () => {
    expect(planTestRun({ ...CHOICES, customMode: true, customText: "some text" }, null, isCustom)).toBeNull();
    for (const blank of BLANK) {
      expect(planTestRun(CHOICES, blank, isCustom)).toBeNull();
      expect(planTestRun({ ...CHOICES, customMode: true, customText: "some text" }, blank, isCustom)).toBeNull();
    }
  });
});

describe("the pass mark", () => {
  it.each([
    [20, 20, 95, true],
    [20, 19.99, 95, false],
    [40, 25, 95, true],
    [40, 24.99, 99, false],
    [150, 25, 90, true],
    [35, 60, 89.99, false],
    [10, 10, 90, true],
  ])("target %s WPM: %s WPM at %s%% passes: %s", (target, netWpm, accuracy, passed) => {
    expect(isTestPassed(netWpm, accuracy, target)).toBe(passed);
  });
});

describe("the stored record", () => {
  const metrics = {
    elapsedSec: 59,
    typedChars: 140,
    correctChars: 137,
    uncorrectedErrors: 3,
    backspaceCount: 4,
    grossWpm: 28.47,
    netWpm: 25.42,
    netCpm: 127.1,
    accuracy: 97.86,
  };

  it("carries the metrics, the stored layout id and the verdict", () => {
    const plan = planTestRun({ ...CHOICES, layoutId: "hi_krutidev_010", targetWpm: 30 }, stored, isCustom);
    if (!plan) throw new Error("no plan");
    expect(buildResultInput(plan, snapshotWith(metrics), "2026-12-14T10:00:00.000Z")).toEqual({
      studentId: "s-1",
      passageId: stored.id,
      layoutId: "layout-hi-remington-gail",
      startedAt: "2026-12-14T10:00:00.000Z",
      durationSec: 59,
      grossWpm: 28.47,
      netWpm: 25.42,
      cpm: 127.1,
      accuracy: 97.86,
      charsCorrect: 137,
      charsIncorrect: 3,
      backspaceCount: 4,
      passed: true,
    });
  });

  it("counts a run shorter than a second as one second and a custom text without a passage id", () => {
    const plan = planTestRun({ ...CHOICES, targetWpm: 40 }, custom, isCustom);
    if (!plan) throw new Error("no plan");
    const input = buildResultInput(plan, snapshotWith({ ...metrics, elapsedSec: 0, netWpm: 24.99 }), "t");
    expect(input).toMatchObject({ durationSec: 1, passageId: null, layoutId: "layout-en-qwerty", passed: false });
  });

  it("is built in memory for Web Preview", () => {
    const plan = planTestRun(CHOICES, stored, isCustom);
    if (!plan) throw new Error("no plan");
    const input = buildResultInput(plan, snapshotWith(metrics), "2026-12-14T10:00:00.000Z");
    expect(previewResult(input, 2)).toMatchObject({
      id: "preview-3",
      completedAt: "2026-12-14T10:00:00.000Z",
      certificateCode: "VLR-PREVIEW",
      passed: true,
      syncStatus: "preview",
    });
    expect(previewResult({ ...input, passed: false }, 0)).toMatchObject({ id: "preview-1", certificateCode: null });
  });
});
