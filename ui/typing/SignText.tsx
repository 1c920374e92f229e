// A vowel sign written after a space (" ि", a sign named on its own) is shaped with the space as its base:
// it is drawn on the gap, against the letter before it, and the gap is lost. In an element of its own it
// is drawn alone, after its gap, as a sign shown by itself should be. The text stays as written.
const SIGN_AFTER_SPACE = /(?<=\s)(\p{M}+)/u;

export function SignText({ text }: { text: string }) {
  const parts = text.split(SIGN_AFTER_SPACE);
  if (parts.length === 1) return text;
  // With its group captured, split puts each sign at an odd index.
  return parts.map((part, i) => (i % 2 === 1 ? <span key={i}>{part}</span> : part));
}
