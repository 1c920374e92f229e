// The exam-hall rules a preset opens with, and the verdict on a finished run.
import { nearest } from "../app/format";
import type { BackspaceMode } from "../typing/engine";
import type { HighlightMode } from "../typing/segmentStyles";
import type { ExamPreset } from "./presets";

export interface ExamRules {
  backspaceMode: BackspaceMode;
  highlightMode: HighlightMode;
  showScrollbar: boolean;
  autoScroll: boolean;
  applyWordLimit: boolean;
  wordLimit: number;
  applyKeystrokeLimit: boolean;
  keystrokeLimit: number;
  /** The typed response is also shown in an exam-hall input box under the passage. */
  wordProcessorMode: boolean;
  allowParagraphs: boolean;
  allowTabs: boolean;
  /** While false the run has no backspace, whatever backspaceMode holds. */
  allowCorrection: boolean;
}

export interface ExamQualification {
  qualified: boolean;
  achievedWpm: number;
  requiredWpm: number;
  achievedAccuracy: number;
  requiredAccuracy: number;
}

export type RuleFamily = "general-pattern" | "railway" | "staff-selection" | "court" | "standard";

const STAFF_SELECTION_PREFIXES = ["ssc-", "dsssb", "aiims", "kvs", "bsf", "delhi-police"];

/** The family whose rules a preset takes, read from its id; the first test that holds wins. */
export function ruleFamily(presetId: string): RuleFamily {
  const id = presetId.toLowerCase();
  if (id.startsWith("common-") || id === "number-typing-drill") return "general-pattern";
  if (id.startsWith("rrb-")) return "railway";
  if (STAFF_SELECTION_PREFIXES.some((prefix) => id.startsWith(prefix))) return "staff-selection";
  if (id.includes("-hc-") || id.includes("court") || id.startsWith("ahc-") || id.startsWith("rssb-")) return "court";
  return "standard";
}

const SHOWN = { showScrollbar: true, autoScroll: true, wordProcessorMode: true } as const;

/** The general-pattern and standard families: free typing, no limits, backspace as the preset allows. */
function freeRules(allowBackspace: boolean, highlightMode: HighlightMode): ExamRules {
  return {
    ...SHOWN,
    backspaceMode: allowBackspace ? "full" : "disabled",
    highlightMode,
    applyWordLimit: false,
    wordLimit: 400,
    applyKeystrokeLimit: false,
    keystrokeLimit: 10000,
    allowParagraphs: false,
    allowTabs: false,
    allowCorrection: allowBackspace,
  };
}

export function examRuleDefaults(preset: ExamPreset): ExamRules {
  const b = preset.allowBackspace;
  // Limits scale with the official minutes, never fewer than five.
  const minutes = Math.max(5, nearest(preset.durationSec / 60));
  switch (ruleFamily(preset.id)) {
    case "general-pattern":
      return freeRules(b, "word_and_error");
    case "standard":
      return freeRules(b, "word_only");
    case "railway":
      return {
        ...SHOWN,
        backspaceMode: "disabled",
        highlightMode: "none",
        applyWordLimit: false,
        wordLimit: 300,
        applyKeystrokeLimit: true,
        keystrokeLimit: preset.language === "hi" ? 1250 : 1500,
        allowParagraphs: false,
        allowTabs: false,
        allowCorrection: false,
      };
    case "staff-selection":
      return {
        ...SHOWN,
        backspaceMode: b ? "full" : "disabled",
        highlightMode: "word_only",
        applyWordLimit: false,
        wordLimit: 400,
        applyKeystrokeLimit: true,
        keystrokeLimit: Math.min(50000, Math.max(200, preset.minWpm * 5 * minutes)),
        allowParagraphs: false,
        allowTabs: false,
        allowCorrection: b,
      };
    case "court":
      return {
        ...SHOWN,
        backspaceMode: b ? "current_word" : "disabled",
        highlightMode: b ? "word_only" : "none",
        applyWordLimit: true,
        wordLimit: Math.min(1500, Math.max(50, preset.minWpm * minutes)),
        applyKeystrokeLimit: false,
        keystrokeLimit: 10000,
        allowParagraphs: true,
        allowTabs: true,
        allowCorrection: b,
      };
  }
}

/** The thresholds are always the preset's, whatever length, passage or rules the run had. */
export function qualifyExam(preset: ExamPreset, netWpm: number, accuracy: number): ExamQualification {
  return {
    qualified: netWpm >= preset.minWpm && accuracy >= preset.minAccuracy,
    achievedWpm: netWpm,
    requiredWpm: preset.minWpm,
    achievedAccuracy: accuracy,
    requiredAccuracy: preset.minAccuracy,
  };
}
