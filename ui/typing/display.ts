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
// The window moves in steps: for most keystrokes the text of every segment stays as it was and only
// the classes of a few single units change, so the box's text need not be laid out again. A step lays
// it all out again, a frame that takes far longer than a keystroke's; so both ends move together, and
// the session may keep a window that lags behind and move it after the keystroke's frames.
export const RENDER_WINDOW_STEP = 128;
const RENDER_WINDOW_SPAN = RENDER_WINDOW_BEFORE + RENDER_WINDOW_STEP + RENDER_WINDOW_AFTER;

/** Where the render window starts for the cursor's unit: on a multiple of RENDER_WINDOW_STEP, at least
 *  RENDER_WINDOW_BEFORE units before it. The window then reaches at least RENDER_WINDOW_AFTER past it. */
export function renderWindowStart(unit: number): number {
  return Math.max(0, Math.floor((unit - RENDER_WINDOW_BEFORE) / RENDER_WINDOW_STEP) * RENDER_WINDOW_STEP);
}

/** The units drawn one by one: the window that starts at `shownFrom` while the cursor's unit still has
 *  half the margins on both sides in it, else the cursor's own window. */
export function renderWindow(unit: number, length: number, shownFrom?: number): [from: number, to: number] {
  let from = renderWindowStart(unit);
  if (shownFrom !== undefined && shownFrom !== from) {
    const to = shownFrom + RENDER_WINDOW_SPAN;
    const before = shownFrom === 0 || unit - shownFrom >= RENDER_WINDOW_BEFORE / 2;
    const after = to >= length || to - unit >= RENDER_WINDOW_AFTER / 2;
    if (before && after) from = shownFrom;
  }
  return [from, Math.min(length, from + RENDER_WINDOW_SPAN)];
}

/** Built once per target. */
export function buildDisplayUnits(targetText: string, codePointMode: boolean): DisplayUnit[] {
  const units: DisplayUnit[] = [];
  let p = 0;
  const push = (text: string, width: number) => {
    units.push({ key: units.length, text, start: p, end: p + width });
    p += width;
  };
  for (const text of splitGraphemes(targetText)) {
    // Clusters of an NFC text are NFC themselves, so their code points are the engine's units.
    const codePoints = codePointMode ? Array.from(text) : [text];
    // A space and the lone vowel sign after it are one cluster (in a drill of signs). Drawn as one, the
    // sign sits on the space against the letter before it, and the space would not end a word. Where the
    // engine counts code points, the space is a unit of its own.
    if (codePoints.length > 1 && containsWhiteSpace(codePoints[0])) {
      push(codePoints[0], 1);
      push(text.slice(codePoints[0].length), codePoints.length - 1);
    } else {
      push(text, codePoints.length);
    }
  }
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
export function cursorUnit(units: readonly DisplayUnit[], cursor: number): number {
  let lo = 0;
  let hi = units.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (units[mid].end <= cursor) lo = mid + 1;
    else hi = mid;
  }
  return lo < units.length && units[lo].start <= cursor ? lo : units.length;
}

// What a target's display units keep between keystrokes: the joined text, so that merged runs are
// slices of it, and the merged runs before the render window as far as the last call built them.
interface RenderCache {
  text: string;
  /** UTF-16 offset of every unit's text in `text`, plus the end. */
  offsets: number[];
  runs: { start: number; end: number; status: DisplayStatus }[];
  /** Units covered by `runs`. */
  built: number;
  /** The state of the last engine position under `runs`, to tell whether they still hold. */
  witness: CharacterState | undefined;
}

const renderCaches = new WeakMap<readonly DisplayUnit[], RenderCache>();

function renderCacheOf(units: readonly DisplayUnit[]): RenderCache {
  let cache = renderCaches.get(units);
  if (!cache) {
    const offsets = [0];
    let text = "";
    for (const unit of units) {
      text += unit.text;
      offsets.push(text.length);
    }
    cache = { text, offsets, runs: [], built: 0, witness: undefined };
    renderCaches.set(units, cache);
  }
  return cache;
}

// The engine hands out typed states that are never reused: a fresh one per typed unit, and a
// position before the cursor changes only after every later one was taken back. So while the
// typed state of the last covered position is the same object, every covered position is unchanged.
function runsStillHold(cache: RenderCache, units: readonly DisplayUnit[], characters: readonly CharacterState[]) {
  if (cache.built === 0) return true;
  const state = characters[units[cache.built - 1].end - 1];
  return state !== undefined && state === cache.witness && state.status !== "pending";
}

/** Brings the merged runs to cover exactly the units before `from`: work in the distance moved. */
function coverRuns(cache: RenderCache, units: readonly DisplayUnit[], characters: readonly CharacterState[], from: number) {
  if (!runsStillHold(cache, units, characters)) {
    cache.runs = [];
    cache.built = 0;
  }
  const { runs } = cache;
  if (from < cache.built) {
    while (runs.length > 0 && runs[runs.length - 1].start >= from) runs.pop();
    if (runs.length > 0) runs[runs.length - 1].end = Math.min(runs[runs.length - 1].end, from);
  } else {
    for (let i = cache.built; i < from; i++) {
      const status = displayUnitStatus(units[i], characters);
      const last = runs[runs.length - 1];
      if (last && last.status === status) last.end = i + 1;
      else runs.push({ start: i, end: i + 1, status });
    }
  }
  cache.built = from;
  cache.witness = from > 0 ? characters[units[from - 1].end - 1] : undefined;
}

// Work per call depends on the render window and the number of merged runs, not on the cursor's
// position: the runs before the window are kept per target and moved along with it.
export function buildRenderSegments(
  units: readonly DisplayUnit[],
  characters: readonly CharacterState[],
  cursor: number,
  completed: boolean,
  shownFrom?: number,
): RenderSegment[] {
  if (units.length === 0) return [];
  const a = completed ? units.length : cursorUnit(units, cursor);
  const [from, to] = renderWindow(a, units.length, shownFrom);
  const cache = renderCacheOf(units);
  coverRuns(cache, units, characters, from);
  const { text, offsets } = cache;

  const segments: RenderSegment[] = cache.runs.map((run) => ({
    key: `pre-${units[run.start].key}`,
    text: text.slice(offsets[run.start], offsets[run.end]),
    status: run.status,
    isCursor: false,
  }));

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
    segments.push({ key: `post-${to}`, text: text.slice(offsets[to]), status: "pending", isCursor: false });
  }
  return segments;
}
