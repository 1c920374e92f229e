// Types a target through a typing run by following the next-key hints as the view shows them, as a student
// who presses only the keys the keyboard marks would.
import { expectedAhead, nextKeyHint } from "../guidance";
import type { LayoutId } from "../layoutIds";
import { TypingRun, unitModeOf } from "../sessionRun";

const EFFECTS = { recordKeyStat: () => undefined, playSound: () => undefined, touchStreak: () => undefined };
const key = (name: string, code: string, shift = false, alt = false) => ({ key: name, code, shift, alt, ctrl: false, meta: false });

export interface HintWalk {
  completed: boolean;
  errors: number;
  /** The expected text where no key was marked, when the walk stopped there. */
  stuckAt: string | null;
}

/** A key pressed by mistake before the walk: its code and whether Shift was held. */
export interface StrayKey {
  code: string;
  shift: boolean;
}

/** The stray keys are pressed after `strayAfter` hinted keys. */
export function typeByHints(
  layoutId: LayoutId,
  targetText: string,
  stopOnError: boolean,
  stray: readonly StrayKey[] = [],
  strayAfter = 0,
): HintWalk {
  const run = new TypingRun(
    { targetText, allowBackspace: true, backspaceMode: "full", timeLimitSec: null, unitMode: unitModeOf(layoutId) },
    0,
  );
  const opts = { layoutId, layoutEpoch: 0, allowTabs: true, allowParagraphs: true, stopOnError };
  const units = run.engine.targetUnits;
  let now = 1;
  for (let step = 0; step < units.length * 4 && run.snapshot.phase !== "completed"; step++) {
    if (step === strayAfter) for (const k of stray) run.keyDown(key("x", k.code, k.shift), opts, EFFECTS, now++);
    const { cursor, characters } = run.snapshot;
    if (units[cursor] === "\n") {
      run.keyDown(key("Enter", "Enter"), opts, EFFECTS, now++);
      continue;
    }
    const hint = nextKeyHint(layoutId, units, cursor, run.composerView(), (i) => characters[i]?.status === "correct");
    if (!hint) return { completed: false, errors: run.snapshot.metrics.uncorrectedErrors, stuckAt: expectedAhead(units, cursor) };
    const numpad = /^Alt\+(\d+)$/.exec(hint.altShortcut ?? "");
    if (hint.needsAlt && numpad && hint.code === "AltLeft") {
      for (const digit of numpad[1]) run.keyDown(key(digit, `Numpad${digit}`, false, true), opts, EFFECTS, now++);
      run.keyUp(key("Alt", "AltLeft"), opts, EFFECTS, now++);
    } else if (hint.code === "Backspace") {
      run.keyDown(key("Backspace", "Backspace"), opts, EFFECTS, now++);
    } else {
      const name = layoutId === "en_qwerty" ? hint.expectedChar : "x";
      run.keyDown(key(name, hint.code, hint.needsShift, Boolean(hint.needsAlt)), opts, EFFECTS, now++);
    }
  }
  return { completed: run.snapshot.phase === "completed", errors: run.snapshot.metrics.uncorrectedErrors, stuckAt: null };
}
