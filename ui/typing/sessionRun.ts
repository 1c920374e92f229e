// One run of the typing session: the engine, the composer and the keystroke pipeline that turns key
// events into commits. No React and no DOM: the view passes plain key records and the side effects
// (key statistics, sound, streak) in, and draws the snapshot that comes back.
import { RemingtonComposer } from "./composer";
import { RAKAR, REPH } from "./devanagari";
import { TypingEngine, type BackspaceMode, type TypingSnapshot } from "./engine";
import { CONJUNCTS, conjunctToRetype, expectedAhead, type PendingKeys } from "./guidance";
import { isTypewriterLayout, keyToText, lookupAltCode } from "./layouts";
import type { LayoutId } from "./layoutIds";
import { splitUnits, type UnitMode } from "./units";

export interface RunConfig {
  targetText: string;
  allowBackspace: boolean;
  backspaceMode: BackspaceMode;
  timeLimitSec: number | null;
  unitMode: UnitMode;
}

export interface KeyInput {
  key: string;
  code: string;
  shift: boolean;
  alt: boolean;
  ctrl: boolean;
  meta: boolean;
  /** An auto-repeat of a held key. */
  repeat?: boolean;
}

export interface KeyOptions {
  layoutId: LayoutId;
  /** Counts the view's changes of layout: a new value drops whatever the composer held. */
  layoutEpoch: number;
  allowTabs: boolean;
  allowParagraphs: boolean;
  stopOnError: boolean;
}

export interface RunEffects {
  recordKeyStat(expected: string, error: boolean): void;
  playSound(error: boolean): void;
  touchStreak(): void;
}

/** The composer's pending state, as the next-key hint reads it. */
export type ComposerView = PendingKeys;

export const EMPTY_COMPOSER_VIEW: ComposerView = Object.freeze({ rephTail: "", half: "", shortI: false, compose: "" });

export interface KeyOutcome {
  /** The key was used: the browser's default action is to be suppressed. */
  handled: boolean;
  /** Set when the composer's pending state may have changed. */
  composer?: { view: ComposerView };
}

const IGNORED: KeyOutcome = { handled: false };
const SWALLOWED: KeyOutcome = { handled: true };
const LOOKAHEAD_FOR_COMPOSER = 5;
const NUMPAD_DIGIT = /^Numpad([0-9])$/;
const LINE_BREAKS: ReadonlySet<string> = new Set(["\n", "\r\n", "\r"]);

export function unitModeOf(layoutId: LayoutId): UnitMode {
  return layoutId === "en_qwerty" ? "grapheme" : "codepoint";
}

export class TypingRun {
  readonly engine: TypingEngine;
  private readonly composer = new RemingtonComposer();
  private composerEpoch: number | null = null;
  private altDigits = "";
  private altInterrupted = false;
  private started: string | null = null;
  private reportedFlag = false;
  private current: TypingSnapshot;

  constructor(config: RunConfig, now: number = Date.now()) {
    this.engine = new TypingEngine(config);
    this.current = this.engine.getSnapshot(now);
  }

  get snapshot(): TypingSnapshot {
    return this.current;
  }

  /** The time of the run's first commit, as ISO-8601 UTC text with milliseconds. */
  get startedAt(): string | null {
    return this.started;
  }

  get reported(): boolean {
    return this.reportedFlag;
  }

  /** Marks the run reported; false when it already was, so a run is handed over once. */
  takeReport(): boolean {
    if (this.reportedFlag || this.current.phase !== "completed") return false;
    this.reportedFlag = true;
    return true;
  }

  composerView(): ComposerView {
    if (!this.composer.hasPendingPrefix()) return EMPTY_COMPOSER_VIEW;
    return {
      rephTail: this.composer.getPendingRephTail(),
      half: this.composer.getPendingHalf(),
      shortI: this.composer.hasPendingShortI(),
      compose: this.composer.getPendingCompose(),
    };
  }

  tick(now: number, fx: RunEffects): TypingSnapshot {
    return this.take(this.engine.tick(now), fx);
  }

  pause(now: number): TypingSnapshot {
    this.current = this.engine.pause(now);
    return this.current;
  }

  resume(now: number): TypingSnapshot {
    this.current = this.engine.resume(now);
    return this.current;
  }

  keyDown(k: KeyInput, opts: KeyOptions, fx: RunEffects, now: number): KeyOutcome {
    const cleared = this.followLayout(opts.layoutEpoch);
    const result = this.handleKeyDown(k, opts, fx, now);
    if (cleared && !result.composer) return { ...result, composer: { view: EMPTY_COMPOSER_VIEW } };
    return result;
  }

  keyUp(k: KeyInput, opts: KeyOptions, fx: RunEffects, now: number): KeyOutcome {
    // AltGr stands for Alt on the Hindi layouts, so its release ends a code too.
    if ((k.key !== "Alt" && k.key !== "AltGraph") || this.altDigits === "") return IGNORED;
    const digits = this.altDigits;
    this.altDigits = "";
    if (this.altInterrupted) return IGNORED;
    if (this.isComplete(now, fx)) return IGNORED;
    const text = lookupAltCode(digits);
    if (text === null) return IGNORED;
    this.followLayout(opts.layoutEpoch);
    let commitText: string | null = text;
    let replace = 0;
    if (isTypewriterLayout(opts.layoutId)) {
      const result = this.composer.push(text);
      commitText = result.commitText;
      replace = result.backspaceUnits;
    }
    const outcome = { handled: true, composer: { view: this.composerView() } };
    if (commitText !== null) this.commit(commitText, replace, opts, fx, now);
    return outcome;
  }

  /**
   * The focus left while an Alt code was being typed. If Alt was let go elsewhere, the code never ends here and
   * must not type when Alt is released on return (after Alt+Tab) nor run into the next code, which starts with
   * a fresh Alt press. Digits that come on with Alt still held show that it never was let go.
   */
  interruptAltCode(): void {
    this.altInterrupted = this.altDigits !== "";
  }

  /** Commits text as typed at the cursor, replacing `replace` typed units first. */
  commit(text: string, replace: number, opts: KeyOptions, fx: RunEffects, now: number): void {
    this.started ??= new Date(now).toISOString();
    if (this.isComplete(now, fx)) return;
    const expected = this.engine.targetUnits[this.current.cursor] ?? "";

    if (opts.stopOnError && expected !== "" && !this.matchesFrom(this.current.cursor - replace, text)) {
      // Refused: the typed text stays, and a later in-place upgrade must not reach back past it.
      this.composer.clearLast();
      fx.recordKeyStat(expected, true);
      fx.playSound(true);
      return;
    }

    const errorsBefore = this.current.metrics.uncorrectedErrors;
    const typewriter = isTypewriterLayout(opts.layoutId);
    let next: TypingSnapshot;
    if (typewriter && replace === 0 && text === REPH) {
      next = this.engine.inputRemingtonReph(now);
      // Moved in front of the letter before it, the reph is no longer what was typed last: a following aa sign
      // must not take it for a half form and replace that letter's end.
      if (!this.engine.typedEndsWith(REPH)) this.composer.clearLast();
    } else if (typewriter && replace === 0 && text === RAKAR) next = this.engine.inputRemingtonRakar(now);
    else if (replace > 0) next = this.engine.replaceTailAndInput(replace, text, now);
    else next = this.engine.inputChar(text, now);
    const error = next.metrics.uncorrectedErrors > errorsBefore;
    if (expected !== "") fx.recordKeyStat(expected, error);
    fx.playSound(error);
    this.take(next, fx);
  }

  private handleKeyDown(k: KeyInput, opts: KeyOptions, fx: RunEffects, now: number): KeyOutcome {
    if (k.meta || (k.ctrl && !k.alt)) return IGNORED;
    // After a loss of focus a fresh Alt press starts a new code. Otherwise one goes on: under Sticky Keys the press
    // that unlocks a locked Alt comes just before the release that types the code.
    if ((k.key === "Alt" || k.key === "AltGraph") && !k.repeat && this.altInterrupted) {
      this.altDigits = "";
      this.altInterrupted = false;
    }
    const digit = NUMPAD_DIGIT.exec(k.code);
    if (k.alt && opts.layoutId !== "en_qwerty" && digit) {
      this.altDigits += digit[1];
      this.altInterrupted = false;
      return SWALLOWED;
    }
    if (k.key === "Alt") return IGNORED;
    // Once a run is over nothing is recorded, sounded or counted again.
    if (this.isComplete(now, fx)) return IGNORED;

    switch (k.key) {
      case "Backspace":
        return this.backspace(fx, now);
      case "Tab": {
        // Shift+Tab leads to the toolbar's Restart, where the next Space throws the run away: a pinky slipping
        // to Tab on its way to Shift+Q must not cost a running run. Tab still leaves the box.
        if (!opts.allowTabs) return k.shift && this.current.phase === "running" ? SWALLOWED : IGNORED;
        this.commit(this.expectedAtCursor() === "\t" ? "\t" : " ", 0, opts, fx, now);
        return SWALLOWED;
      }
      case "Enter": {
        const expected = this.expectedAtCursor();
        if (opts.allowParagraphs && expected !== null && LINE_BREAKS.has(expected)) {
          this.commit(expected, 0, opts, fx, now);
          return SWALLOWED;
        }
        break;
      }
      case "Shift":
      case "CapsLock":
        return IGNORED;
    }

    const cursor = this.current.cursor;
    const result = keyToText(
      opts.layoutId,
      k.code,
      k.shift,
      k.key,
      this.composer,
      k.alt,
      this.expectedAtCursor(),
      expectedAhead(this.engine.targetUnits, cursor, LOOKAHEAD_FOR_COMPOSER),
    );
    if (!result.buffered && result.commitText === null) return IGNORED;
    const outcome = { handled: true, composer: { view: this.composerView() } };
    if (result.commitText !== null) {
      this.commit(result.commitText, result.backspaceUnits || this.retypedUnits(result.commitText, opts), opts, fx, now);
    }
    return outcome;
  }

  private backspace(fx: RunEffects, now: number): KeyOutcome {
    if (this.composer.hasPendingPrefix()) {
      // Held keystrokes are dropped; nothing typed is deleted or counted.
      this.composer.clear();
      return { handled: true, composer: { view: EMPTY_COMPOSER_VIEW } };
    }
    this.composer.clearLast();
    this.take(this.engine.backspace(now), fx);
    return SWALLOWED;
  }

  /** The units before the cursor that a one-key conjunct types again (see `conjunctToRetype`), or 0. */
  private retypedUnits(text: string, opts: KeyOptions): number {
    if (!isTypewriterLayout(opts.layoutId) || !CONJUNCTS.includes(text)) return 0;
    const { cursor, characters } = this.current;
    const retyped = conjunctToRetype(this.engine.targetUnits, cursor, (i) => characters[i]?.status === "correct");
    return retyped?.conjunct === text ? retyped.replace : 0;
  }

  private expectedAtCursor(): string | null {
    return this.engine.targetUnits[this.current.cursor] ?? null;
  }

  /**
   * Whether every unit of the text matches the target from `start` on, none running past its end. A commit
   * that replaces typed units (an upgrade in place) is compared from the first unit it replaces, so that a
   * wrong key cannot turn a correct letter into another.
   */
  private matchesFrom(start: number, text: string): boolean {
    const units = splitUnits(text, this.engine.unitMode);
    const targets = this.engine.targetUnits;
    if (start < 0 || start + units.length > targets.length) return false;
    return units.every((unit, i) => unit === targets[start + i]);
  }

  /** True when the run is over, also when its time ran out and the clock has not noticed yet. */
  private isComplete(now: number, fx: RunEffects): boolean {
    if (this.current.phase === "running" && this.engine.hasTimerExpired(now)) this.take(this.engine.tick(now), fx);
    return this.current.phase === "completed";
  }

  /** A change of layout mid-run drops whatever the composer held for the old one. */
  private followLayout(epoch: number): boolean {
    if (this.composerEpoch === epoch) return false;
    const had = this.composerEpoch !== null && this.composer.hasPendingPrefix();
    this.composerEpoch = epoch;
    this.composer.clear();
    this.altDigits = "";
    this.altInterrupted = false;
    return had;
  }

  private take(next: TypingSnapshot, fx: RunEffects): TypingSnapshot {
    const finished = this.current.phase !== "completed" && next.phase === "completed";
    this.current = next;
    if (finished) fx.touchStreak();
    return next;
  }
}
