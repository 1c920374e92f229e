// Figures of the status strip and the completion line, from the display units built once per target.
import type { BackspaceMode } from "./engine";
import type { DisplayUnit } from "./display";
import { containsWhiteSpace } from "./units";

export function countWords(target: string): number {
  const trimmed = target.trim();
  return trimmed === "" ? 0 : trimmed.split(/\s+/u).length;
}

export interface WordIndex {
  /** Unit starts, ascending. */
  starts: Int32Array;
  /** begun[i]: words begun among the units before unit i (length units + 1). */
  begun: Int32Array;
}

/** Built once per target, so that the words begun at a cursor cost a binary search. */
export function buildWordIndex(units: readonly DisplayUnit[]): WordIndex {
  const starts = new Int32Array(units.length);
  const begun = new Int32Array(units.length + 1);
  let inWord = false;
  let count = 0;
  units.forEach((unit, i) => {
    starts[i] = unit.start;
    // A unit made only of white space ends the current word; any other text begins or continues one.
    const onlySpace = unit.text.trim() === "" && containsWhiteSpace(unit.text);
    if (onlySpace) inWord = false;
    else if (!inWord) {
      inWord = true;
      count += 1;
    }
    begun[i + 1] = count;
  });
  return { starts, begun };
}

export function wordsBegun(index: WordIndex, cursor: number): number {
  if (cursor <= 0) return 0;
  let lo = 0;
  let hi = index.starts.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (index.starts[mid] < cursor) lo = mid + 1;
    else hi = mid;
  }
  return index.begun[lo];
}

export const BACKSPACE_MODE_LABELS: Readonly<Record<BackspaceMode, string>> = {
  full: "Full",
  current_word: "1-Word",
  disabled: "Off",
};

/** The shortest decimal form of a figure: 40, 22.67, 96.5. */
export function shortNumber(value: number): string {
  return String(Number.isFinite(value) ? value : 0);
}
