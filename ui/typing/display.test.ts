import { describe, expect, it } from "vitest";
import {
  buildDisplayUnits,
  buildRenderSegments,
  cursorUnit,
  displayUnitStatus,
  renderWindow,
  renderWindowStart,
  type DisplayUnit,
  type RenderSegment,
} from "./display";
import { TypingEngine, type CharacterState, type TypingSnapshot } from "./engine";
import { HI, WALK_WORDS } from "./testing/hindiTexts";
import { buildWordIndex, countWords, wordsBegun } from "./sessionFigures";
import { containsWhiteSpace } from "./units";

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

  // A drill of lone vowel signs: a space and the sign after it are one grapheme cluster.
  const AA = "\u093E";
  const II = "\u0940";
  const SHORT_I = "\u093F";
  const ANUSVARA = "\u0902";
  it.each([
    ["signs after spaces", `${HI.ra} ${AA} ${II}`],
    ["a run of them", `${HI.ra}${HI.ra} ${II}${II} ${SHORT_I}${SHORT_I}`],
    ["a sign after a line break and a no-break space", `${HI.ma}\n${AA}\u00A0${ANUSVARA}`],
    ["a sign in brackets after a comma", `(${HI.ra} , ${II})`],
  ])("keeps a space apart from the sign after it where the engine counts code points: %s", (_name, target) => {
    const units = buildDisplayUnits(target, true);
    // Contiguous over every code point, each unit white space alone or no white space at all.
    expect(units.map((u) => u.text).join("")).toBe(target.normalize("NFC"));
    expect(units.at(-1)?.end).toBe(Array.from(target).length);
    units.forEach((u, i) => {
      expect(u.start).toBe(i === 0 ? 0 : units[i - 1].end);
      expect(u.end - u.start).toBe(Array.from(u.text).length);
      expect(containsWhiteSpace(u.text) && u.text.trim() !== "").toBe(false);
    });
    // Every word of the text is begun by the end, as the strip counts them.
    expect(wordsBegun(buildWordIndex(units), units.length + 1)).toBe(countWords(target));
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

  it("keeps single units around the cursor, from a step at least 220 before it to at least 380 after, and merges the rest", () => {
    const s = typedTo(500);
    const segments = buildRenderSegments(units, s.characters, s.cursor, false);
    const singles = segments.filter((g) => typeof g.key === "number");
    expect(singles.map((g) => g.key)).toEqual(Array.from({ length: 728 }, (_, i) => 256 + i));
    const pre = segments.filter((g) => String(g.key).startsWith("pre-"));
    expect(pre.map((g) => [g.key, g.status, g.text.length])).toEqual([
      ["pre-0", "correct", 100],
      ["pre-100", "incorrect", 10],
      ["pre-110", "correct", 146],
    ]);
    const last = segments[segments.length - 1];
    expect(last).toEqual({ key: "post-984", text: target.slice(984), status: "pending", isCursor: false });
    expect(segments.filter((g) => g.isCursor).map((g) => g.key)).toEqual([500]);
  });

  it("changes no segment's text for keys inside one step, only the cursor's and the typed units' marks", () => {
    const texts = (cursor: number) => {
      const s = typedTo(cursor);
      return buildRenderSegments(units, s.characters, s.cursor, false).map((g) => `${g.key}:${g.text}`);
    };
    // 580 - 220 lies in the same step as 500 - 220; 610 - 220 is past the next one.
    expect(texts(580)).toEqual(texts(500));
    expect(texts(610)).not.toEqual(texts(500));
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

  it("when completed, collapses all but the last step-aligned 220 or more units and shows no cursor", () => {
    const engine = new TypingEngine({ targetText: target });
    const s = engine.inputChar(target, 0);
    const segments = buildRenderSegments(units, s.characters, s.cursor, true);
    expect(segments[0]).toMatchObject({ key: "pre-0", status: "correct", text: target.slice(0, 768) });
    expect(segments).toHaveLength(233);
    expect(segments.some((g) => g.isCursor || g.isCurrentWord)).toBe(false);
  });

  it.each([
    ["a window one step behind", 610, 256, 256],
    ["a window one step ahead, after Backspace", 500, 384, 384],
    ["a window that has fallen too far behind", 900, 256, 640],
    ["a window too far ahead", 300, 384, 0],
    ["a window behind whose end passes the target's", 990, 640, 640],
    ["a window whose end the cursor nears", 800, 256, 512],
  ])("keeps %s only while the cursor has half the margins in it", (_name, cursor, shownFrom, from) => {
    expect(renderWindow(cursor, units.length, shownFrom)[0]).toBe(from);
  });

  it("draws nothing for an empty target", () => {
    expect(buildRenderSegments([], [], 0, false)).toEqual([]);
  });
});

// The segments built from scratch: every unit before the window walked and merged on each call.
function segmentsFromScratch(
  units: readonly DisplayUnit[],
  characters: readonly CharacterState[],
  cursor: number,
  completed: boolean,
  shownFrom?: number,
): RenderSegment[] {
  if (units.length === 0) return [];
  let a = units.length;
  if (!completed) a = units.findIndex((u) => u.start <= cursor && cursor < u.end);
  if (a < 0) a = units.length;
  const [from, to] = renderWindow(a, units.length, shownFrom);
  const segments: RenderSegment[] = [];
  let run: RenderSegment | null = null;
  for (let i = 0; i < from; i++) {
    const status = displayUnitStatus(units[i], characters);
    if (run && run.status === status) run.text += units[i].text;
    else segments.push((run = { key: `pre-${units[i].key}`, text: units[i].text, status, isCursor: false }));
  }
  let ws = a;
  while (ws > from && !containsWhiteSpace(units[ws - 1].text)) ws -= 1;
  let we = a;
  while (we < to && !containsWhiteSpace(units[we].text)) we += 1;
  for (let i = from; i < to; i++) {
    const unit = units[i];
    segments.push({
      key: unit.key,
      text: unit.text,
      status: displayUnitStatus(unit, characters),
      isCursor: !completed && i === a,
      isCurrentWord: !completed && !containsWhiteSpace(unit.text) && ws <= i && i < we,
    });
  }
  if (to < units.length) {
    const text = units.slice(to).map((u) => u.text).join("");
    segments.push({ key: `post-${to}`, text, status: "pending", isCursor: false });
  }
  return segments;
}

describe("buildRenderSegments on a long run", () => {
  // A student's run with mistakes, short and long corrections (past the merged runs), in-place
  // upgrades, and a redraw of an older snapshot now and then (React may render a stale one).
  it.each([
    ["English", "the quick brown fox jumps over the lazy dog ".repeat(30).trim(), "grapheme" as const],
    ["Hindi", Array.from({ length: 40 }, () => WALK_WORDS.join(" ")).join(" "), "codepoint" as const],
  ])("%s: the same segments as building from scratch after every keystroke", (_name, target, unitMode) => {
    const units = buildDisplayUnits(target, unitMode === "codepoint");
    const engine = new TypingEngine({ targetText: target, unitMode });
    let seed = 7;
    const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    const history: TypingSnapshot[] = [];
    let s = engine.getSnapshot(0);
    for (let step = 0; s.phase !== "completed"; step++) {
      const roll = random();
      const cursor = s.cursor;
      if (roll < 0.06) s = engine.inputChar("#", step);
      else if (roll < 0.1) s = engine.backspace(step);
      else if (roll < 0.101) for (let i = 0; i < 300; i++) s = engine.backspace(step);
      else if (roll < 0.11 && cursor > 2) s = engine.replaceTailAndInput(2, engine.targetUnits.slice(cursor - 2, cursor + 1).join(""), step);
      else s = engine.inputChar(engine.targetUnits[cursor], step);
      history.push(s);
      const shown = random() < 0.03 ? history[Math.floor(random() * history.length)] : s;
      const completed = shown.phase === "completed";
      // The session may draw the window of a few keystrokes before.
      const earlier = history[Math.max(0, history.length - 1 - Math.floor(random() * 6))];
      const shownFrom = random() < 0.5 ? undefined : renderWindowStart(cursorUnit(units, earlier.cursor));
      const got = buildRenderSegments(units, shown.characters, shown.cursor, completed, shownFrom);
      const want = segmentsFromScratch(units, shown.characters, shown.cursor, completed, shownFrom);
      const same =
        got.length === want.length &&
        got.every((g, i) => {
          const w = want[i];
          return g.key === w.key && g.text === w.text && g.status === w.status && g.isCursor === w.isCursor && g.isCurrentWord === w.isCurrentWord;
        });
      if (!same) expect({ step, got }).toEqual({ step, got: want });
    }
    expect(s.cursor).toBe(engine.targetUnits.length);
  });
});
