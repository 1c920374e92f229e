// Repeats a passage until it holds enough words for a run of the given length.

const MIN_WORDS = 250;
const WORDS_PER_MINUTE = 180;

export function loopPassage(text: string, seconds: number): string {
  const trimmed = text.trim();
  if (trimmed === "") return "";
  const wanted = Math.max(MIN_WORDS, Math.ceil((seconds / 60) * WORDS_PER_MINUTE));
  const words = trimmed.split(/\s+/).length;
  const copies = Math.max(1, Math.ceil(wanted / words));
  return Array.from({ length: copies }, () => trimmed).join(" ");
}
