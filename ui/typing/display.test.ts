import { describe, expect, it } from "vitest";
import { buildDisplayUnits, buildRenderSegments, displayUnitStatus } from "./display";
import { TypingEngine } from "./engine";
import { HI } from "./testing/hindiTexts";

describe("buildDisplayUnits", () => {
  it("covers code points with whole clusters", () => {
    const units = buildDisplayUnits(HI.raam, true);
    expect(units).toEqual([
      { key: 0, text: HI.raa, start: 0, end: 2 },
      { key: 1, text: HI.ma, start: 2, end: 3 },
    ]);
    expect(buildDisplayUnits(HI.raam, false).map((u) => [u.start, u.end])).toEqual([[0, 1], [1, 2]]);
  });

  it.each([
    ["nothing", "", "pending"],
    ["the consonant only", HI.ra, "partial"],
    ["a wrong sign", HI.ri, "incorrect"],
    ["the whole cluster", HI.raa, "correct"],
  ])("a cluster with %s typed is %s", (_name, typed, status) => {
    const engine = new TypingEngine({ targetText: HI.raam, unitMode: "codepoint" });
    const snapshot = typed ? engine.inputChar(typed, 0) : engine.getSnapshot(0);
    const [first] = buildDisplayUnits(HI.raam, true);
    expect(displayUnitStatus(first, snapshot.characters)).toBe(status);
  });

  it("treats positions without an entry as pending", () => {
    expect(displayUnitStatus({ key: 0, text: "x", start: 5, end: 6 }, [])).toBe("pending");
  });
});

describe("buildRenderSegments", () => {
  // 1,000 units: "abcd " repeated, with units 100 to 109 typed wrong.
  const target = "abcd ".repeat(200);
  const units = buildDisplayUnits(target, false);
  function typedTo(cursor: number) {
    const engine = new TypingEngine({ targetText: target });
    const typed = target.slice(0, cursor).split("");
    for (let i = 100; i < 110 && i < cursor; i++) typed[i] = "x";
    return engine.inputChar(typed.join(""), 0);
  }

  it("keeps 600 single units around the cursor and merges the rest", () => {
    const s = typedTo(500);
    const segments = buildRenderSegments(units, s.characters, s.cursor, false);
    const singles = segments.filter((g) => typeof g.key === "number");
    expect(singles.map((g) => g.key)).toEqual(Array.from({ length: 600 }, (_, i) => 280 + i));
    const pre = segments.filter((g) => String(g.key).startsWith("pre-"));
    expect(pre.map((g) => [g.key, g.status, g.text.length])).toEqual([
      ["pre-0", "correct", 100],
      ["pre-100", "incorrect", 10],
      ["pre-110", "correct", 170],
    ]);
    const last = segments[segments.length - 1];
    expect(last).toEqual({ key: "post-880", text: target.slice(880), status: "pending", isCursor: false });
    expect(segments.filter((g) => g.isCursor).map((g) => g.key)).toEqual([500]);
  });

  it("marks the word being typed, or the word just typed when the cursor is on a space", () => {
    const inWord = typedTo(7);
    const current = (cursor: number, s = inWord) =>
      buildRenderSegments(units, s.characters, cursor, false)
        .filter((g) => g.isCurrentWord)
        .map((g) => g.key);
    expect(current(7)).toEqual([5, 6, 7, 8]);
    expect(current(4, typedTo(4))).toEqual([0, 1, 2, 3]);
  });

  it("when completed, collapses all but the last 220 units and shows no cursor", () => {
    const engine = new TypingEngine({ targetText: target });
    const s = engine.inputChar(target, 0);
    const segments = buildRenderSegments(units, s.characters, s.cursor, true);
    expect(segments[0]).toMatchObject({ key: "pre-0", status: "correct", text: target.slice(0, 780) });
    expect(segments).toHaveLength(221);
    expect(segments.some((g) => g.isCursor || g.isCurrentWord)).toBe(false);
  });

  it("draws nothing for an empty target", () => {
    expect(buildRenderSegments([], [], 0, false)).toEqual([]);
  });
});
