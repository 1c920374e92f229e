import { describe, expect, it } from "vitest";
import { buildDisplayUnits, buildRenderSegments } from "./display";
import { TypingEngine } from "./engine";
import { CHUNK_UNITS, buildChunkTexts, chunkSegments } from "./segmentChunks";

const TARGET = Array.from({ length: 900 }, (_, i) => `word${i % 7}`).join(" ");

function segmentsAt(typed: string) {
  const engine = new TypingEngine({ targetText: TARGET });
  let snapshot = engine.getSnapshot(0);
  for (const ch of typed) snapshot = engine.inputChar(ch, 0);
  const units = buildDisplayUnits(TARGET, false);
  const segments = buildRenderSegments(units, snapshot.characters, snapshot.cursor, snapshot.phase === "completed");
  return { segments, chunked: chunkSegments(segments, units, buildChunkTexts(units)) };
}

/** Each unit's status as the segments draw it. */
const statusPerChar = (segments: readonly { text: string; status: string }[]) =>
  segments.flatMap((s) => Array.from(s.text, () => s.status)).join(",");

describe("chunkSegments", () => {
  it.each([0, 5, 300, 1_000, 3_000, TARGET.length])("draws the same text and states with the cursor at %i", (cursor) => {
    // Every tenth letter wrong, so that the runs before the window change status.
    const typed = Array.from(TARGET.slice(0, cursor), (ch, i) => (i % 10 === 9 && ch !== " " ? "#" : ch)).join("");
    const { segments, chunked } = segmentsAt(typed);
    expect(chunked.map((s) => s.text).join("")).toBe(TARGET);
    expect(statusPerChar(chunked)).toBe(statusPerChar(segments));
    expect(new Set(chunked.map((s) => s.key)).size).toBe(chunked.length);
    expect(chunked.filter((s) => s.isCursor)).toEqual(segments.filter((s) => s.isCursor));
  });

  it("keeps the pieces away from the cursor from one keystroke to the next", () => {
    const before = segmentsAt(TARGET.slice(0, 2_000)).chunked;
    const after = segmentsAt(TARGET.slice(0, 2_001)).chunked;
    const stable = (list: typeof before) =>
      list.filter((s) => typeof s.key === "string" && Number(s.key.split("-")[1]) % CHUNK_UNITS === 0);
    const kept = stable(after).filter((s) => stable(before).some((b) => b.key === s.key && b.text === s.text));
    expect(kept.length).toBeGreaterThan(stable(after).length - 3);
    expect(Math.max(...after.map((s) => s.text.length))).toBeLessThanOrEqual(CHUNK_UNITS);
  });
});
