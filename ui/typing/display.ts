// What the typing box draws: whole grapheme clusters over the engine's units, with a window of
// single-unit segments around the cursor and everything else merged.
import type { CharacterState } from "./engine";
import { containsWhiteSpace, splitGraphemes } from "./units";

export type DisplayStatus = "pending" | "correct" | "incorrect" | "partial";

export interface DisplayUnit {
  key: number;
  text: string;
  /** First engine unit position covered. */
  start: number;
  /** Position after the last engine unit covered. */
  end: number;
}

export interface RenderSegment {
  key: number | string;
  text: string;
  status: DisplayStatus;
  isCursor: boolean;
  isCurrentWord?: boolean;
}

export const RENDER_WINDOW_BEFORE = 220;
export const RENDER_WINDOW_AFTER = 380;

/** Built once per target. */
export function buildDisplayUnits(targetText: string, codePointMode: boolean): DisplayUnit[] {
  const units: DisplayUnit[] = [];
  let p = 0;
  splitGraphemes(targetText).forEach((text, i) => {
    // Clusters of an NFC text are NFC themselves, so their code points are the engine's units.
    const width = codePointMode ? Array.from(text).length : 1;
    units.push({ key: i, text, start: p, end: p + width });
    p += width;
  });
  return units;
}

export function displayUnitStatus(unit: DisplayUnit, characters: readonly CharacterState[]): DisplayStatus {
  if (unit.end - unit.start === 1) return characters[unit.start]?.status ?? "pending";
  let allCorrect = true;
  let anyTyped = false;
  for (let i = unit.start; i < unit.end; i++) {
    const status = characters[i]?.status ?? "pending";
    if (status === "incorrect") return "incorrect";
    if (status !== "correct") allCorrect = false;
    if (status !== "pending") anyTyped = true;
  }
  if (allCorrect) return "correct";
  return anyTyped ? "partial" : "pending";
}

/** Index of the unit that holds the cursor position, or the number of units past the end. */
function cursorUnit(units: readonly DisplayUnit[], cursor: number): number {
  let lo = 0;
  let hi = units.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (units[mid].end <= cursor) lo = mid + 1;
    else hi = mid;
  }
  return lo < units.length && units[lo].start <= cursor ? lo : units.length;
}

export function buildRenderSegments(
  units: readonly DisplayUnit[],
  characters: readonly CharacterState[],
  cursor: number,
  completed: boolean,
): RenderSegment[] {
  if (units.length === 0) return [];
  const a = completed ? units.length : cursorUnit(units, cursor);
  const from = Math.max(0, a - RENDER_WINDOW_BEFORE);
  const to = Math.min(units.length, a + RENDER_WINDOW_AFTER);
  const segments: RenderSegment[] = [];

  let run: RenderSegment | null = null;
  for (let i = 0; i < from; i++) {
    const status = displayUnitStatus(units[i], characters);
    if (run && run.status === status) {
      run.text += units[i].text;
    } else {
      run = { key: `pre-${units[i].key}`, text: units[i].text, status, isCursor: false };
      segments.push(run);
    }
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
    let text = "";
    for (let i = to; i < units.length; i++) text += units[i].text;
    segments.push({ key: `post-${to}`, text, status: "pending", isCursor: false });
  }
  return segments;
}
