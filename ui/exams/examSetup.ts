// The setup's exam-hall controls as one value, and the rules that tie backspace and correction together.
import { nearest } from "../app/format";
import type { BackspaceMode } from "../typing/engine";
import type { HighlightMode } from "../typing/segmentStyles";
import type { ExamPreset } from "./presets";
import type { ExamRules } from "./rules";

export type DurationChoice = "official" | 300 | 600 | 900 | 1200;

export const DURATION_CHOICES: readonly DurationChoice[] = ["official", 300, 600, 900, 1200];

export interface SetupState extends ExamRules {
  duration: DurationChoice;
}

export const INITIAL_SETUP: SetupState = {
  duration: "official",
  backspaceMode: "full",
  highlightMode: "word_and_error",
  showScrollbar: true,
  autoScroll: true,
  applyWordLimit: false,
  wordLimit: 400,
  applyKeystrokeLimit: false,
  keystrokeLimit: 10000,
  wordProcessorMode: true,
  allowParagraphs: false,
  allowTabs: false,
  allowCorrection: true,
};

export function setupFromRules(rules: ExamRules): SetupState {
  return { ...rules, duration: "official" };
}

/** Choosing a backspace option also turns correction on, or off for "disabled". */
export function chooseBackspace(state: SetupState, mode: BackspaceMode): SetupState {
  return { ...state, backspaceMode: mode, allowCorrection: mode !== "disabled" };
}

/** Turning correction on brings a disabled backspace back as "full"; turning it off disables backspace. */
export function setCorrection(state: SetupState, on: boolean): SetupState {
  if (!on) return { ...state, allowCorrection: false, backspaceMode: "disabled" };
  return { ...state, allowCorrection: true, backspaceMode: state.backspaceMode === "disabled" ? "full" : state.backspaceMode };
}

export function effectiveBackspace(state: SetupState): BackspaceMode {
  return state.allowCorrection ? state.backspaceMode : "disabled";
}

export function runSecondsOf(state: SetupState, preset: ExamPreset): number {
  return state.duration === "official" ? preset.durationSec : state.duration;
}

export function minutesOf(seconds: number): number {
  return nearest(seconds / 60);
}

/** A number field stores what it holds; an empty field stores 0. */
export function fieldNumber(text: string): number {
  if (text.trim() === "") return 0;
  const value = Number(text);
  return Number.isFinite(value) ? value : 0;
}

export const BACKSPACE_OPTIONS: readonly [BackspaceMode, string][] = [
  ["full", "Full"],
  ["current_word", "One Word"],
  ["disabled", "Disabled"],
];

export const HIGHLIGHT_OPTIONS: readonly [HighlightMode, string][] = [
  ["word_only", "Word Only"],
  ["word_and_error", "Word + Error"],
  ["none", "No Highlight"],
];
