// The typing engine: scores typed units against a target. Pure: no timers, storage or drawing;
// every operation takes the wall-clock time as an optional last argument.
import { computeMetrics, type TypingMetrics } from "./metrics";
import { REPH, RAKAR, REPH_TAIL_SIGNS, SHORT_I, VIRAMA, RA, isConsonant } from "./devanagari";
import { containsWhiteSpace, splitUnits, type UnitMode } from "./units";

export type BackspaceMode = "full" | "current_word" | "disabled";
export type TypingPhase = "idle" | "running" | "completed";
export type CharacterStatus = "pending" | "correct" | "incorrect";

export interface TypingEngineConfig {
  targetText: string;
  allowBackspace?: boolean;
  backspaceMode?: BackspaceMode;
  timeLimitSec?: number | null;
  unitMode?: UnitMode;
}

export interface CharacterState {
  readonly index: number;
  readonly expected: string;
  readonly typed: string | null;
  readonly status: CharacterStatus;
}

export interface TypingSnapshot {
  phase: TypingPhase;
  cursor: number;
  totalTargetChars: number;
  remainingSec: number | null;
  characters: readonly CharacterState[];
  metrics: TypingMetrics;
}

// Signs that the reph walks back over to find the consonant it belongs to.
const REPH_WALK_SIGNS: ReadonlySet<string> = new Set([...REPH_TAIL_SIGNS, "\u0902", "\u0901", "\u0903"]);

export class TypingEngine {
  readonly targetUnits: readonly string[];
  readonly unitMode: UnitMode;
  readonly timeLimitMs: number | null;
  readonly backspaceMode: BackspaceMode;

  private readonly typedBuffer: string[] = [];
  private phase: TypingPhase = "idle";
  private startedAtMs: number | null = null;
  private finishedAtMs: number | null = null;
  private lastTickMs: number | null = null;
  private pausedAtMs: number | null = null;
  private totalPausedMs = 0;
  private totalKeystrokes = 0;
  private correctKeystrokes = 0;
  private correctedErrors = 0;
  private backspaceCount = 0;

  // Per-position states are immutable and shared between snapshots, so a snapshot costs one
  // array copy: pending states are made once per target, typed states once per typed unit.
  private readonly pendingStates: readonly CharacterState[];
  private readonly typedStates: CharacterState[] = [];
  private matchedCount = 0;
  // The last list handed out; never changed once built, so snapshots share it until a unit changes.
  private characters: readonly CharacterState[] | null = null;

  constructor(config: TypingEngineConfig) {
    this.unitMode = config.unitMode ?? "grapheme";
    this.targetUnits = Object.freeze(splitUnits(config.targetText, this.unitMode));
    const limit = config.timeLimitSec;
    this.timeLimitMs = limit != null && limit > 0 ? limit * 1000 : null;
    this.backspaceMode = config.backspaceMode ?? (config.allowBackspace === false ? "disabled" : "full");
    this.pendingStates = this.targetUnits.map((expected, index) =>
      Object.freeze({ index, expected, typed: null, status: "pending" as const }),
    );
  }

  get cursor(): number {
    return this.typedBuffer.length;
  }

  /** The typed units as one text. */
  get typedText(): string {
    return this.typedBuffer.join("");
  }

  /** Whether the typed text ends with `text`; joins only the units that can hold it (each is at least one). */
  typedEndsWith(text: string): boolean {
    return this.typedBuffer.slice(-text.length).join("").endsWith(text);
  }

  inputChar(text: string, now: number = Date.now()): TypingSnapshot {
    if (this.phase === "completed") return this.getSnapshot(now);
    this.startIfIdle(now);
    this.followClockStepBack(now);
    if (this.hasTimerExpired(now)) return this.completeAtTimeUp(now);
    for (const unit of splitUnits(text, this.unitMode)) {
      if (this.typedBuffer.length >= this.targetUnits.length) break;
      const matches = this.push(unit);
      this.totalKeystrokes += 1;
      if (matches) this.correctKeystrokes += 1;
      if (this.typedBuffer.length === this.targetUnits.length) {
        this.completeAt(now);
        return this.getSnapshot(now);
      }
    }
    this.lastTickMs = now;
    return this.getSnapshot(now);
  }

  replaceTailAndInput(count: number, text: string, now: number = Date.now()): TypingSnapshot {
    if (this.phase === "completed") return this.getSnapshot(now);
    this.followClockStepBack(now);
    if (this.hasTimerExpired(now)) return this.completeAtTimeUp(now);
    for (let i = 0; i < count && this.typedBuffer.length > 0; i++) {
      if (this.pop()) this.correctKeystrokes = Math.max(0, this.correctKeystrokes - 1);
    }
    return this.inputChar(text, now);
  }

  inputRemingtonReph(now: number = Date.now()): TypingSnapshot {
    if (this.phase === "completed") return this.getSnapshot(now);
    const p = this.typedBuffer.length;
    if (this.targetUnits[p] === RA && this.targetUnits[p + 1] === VIRAMA) return this.inputChar(REPH, now);
    let start = p;
    while (start > 0 && REPH_WALK_SIGNS.has(this.typedBuffer[start - 1])) start -= 1;
    if (start > 0 && isConsonant(this.typedBuffer[start - 1])) {
      const tail = this.typedBuffer.slice(start - 1);
      return this.replaceTailAndInput(tail.length, REPH + tail.join(""), now);
    }
    return this.inputChar(REPH, now);
  }

  inputRemingtonRakar(now: number = Date.now()): TypingSnapshot {
    if (this.phase === "completed") return this.getSnapshot(now);
    const last = this.typedBuffer[this.typedBuffer.length - 1];
    if (last === SHORT_I) return this.replaceTailAndInput(1, RAKAR + SHORT_I, now);
    if (last === VIRAMA) return this.inputChar(RA, now);
    return this.inputChar(RAKAR, now);
  }

  backspace(now: number = Date.now()): TypingSnapshot {
    if (this.phase !== "running" || this.backspaceMode === "disabled") return this.getSnapshot(now);
    this.followClockStepBack(now);
    if (this.hasTimerExpired(now)) return this.completeAtTimeUp(now);
    const last = this.typedBuffer[this.typedBuffer.length - 1];
    if (last !== undefined) {
      if (this.backspaceMode === "current_word" && containsWhiteSpace(last)) return this.getSnapshot(now);
      if (!this.pop()) this.correctedErrors += 1;
      this.backspaceCount += 1;
    }
    this.lastTickMs = now;
    return this.getSnapshot(now);
  }

  tick(now: number = Date.now()): TypingSnapshot {
    if (this.phase === "running") {
      this.followClockStepBack(now);
      if (this.hasTimerExpired(now)) return this.completeAtTimeUp(now);
      this.lastTickMs = now;
    }
    return this.getSnapshot(now);
  }

  pause(now: number = Date.now()): TypingSnapshot {
    if (this.phase === "running" && this.pausedAtMs === null) {
      this.followClockStepBack(now);
      this.pausedAtMs = now;
      this.lastTickMs = now;
    }
    return this.getSnapshot(now);
  }

  resume(now: number = Date.now()): TypingSnapshot {
    if (this.phase === "running" && this.pausedAtMs !== null) {
      this.followClockStepBack(now);
      this.totalPausedMs += Math.max(0, now - this.pausedAtMs);
      this.pausedAtMs = null;
      this.lastTickMs = now;
    }
    return this.getSnapshot(now);
  }

  isPaused(): boolean {
    return this.pausedAtMs !== null && this.phase === "running";
  }

  hasTimerExpired(now: number = Date.now()): boolean {
    if (this.timeLimitMs === null || this.startedAtMs === null || this.pausedAtMs !== null) return false;
    return now - this.startedAtMs - this.totalPausedMs >= this.timeLimitMs;
  }

  getSnapshot(now: number = Date.now()): TypingSnapshot {
    const elapsedMs = this.computeElapsedMs(now);
    const cursor = this.typedBuffer.length;
    // Not frozen: WebKit takes milliseconds to freeze a list of a long target, on every key; the
    // readonly type keeps callers from writing to it.
    this.characters ??= this.typedStates.concat(this.pendingStates.slice(cursor));
    const characters = this.characters;
    const remainingSec =
      this.timeLimitMs === null ? null : Math.max(0, Math.ceil((this.timeLimitMs - elapsedMs) / 1000));
    return {
      phase: this.phase,
      cursor,
      totalTargetChars: this.targetUnits.length,
      remainingSec,
      characters,
      metrics: computeMetrics({
        elapsedMs,
        typedChars: cursor,
        correctChars: this.matchedCount,
        uncorrectedErrors: cursor - this.matchedCount,
        correctedErrors: this.correctedErrors,
        totalKeystrokes: this.totalKeystrokes,
        correctKeystrokes: this.correctKeystrokes,
        backspaceCount: this.backspaceCount,
      }),
    };
  }

  // A wall clock set back while a run runs (a time sync) moves the run's marks back with it, so the active
  // time goes on from what was already seen: a timed run still ends after its limit of typing, and a
  // finished run never ends before it started.
  private followClockStepBack(now: number): void {
    if (this.phase !== "running" || this.startedAtMs === null || this.lastTickMs === null) return;
    const step = this.lastTickMs - now;
    if (step <= 0) return;
    this.startedAtMs -= step;
    if (this.pausedAtMs !== null) this.pausedAtMs -= step;
    this.lastTickMs = now;
  }

  private startIfIdle(now: number): void {
    if (this.phase !== "idle") return;
    this.phase = "running";
    this.startedAtMs = now;
    this.lastTickMs = now;
  }

  /** Appends a unit at the cursor; true when it matches its target position. */
  private push(unit: string): boolean {
    const index = this.typedBuffer.length;
    const expected = this.targetUnits[index];
    const matches = unit === expected;
    this.typedBuffer.push(unit);
    this.characters = null;
    this.typedStates.push(Object.freeze({ index, expected, typed: unit, status: matches ? "correct" : "incorrect" }));
    if (matches) this.matchedCount += 1;
    return matches;
  }

  /** Removes the last typed unit; true when it matched its target position. */
  private pop(): boolean {
    this.typedBuffer.pop();
    this.characters = null;
    const state = this.typedStates.pop();
    const matched = state?.status === "correct";
    if (matched) this.matchedCount -= 1;
    return matched;
  }

  private completeAt(time: number): void {
    this.phase = "completed";
    this.pausedAtMs = null;
    this.finishedAtMs = time;
    this.lastTickMs = time;
  }

  // The run ends when the active time reached the limit, not when that was noticed.
  private completeAtTimeUp(now: number): TypingSnapshot {
    this.completeAt((this.startedAtMs ?? now) + this.totalPausedMs + (this.timeLimitMs ?? 0));
    return this.getSnapshot(now);
  }

  private computeElapsedMs(now: number): number {
    if (this.startedAtMs === null) return 0;
    let end: number;
    if (this.phase === "completed" && this.finishedAtMs !== null) end = this.finishedAtMs;
    else if (this.pausedAtMs !== null) end = this.pausedAtMs;
    else end = Math.max(now, this.lastTickMs ?? now);
    const elapsed = Math.max(0, end - this.startedAtMs - this.totalPausedMs);
    return this.timeLimitMs === null ? elapsed : Math.min(elapsed, this.timeLimitMs);
  }
}
