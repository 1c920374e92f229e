// Word-by-word comparison of a finished run and the drill of its mistyped words. Reads only the
// snapshot's cursor and per-unit records; a unit is never looked inside.
import type { TypingSnapshot } from "./engine";

export interface WordComparison {
  expected: string;
  typed: string;
  isCorrect: boolean;
}

const SINGLE_WHITE_SPACE = /^\s$/u;

export function compareWords(snapshot: Pick<TypingSnapshot, "cursor" | "characters">): WordComparison[] {
  const words: WordComparison[] = [];
  let expected = "";
  let typed = "";
  const flush = () => {
    if (expected !== "" || typed !== "") words.push({ expected, typed, isCorrect: expected === typed });
    expected = "";
    typed = "";
  };
  for (let i = 0; i < snapshot.cursor; i++) {
    const record = snapshot.characters[i];
    if (!record) break;
    if (SINGLE_WHITE_SPACE.test(record.expected)) {
      flush();
      continue;
    }
    expected += record.expected;
    typed += record.typed ?? "";
  }
  flush();
  return words;
}

const DRILL_MIN_WORDS = 12;
const DRILL_MAX_WORDS = 30;

export function buildMistypedWordsDrill(snapshot: Pick<TypingSnapshot, "cursor" | "characters">): string {
  const distinct: string[] = [];
  const seen = new Set<string>();
  for (const word of compareWords(snapshot)) {
    if (word.isCorrect) continue;
    const text = word.expected.trim();
    if (text === "" || seen.has(text)) continue;
    seen.add(text);
    distinct.push(text);
  }
  if (distinct.length === 0) return "";
  const wanted = Math.max(DRILL_MIN_WORDS, distinct.length * 3);
  const list: string[] = [];
  while (list.length < wanted) list.push(...distinct);
  return list.slice(0, DRILL_MAX_WORDS).join(" ");
}
