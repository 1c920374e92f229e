// Repeats a passage until it holds enough words for a run of the given length.

const MIN_WORDS = 250;
const WORDS_PER_MINUTE = 180;
// A text whose words run longer than this on average (one pasted without spaces) would otherwise be
// repeated once per wanted word, millions of characters that freeze the view. Capped here it still
// holds well over twice what a 180-word-a-minute typist types (a word counts five characters).
const MAX_CHARS_PER_WANTED_WORD = 12;

export function loopPassage(text: string, seconds: number): string {
  const trimmed = text.trim();
  if (trimmed === "") return "";
  const wanted = Math.max(MIN_WORDS, Math.ceil((seconds / 60) * WORDS_PER_MINUTE));
  const words = trimmed.split(/\s+/).length;
  const byWords = Math.ceil(wanted / words);
  const byChars = Math.ceil((wanted * MAX_CHARS_PER_WANTED_WORD) / trimmed.length);
  const copies = Math.max(1, Math.min(byWords, byChars));
  return Array.from({ length: copies }, () => trimmed).join(" ");
}
