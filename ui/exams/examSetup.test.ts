import { describe, expect, it } from "vitest";
import { EXAM_PRESETS } from "./presets";
import { examRuleDefaults } from "./rules";
import {
  chooseBackspace,
  effectiveBackspace,
  fieldNumber,
  runSecondsOf,
  setCorrection,
  setupFromRules,
  type SetupState,
} from "./examSetup";

const supremeCourt = EXAM_PRESETS.find((p) => p.id === "supreme-court-en")!;
const upsssc = EXAM_PRESETS.find((p) => p.id === "upsssc-en")!;

describe("setup controls", () => {
  it("tie backspace and correction together", () => {
    const start = setupFromRules(examRuleDefaults(supremeCourt));
    expect([start.backspaceMode, start.allowCorrection]).toEqual(["current_word", true]);
    type Step = (s: SetupState) => SetupState;
    const steps: [string, Step, string, boolean][] = [
      ["Disabled clears Correction", (s) => chooseBackspace(s, "disabled"), "disabled", false],
      ["One Word ticks it again", (s) => chooseBackspace(s, "current_word"), "current_word", true],
      ["clearing Correction disables backspace", (s) => setCorrection(s, false), "disabled", false],
      ["ticking it again gives Full, not One Word", (s) => setCorrection(s, true), "full", true],
      ["One Word", (s) => chooseBackspace(s, "current_word"), "current_word", true],
      ["ticking an already ticked box keeps the mode", (s) => setCorrection(s, true), "current_word", true],
    ];
    let state = start;
    for (const [what, step, mode, correction] of steps) {
      state = step(state);
      expect([state.backspaceMode, state.allowCorrection], what).toEqual([mode, correction]);
      expect(effectiveBackspace(state), what).toBe(correction ? mode : "disabled");
    }
    // A setup whose correction is off runs without backspace whatever mode it holds.
    expect(effectiveBackspace({ ...start, allowCorrection: false })).toBe("disabled");
  });

  it("runs for the official or the chosen length", () => {
    const setup = setupFromRules(examRuleDefaults(upsssc));
    expect(runSecondsOf(setup, upsssc)).toBe(300);
    expect(runSecondsOf({ ...setup, duration: 1200 }, upsssc)).toBe(1200);
  });

  it("reads number fields, an emptied one as 0", () => {
    const cases: [string, number][] = [
      ["", 0],
      ["  ", 0],
      ["350", 350],
      ["99999", 99999],
      ["-5", -5],
      ["1e3", 1000],
    ];
    for (const [text, value] of cases) expect(fieldNumber(text), text).toBe(value);
  });
});
