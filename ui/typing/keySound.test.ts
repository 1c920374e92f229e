import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { KeySound, SUSPEND_AFTER_MS } from "./keySound";

/** An audio context that only keeps its state and counts what was asked of it. */
class FakeContext {
  static made: FakeContext[] = [];
  state: AudioContextState = "running";
  currentTime = 0;
  destination = {};
  started = 0;
  resume = vi.fn(() => {
    this.state = "running";
    return Promise.resolve();
  });
  suspend = vi.fn(() => {
    this.state = "suspended";
    return Promise.resolve();
  });
  close = vi.fn(() => {
    this.state = "closed";
    return Promise.resolve();
  });

  constructor() {
    FakeContext.made.push(this);
  }

  createOscillator() {
    return {
      type: "",
      frequency: { setValueAtTime: () => undefined },
      connect: () => undefined,
      start: () => {
        this.started += 1;
      },
      stop: () => undefined,
    };
  }

  createGain() {
    return { gain: { setValueAtTime: () => undefined, exponentialRampToValueAtTime: () => undefined }, connect: () => undefined };
  }
}

beforeEach(() => {
  FakeContext.made = [];
  vi.useFakeTimers();
  vi.stubGlobal("AudioContext", FakeContext);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe("KeySound", () => {
  it("suspends the audio output once the keys are quiet, and the next key wakes it and still sounds", () => {
    const sound = new KeySound();
    sound.play(false, 1);
    const context = FakeContext.made[0];
    vi.advanceTimersByTime(SUSPEND_AFTER_MS - 100);
    sound.play(true, 1);
    context.currentTime = 2;
    vi.advanceTimersByTime(SUSPEND_AFTER_MS - 100);
    expect(context.suspend).not.toHaveBeenCalled();

    vi.advanceTimersByTime(100);
    expect(context.suspend).toHaveBeenCalledTimes(1);
    expect(context.state).toBe("suspended");

    sound.play(false, 1);
    expect(context.resume).toHaveBeenCalledTimes(1);
    expect(context.started).toBe(3);
    expect(FakeContext.made).toHaveLength(1);
  });

  it("never asks an output whose clock stood still to suspend or close", () => {
    // A sound server that died or hangs: a state change would block the page. The keys go on, silent.
    const sound = new KeySound();
    sound.play(false, 1);
    const dead = FakeContext.made[0];
    vi.advanceTimersByTime(SUSPEND_AFTER_MS);
    sound.play(false, 1);
    sound.close();
    vi.advanceTimersByTime(SUSPEND_AFTER_MS * 2);
    expect(dead.started).toBe(2);
    expect(dead.suspend).not.toHaveBeenCalled();
    expect(dead.close).not.toHaveBeenCalled();
  });

  it("closes a working output when the view closes, and nothing after", () => {
    const sound = new KeySound();
    sound.play(false, 1);
    const context = FakeContext.made[0];
    sound.close();
    context.currentTime = 0.3;
    vi.advanceTimersByTime(SUSPEND_AFTER_MS * 2);
    expect(context.close).toHaveBeenCalledTimes(1);
    expect(context.suspend).not.toHaveBeenCalled();
  });
});
