import { describe, expect, it, vi } from "vitest";
import type { LayoutId } from "./layouts";
import { TypingRun, unitModeOf } from "./sessionRun";

const NO_EFFECTS = { recordKeyStat: () => undefined, playSound: () => undefined, touchStreak: () => undefined };

/** Types physical keys ("Shift+KeyZ" holds Shift) into a fresh run; gives the typed text and its errors. */
function typeKeys(layoutId: LayoutId, targetText: string, keys: string[]) {
  const run = new TypingRun(
    { targetText, allowBackspace: true, backspaceMode: "full", timeLimitSec: null, unitMode: unitModeOf(layoutId) },
    0,
  );
  const opts = { layoutId, layoutEpoch: 0, allowTabs: false, allowParagraphs: false, stopOnError: false };
  keys.forEach((name, i) => {
    const code = name.replace("Shift+", "");
    run.keyDown({ key: "", code, shift: code !== name, alt: false, ctrl: false, meta: false }, opts, NO_EFFECTS, i + 1);
  });
  return { typed: run.engine.typedText, errors: run.snapshot.metrics.uncorrectedErrors };
}

describe.each<LayoutId>(["hi_remington_gail", "hi_krutidev_010"])("the reph key on %s, then the aa sign", (layout) => {
  it.each([
    // क, then न where म was due, the reph (moved in front of न), then ा: न stays and ा follows it.
    ["after a reph moved in front of a letter, keeps that letter", "\u0915\u0930\u094D\u092E \u0939\u0948",
      ["KeyD", "KeyU", "Shift+KeyZ", "KeyK"], "\u0915\u0930\u094D\u0928\u093E", 2],
    // With nothing to move over, the reph is the last thing typed, a half form that the aa sign makes whole.
    ["after a reph typed at the end, makes it the full ra", "\u0930\u093E\u092E", ["Shift+KeyZ", "KeyK"], "\u0930", 0],
  ])("%s", (_name, target, keys, typed, errors) => {
    expect(typeKeys(layout, target, keys)).toEqual({ typed, errors });
  });
});

describe("the run's effects", () => {
  it.each([
    // A wrong key is typed in place and reaches the key statistics and the sound as an error.
    ["typed freely", false, ["x", "b"], "xb", [["a", true], ["b", false]]],
    // A refused key is recorded as an error against the unit still due.
    ["stopped on an error", true, ["x", "a", "b"], "ab", [["a", true], ["a", false], ["b", false]]],
  ])("%s: every key is recorded against the unit due", (_name, stopOnError, texts, typed, stats) => {
    const fx = { recordKeyStat: vi.fn(), playSound: vi.fn(), touchStreak: vi.fn() };
    const run = new TypingRun(
      { targetText: "ab", allowBackspace: true, backspaceMode: "full", timeLimitSec: null, unitMode: "grapheme" },
      0,
    );
    const opts = { layoutId: "en_qwerty" as const, layoutEpoch: 0, allowTabs: false, allowParagraphs: false, stopOnError };
    texts.forEach((text, i) => run.commit(text, 0, opts, fx, i + 1));
    expect(run.engine.typedText).toBe(typed);
    expect(fx.recordKeyStat.mock.calls).toEqual(stats);
    expect(fx.playSound.mock.calls).toEqual(stats.map(([, error]) => [error]));
    expect(fx.touchStreak).toHaveBeenCalledTimes(1);
  });
});
