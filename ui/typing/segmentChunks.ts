// The merged runs of the typing box cut at fixed places, so that a keystroke changes only the pieces
// next to the render window. Pieces away from it keep their key and text from one keystroke to the
// next: React leaves their nodes alone and the browser does not lay their text out from scratch.
import type { DisplayUnit, RenderSegment } from "./display";

export const CHUNK_UNITS = 256;

/** The text of every run of CHUNK_UNITS display units; built once per target. */
export function buildChunkTexts(units: readonly DisplayUnit[]): string[] {
  const chunks: string[] = [];
  for (let start = 0; start < units.length; start += CHUNK_UNITS) {
    let text = "";
    const end = Math.min(units.length, start + CHUNK_UNITS);
    for (let i = start; i < end; i++) text += units[i].text;
    chunks.push(text);
  }
  return chunks;
}

// Merged runs are keyed "pre-<first unit>" and "post-<first unit>"; window segments by their unit.
function firstUnit(segment: RenderSegment): number {
  if (typeof segment.key === "number") return segment.key;
  const dash = segment.key.indexOf("-");
  return Number(segment.key.slice(dash + 1));
}

function prefixOf(segment: RenderSegment): string | null {
  if (typeof segment.key !== "string") return null;
  const dash = segment.key.indexOf("-");
  return dash > 0 ? segment.key.slice(0, dash + 1) : null;
}

function joinUnits(units: readonly DisplayUnit[], from: number, to: number): string {
  let text = "";
  for (let i = from; i < to; i++) text += units[i].text;
  return text;
}

/** The segments with every merged run cut at multiples of CHUNK_UNITS display units. */
export function chunkSegments(
  segments: readonly RenderSegment[],
  units: readonly DisplayUnit[],
  chunkTexts: readonly string[],
): RenderSegment[] {
  const out: RenderSegment[] = [];
  segments.forEach((segment, index) => {
    const prefix = prefixOf(segment);
    if (prefix === null) {
      out.push(segment);
      return;
    }
    const start = firstUnit(segment);
    const next = segments[index + 1];
    const end = next === undefined ? units.length : firstUnit(next);
    let from = start;
    while (from < end) {
      const boundary = (Math.floor(from / CHUNK_UNITS) + 1) * CHUNK_UNITS;
      const to = Math.min(end, boundary);
      const whole = from % CHUNK_UNITS === 0 && to - from === CHUNK_UNITS;
      const text = whole ? chunkTexts[from / CHUNK_UNITS] : joinUnits(units, from, to);
      out.push({ key: `${prefix}${from}`, text, status: segment.status, isCursor: false });
      from = to;
    }
  });
  return out;
}
