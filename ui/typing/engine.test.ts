import { describe, expect, it } from "vitest";
import { TypingEngine, type TypingEngineConfig, type TypingSnapshot } from "./engine";
import { computeMetrics, type MetricsInput } from "./metrics";
import { HI } from "./testing/hindiTexts";

/** Typed units, wrong ones in brackets, then the untyped rest after a bar. */
function render(s: TypingSnapshot): string {
  const typed = s.characters
    .filter((c) => c.typed !== null)
    .map((c) => (c.status === "correct" ? c.typed : `[${c.typed}]`))
    .join("");
  const rest = s.characters
    .filter((c) => c.typed === null)
    .map((c) => c.expected)
    .join("");
  return `${typed}|${rest}`;
}

function counts(s: TypingSnapshot) {
  const m = s.metrics;
  return {
    phase: s.phase,
    uncorrected: m.uncorrectedErrors,
    corrected: m.correctedErrors,
    backspaces: m.backspaceCount,
    keystrokeAccuracy: m.keystrokeAccuracy,
  };
}

describe("computeMetrics", () => {
  const base: MetricsInput = {
    elapsedMs: 0,
    typedChars: 0,
    correctChars: 0,
    uncorrectedErrors: 0,
    correctedErrors: 0,
    totalKeystrokes: 0,
    correctKeystrokes: 0,
    backspaceCount: 0,
  };
  it.each([
    {
      name: "250 typed, 10 wrong, one minute",
      input: { elapsedMs: 60000, typedChars: 250, correctChars: 240, uncorrectedErrors: 10 },
      want: { grossCpm: 250, grossWpm: 50, netWpm: 40, netCpm: 200, accuracy: 96, elapsedSec: 60 },
    },
    {
      name: "net CPM from the unrounded net speed",
      input: { elapsedMs: 45000, typedChars: 100, correctChars: 97, uncorrectedErrors: 3 },
      want: { grossCpm: 133.33, grossWpm: 26.67, netWpm: 22.67, netCpm: 113.33 },
    },
    {
      name: "under a second counts as one second",
      input: { elapsedMs: 500, typedChars: 3, correctChars: 3 },
      want: { grossWpm: 36, netWpm: 36, grossCpm: 180, netCpm: 180, elapsedSec: 0, elapsedMs: 500 },
    },
    {
      name: "net speed never negative",
      input: { elapsedMs: 1000, typedChars: 3, correctChars: 2, uncorrectedErrors: 1 },
      want: { netWpm: 0, netCpm: 0, accuracy: 66.67 },
    },
    {
      name: "nothing typed",
      input: { elapsedMs: -50 },
      want: { elapsedMs: 0, grossCpm: 0, accuracy: 100, keystrokeAccuracy: 100 },
    },
    {
      name: "keystroke accuracy",
      input: { elapsedMs: 1000, totalKeystrokes: 3, correctKeystrokes: 2 },
      want: { keystrokeAccuracy: 66.67 },
    },
    // Exact halves that floating point puts just below the half (18.375 as 18.3749…) still round upward.
    {
      name: "halves upward: net speed and net CPM",
      input: { elapsedMs: 96000, typedChars: 152, correctChars: 151, uncorrectedErrors: 1 },
      want: { netWpm: 18.38, netCpm: 91.88 },
    },
    {
      name: "halves upward: gross speed",
      input: { elapsedMs: 51200, typedChars: 152, correctChars: 152 },
      want: { grossWpm: 35.63 },
    },
    {
      name: "halves upward: accuracy and keystroke accuracy",
      input: { elapsedMs: 1000, typedChars: 160, correctChars: 23, totalKeystrokes: 160, correctKeystrokes: 23 },
      want: { accuracy: 14.38, keystrokeAccuracy: 14.38 },
    },
    {
      name: "halves upward: a speed that reaches a pass mark of 35",
      input: { elapsedMs: 800000, typedChars: 2333, correctChars: 2333 },
      want: { netWpm: 35, grossWpm: 35 },
    },
  ])("$name", ({ input, want }) => {
    expect(computeMetrics({ ...base, ...input })).toMatchObject(want);
  });

  it("lists the metrics in their order, without keystroke counts", () => {
    expect(Object.keys(computeMetrics(base))).toEqual([
      "elapsedMs", "elapsedSec", "typedChars", "correctChars", "uncorrectedErrors", "correctedErrors",
      "backspaceCount", "grossCpm", "netCpm", "grossWpm", "netWpm", "accuracy", "keystrokeAccuracy",
    ]);
  });
});

describe("TypingEngine", () => {
  it("starts idle with a full clock and perfect accuracy", () => {
    const s = new TypingEngine({ targetText: "abc", timeLimitSec: 60 }).getSnapshot(5000);
    expect(s).toMatchObject({ phase: "idle", cursor: 0, totalTargetChars: 3, remainingSec: 60 });
    expect(s.metrics).toMatchObject({ elapsedMs: 0, grossWpm: 0, netWpm: 0, accuracy: 100, keystrokeAccuracy: 100 });
    expect(new TypingEngine({ targetText: "abc" }).getSnapshot().remainingSec).toBeNull();
  });

  type Case = {
    name: string;
    config: Partial<TypingEngineConfig>;
    run: (e: TypingEngine) => TypingSnapshot;
    view: string;
    want?: Partial<ReturnType<typeof counts>>;
  };
  const cases: Case[] = [
    {
      name: "a wrong unit is typed in place, never skipped",
      config: { targetText: "abc" },
      run: (e) => (e.inputChar("a", 0), e.inputChar("x", 100)),
      view: "a[x]|c",
      want: { phase: "running", uncorrected: 1, keystrokeAccuracy: 50 },
    },
    {
      name: "a wrong unit backspaced and retyped right",
      config: { targetText: "abc" },
      run: (e) => (e.inputChar("a", 0), e.inputChar("x", 1), e.backspace(2), e.inputChar("b", 3)),
      view: "ab|c",
      want: { uncorrected: 0, corrected: 1, backspaces: 1, keystrokeAccuracy: 66.67 },
    },
    {
      name: "a right unit backspaced",
      config: { targetText: "abc" },
      run: (e) => (e.inputChar("a", 0), e.backspace(1)),
      view: "|abc",
      want: { corrected: 0, backspaces: 1 },
    },
    {
      name: "a backspace on an empty buffer counts nothing",
      config: { targetText: "abc" },
      run: (e) => (e.inputChar("a", 0), e.backspace(1), e.backspace(2)),
      view: "|abc",
      want: { backspaces: 1 },
    },
    {
      name: "current word: the space of a finished word stays",
      config: { targetText: "the cat", backspaceMode: "current_word" },
      run: (e) => (e.inputChar("the ", 0), e.backspace(1)),
      view: "the |cat",
      want: { backspaces: 0 },
    },
    {
      name: "current word: letters go back to the space",
      config: { targetText: "the cat", backspaceMode: "current_word" },
      run: (e) => (e.inputChar("the cx", 0), e.backspace(1), e.backspace(2), e.backspace(3)),
      view: "the |cat",
      want: { backspaces: 2, corrected: 1 },
    },
    {
      name: "disabled: backspaces change and count nothing",
      config: { targetText: "abc", backspaceMode: "disabled" },
      run: (e) => (e.inputChar("x", 0), e.backspace(1)),
      view: "[x]|bc",
      want: { backspaces: 0, corrected: 0 },
    },
    {
      name: "allowBackspace false means disabled, an explicit mode wins",
      config: { targetText: "abc", allowBackspace: false },
      run: (e) => (e.inputChar("a", 0), e.backspace(1)),
      view: "a|bc",
    },
    {
      name: "an explicit mode wins over allowBackspace",
      config: { targetText: "abc", allowBackspace: false, backspaceMode: "full" },
      run: (e) => (e.inputChar("a", 0), e.backspace(1)),
      view: "|abc",
    },
    {
      name: "a longer text at the last free position completes the run and drops the rest",
      config: { targetText: "ab" },
      run: (e) => (e.inputChar("a", 0), e.inputChar("bcd", 2000)),
      view: "ab|",
      want: { phase: "completed", keystrokeAccuracy: 100 },
    },
    {
      name: "nothing changes after completion",
      config: { targetText: "a" },
      run: (e) => (e.inputChar("a", 0), e.inputChar("b", 1), e.backspace(2), e.replaceTailAndInput(1, "x", 3)),
      view: "a|",
      want: { phase: "completed", backspaces: 0 },
    },
    {
      name: "typed text is normalised: e and a combining acute are one unit",
      config: { targetText: "\u00e9t\u00e9" },
      run: (e) => e.inputChar("e\u0301", 0),
      view: "\u00e9|t\u00e9",
      want: { uncorrected: 0, keystrokeAccuracy: 100 },
    },
    {
      name: "code points: a precomposed nukta letter is the consonant and the nukta",
      config: { targetText: "\u0958", unitMode: "codepoint" },
      run: (e) => e.inputChar("\u0915", 0),
      view: "\u0915|\u093C",
    },
    {
      name: "reph moves in front of the last consonant with its signs",
      config: { targetText: HI.dharma, unitMode: "codepoint" },
      run: (e) => (e.inputChar(HI.dhm, 0), e.inputRemingtonReph(1)),
      view: `${HI.dharma}|`,
      want: { phase: "completed", uncorrected: 0, backspaces: 0 },
    },
    {
      name: "reph typed where the target expects it",
      config: { targetText: HI.rma, unitMode: "codepoint" },
      run: (e) => e.inputRemingtonReph(0),
      view: `\u0930\u094D|\u092E`,
    },
    {
      // Only a ra followed by a virama takes the reph in place; a plain ra due at the cursor does not.
      name: "reph moves in front of the letter before it when a ra without virama is due",
      config: { targetText: "\u0915\u0930\u092E", unitMode: "codepoint" },
      run: (e) => (e.inputChar("\u0915", 0), e.inputRemingtonReph(10)),
      view: "[\u0930][\u094D][\u0915]|",
    },
    {
      name: "reph without a consonant before it is appended",
      config: { targetText: "ab", unitMode: "codepoint" },
      run: (e) => e.inputRemingtonReph(0),
      view: "[\u0930][\u094D]|",
    },
    {
      name: "rakar after a short i: the i moves behind the rakar",
      config: { targetText: HI.pri, unitMode: "codepoint" },
      run: (e) => (e.inputChar(HI.pi, 0), e.inputRemingtonRakar(1)),
      view: `${HI.pri}|`,
      want: { phase: "completed", uncorrected: 0 },
    },
    {
      name: "rakar after a half form adds ra",
      config: { targetText: HI.pra, unitMode: "codepoint" },
      run: (e) => (e.inputChar(HI.pHalf, 0), e.inputRemingtonRakar(1)),
      view: `${HI.pra}|`,
    },
    {
      name: "rakar after a full letter appends the rakar",
      config: { targetText: HI.pra, unitMode: "codepoint" },
      run: (e) => (e.inputChar("\u092A", 0), e.inputRemingtonRakar(1)),
      view: `${HI.pra}|`,
    },
  ];
  it.each(cases)("$name", ({ config, run, view, want }) => {
    const s = run(new TypingEngine({ targetText: "", ...config }));
    expect(render(s)).toBe(view);
    if (want) expect(counts(s)).toMatchObject(want);
  });

  it("completes at time-up after a pause, counting active time only", () => {
    const e = new TypingEngine({ targetText: "abcdef", timeLimitSec: 60 });
    e.inputChar("a", 0);
    e.pause(20_000);
    expect(e.isPaused()).toBe(true);
    expect(e.hasTimerExpired(65_000)).toBe(false);
    expect(e.getSnapshot(65_000)).toMatchObject({ remainingSec: 40, metrics: { elapsedMs: 20_000 } });
    e.resume(30_000);
    expect(e.tick(69_500)).toMatchObject({ phase: "running", remainingSec: 1 });
    // Past the limit but not yet noticed: the time shown stops at the limit.
    expect(e.getSnapshot(70_100)).toMatchObject({ remainingSec: 0, metrics: { elapsedMs: 60_000 } });
    // Noticed a quarter second late: the run still ends when active time reached the limit.
    const done = e.tick(70_250);
    expect(done).toMatchObject({ phase: "completed", remainingSec: 0, metrics: { elapsedMs: 60_000, elapsedSec: 60 } });
    expect(e.getSnapshot(500_000)).toEqual(done);
    expect(e.isPaused()).toBe(false);
  });

  it.each([null, 0, -5])("a time limit of %s is no limit", (timeLimitSec) => {
    const e = new TypingEngine({ targetText: "abc", timeLimitSec });
    expect(e.getSnapshot(0).remainingSec).toBeNull();
    e.inputChar("a", 1000);
    expect(e.tick(1e9)).toMatchObject({ phase: "running", cursor: 1, remainingSec: null });
  });

  it.each([
    ["an input", (e: TypingEngine) => e.inputChar("b", 10_500)],
    ["a replacement", (e: TypingEngine) => e.replaceTailAndInput(1, "x", 10_500)],
    ["a backspace", (e: TypingEngine) => e.backspace(10_500)],
    ["a reph", (e: TypingEngine) => e.inputRemingtonReph(10_500)],
  ])("%s that finds the time up is not applied", (_name, act) => {
    const e = new TypingEngine({ targetText: "abc", timeLimitSec: 10 });
    e.inputChar("a", 0);
    const s = act(e);
    expect(render(s)).toBe("a|bc");
    expect(s).toMatchObject({ phase: "completed", metrics: { elapsedMs: 10_000, backspaceCount: 0 } });
  });

  it("a pause freezes the clock and is ignored when not running", () => {
    const e = new TypingEngine({ targetText: "abc", timeLimitSec: 5 });
    e.pause(0);
    expect(e.isPaused()).toBe(false);
    e.inputChar("a", 1000);
    e.pause(2000);
    e.pause(3000);
    expect(e.tick(9000).phase).toBe("running");
    e.resume(10_000);
    expect(e.getSnapshot(12_000).metrics.elapsedMs).toBe(3000);
    expect(e.tick(14_000)).toMatchObject({ phase: "completed", metrics: { elapsedMs: 5000 } });
  });

  it("never lets elapsed time shrink when the clock steps back", () => {
    const e = new TypingEngine({ targetText: "abc" });
    e.inputChar("a", 1000);
    e.tick(6000);
    expect(e.getSnapshot(3000).metrics.elapsedMs).toBe(5000);
  });

  // The wall clock set back by two minutes (a time sync) while the run runs: the active time goes on from
  // what was seen, and stays counted in the time of typing, not in the wall clock's.
  const BACK = 120_000;
  it.each<[string, (e: TypingEngine) => TypingSnapshot, Partial<TypingSnapshot>, number]>([
    [
      "a tick after the step keeps the time seen",
      (e) => (e.tick(30_000), e.tick(30_250 - BACK)),
      { phase: "running", remainingSec: 30 },
      30_000,
    ],
    [
      "a timed run ends after its limit of active time",
      (e) => (e.tick(30_000), e.tick(30_250 - BACK), e.tick(59_000 - BACK), e.tick(60_300 - BACK)),
      { phase: "completed", remainingSec: 0 },
      60_000,
    ],
    [
      "the last unit typed after the step ends a run that took its time",
      (e) => (e.tick(20_000), e.inputChar("bc", 20_100 - BACK)),
      { phase: "completed" },
      20_000,
    ],
    [
      "a step during a pause keeps the paused time out",
      (e) => (e.pause(10_000), e.resume(20_000 - BACK), e.tick(21_000 - BACK)),
      { phase: "running" },
      11_000,
    ],
    [
      "a backspace after the step",
      (e) => (e.tick(5_000), e.backspace(5_500 - BACK)),
      { phase: "running", cursor: 0 },
      5_000,
    ],
  ])("a clock set back mid-run: %s", (_, steps, expected, elapsedMs) => {
    const e = new TypingEngine({ targetText: "abc", timeLimitSec: 60 });
    e.inputChar("a", 0);
    const s = steps(e);
    expect(s).toMatchObject(expected);
    expect(s.metrics.elapsedMs).toBe(elapsedMs);
  });

  it("an empty target: input starts the run, only time-up completes it", () => {
    const open = new TypingEngine({ targetText: "" });
    expect(open.inputChar("a", 0)).toMatchObject({ phase: "running", cursor: 0 });
    expect(open.tick(1e9).phase).toBe("running");
    const limited = new TypingEngine({ targetText: "", timeLimitSec: 2 });
    limited.inputChar("a", 0);
    expect(limited.tick(2000)).toMatchObject({ phase: "completed", metrics: { elapsedMs: 2000 } });
  });

  it("a replacement takes back units without counting a backspace", () => {
    const e = new TypingEngine({ targetText: "abcd" });
    e.inputChar("abx", 0);
    const s = e.replaceTailAndInput(1, "c", 1);
    expect(render(s)).toBe("abc|d");
    expect(s.metrics).toMatchObject({ backspaceCount: 0, correctedErrors: 0, uncorrectedErrors: 0 });
    // Taking back the right "b" and "c" takes back their right keystrokes: 3 of 6 remain right.
    const t = e.replaceTailAndInput(2, "bc", 2);
    expect(t.metrics.keystrokeAccuracy).toBe(50);
  });

  it("snapshots are independent values", () => {
    const e = new TypingEngine({ targetText: "ab" });
    const first = e.inputChar("a", 0);
    e.backspace(1);
    expect(render(first)).toBe("a|b");
    expect(Object.isFrozen(first.characters[0])).toBe(true);
  });
});
