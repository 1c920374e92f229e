// Which key to press next on the Hindi layouts: the layout output to produce next in typewriter
// order, and the key hint that produces it.
import { altCodeFor } from "./altCodes";
import { NUKTA, REPH, RAKAR, REPH_TAIL_SIGNS, SHORT_I, VIRAMA, RA, firstCodePoints, isConsonant } from "./devanagari";
import {
  FINGER_NAMES,
  englishKeyHint,
  keyByCode,
  shiftCodeFor,
  shiftSideName,
  type FingerId,
  type KeyHint,
} from "./keyboard";
import { getLayoutTable, isTypewriterLayout } from "./layouts";
import type { LayoutId } from "./layoutIds";

export interface CompoundHint {
  output: string;
  code: string;
  finger: FingerId;
  needsShift: boolean;
  instruction: string;
}

export const REMINGTON_HALF_FORMS: readonly string[] = [
  "म्", "त्", "ज्", "ल्", "न्", "प्", "व्", "च्", "ख्", "क्ष्", "क्", "थ्", "भ्", "स्", "य्", "श्", "ष्", "ग्", "ब्", "ण्", "ध्", "घ्",
];

export const REMINGTON_COMPOUND_HINTS: readonly CompoundHint[] = [
  { output: "ो", code: "KeyK", finger: "R_MIDDLE", needsShift: false, instruction: "Press 'ा' (K) then 'े' (S) -> ो" },
  { output: "ौ", code: "KeyK", finger: "R_MIDDLE", needsShift: false, instruction: "Press 'ा' (K) then Shift+'ै' (S) -> ौ" },
  { output: "ॉ", code: "KeyK", finger: "R_MIDDLE", needsShift: false, instruction: "Press 'ा' (K) then Shift+'ॅ' (W) -> ॉ" },
  { output: "आ", code: "KeyV", finger: "L_INDEX", needsShift: false, instruction: "Press 'अ' (V) then 'ा' (K) -> आ" },
  { output: "ओ", code: "KeyV", finger: "L_INDEX", needsShift: false, instruction: "Press 'अ' (V) + 'ा' (K) + 'े' (S) -> ओ" },
  { output: "औ", code: "KeyV", finger: "L_INDEX", needsShift: false, instruction: "Press 'अ' (V) + 'ा' (K) + Shift+'ै' (S) -> औ" },
  { output: "ऑ", code: "KeyV", finger: "L_INDEX", needsShift: false, instruction: "Press 'अ' (V) + 'ा' (K) + Shift+'ॅ' (W) -> ऑ" },
  { output: "ऐ", code: "Comma", finger: "R_MIDDLE", needsShift: false, instruction: "Press 'ए' (,) then 'े' (S) -> ऐ" },
  { output: "ई", code: "KeyB", finger: "L_INDEX", needsShift: false, instruction: "Press 'इ' (B) then Shift+'र्' (Z) -> ई" },
  { output: "ऊ", code: "KeyM", finger: "R_INDEX", needsShift: false, instruction: "Press 'उ' (M) then Shift+'फ' (Q) or 'ू' (W) -> ऊ" },
  { output: "थ", code: "KeyF", finger: "L_INDEX", needsShift: true, instruction: "Hold Right Shift + 'थ्' (F) then 'ा' (K) -> थ" },
  { output: "भ", code: "KeyH", finger: "R_INDEX", needsShift: true, instruction: "Hold Left Shift + 'भ्' (H) then 'ा' (K) -> भ" },
  { output: "ष", code: "Quote", finger: "R_PINKY", needsShift: true, instruction: "Hold Left Shift + 'ष्' (') then 'ा' (K) -> ष" },
  { output: "घ", code: "Slash", finger: "R_PINKY", needsShift: true, instruction: "Hold Left Shift + 'घ्' (/) then 'ा' (K) -> घ" },
  { output: "ख", code: "BracketLeft", finger: "R_PINKY", needsShift: false, instruction: "Press 'ख्' ([) then 'ा' (K) -> ख" },
  { output: "क्ष", code: "BracketLeft", finger: "R_PINKY", needsShift: true, instruction: "Hold Left Shift + 'क्ष्' ([) then 'ा' (K) -> क्ष" },
  { output: "श", code: "Quote", finger: "R_PINKY", needsShift: false, instruction: "Press 'श्' (') then 'ा' (K) -> श" },
  { output: "ण", code: "Period", finger: "R_RING", needsShift: false, instruction: "Press 'ण्' (.) then 'ा' (K) -> ण" },
  { output: "ध", code: "Slash", finger: "R_PINKY", needsShift: false, instruction: "Press 'ध्' (/) then 'ा' (K) -> ध" },
];

// Conjuncts that the typewriter layouts type as one unit.
export const CONJUNCTS: readonly string[] = ["क्ष", "ज्ञ", "श्र", "द्ध", "द्व", "द्य", "त्र"];

/**
 * A one-key conjunct whose first letters stand typed, and right, just before the cursor: one Backspace too
 * many inside ज्ञ leaves ज्, and no key types ञ alone. The conjunct's key then types it again in their place;
 * this gives the conjunct and how many typed units it replaces, or null.
 */
export function conjunctToRetype(
  targetUnits: readonly string[],
  cursor: number,
  typedRight: (index: number) => boolean,
): { conjunct: string; replace: number } | null {
  for (const conjunct of CONJUNCTS) {
    const units = Array.from(conjunct);
    for (let replace = 1; replace < units.length && replace <= cursor; replace++) {
      const start = cursor - replace;
      if (targetUnits[start + units.length] === VIRAMA) continue;
      if (!units.every((unit, i) => targetUnits[start + i] === unit)) continue;
      let right = true;
      for (let i = start; i < cursor && right; i++) right = typedRight(i);
      if (right) return { conjunct, replace };
    }
  }
  return null;
}

/** The longest look-ahead that the next-key rules read. */
export const LOOKAHEAD_UNITS = 8;

/**
 * The expected units from the cursor on, joined; reads at most `count` units so that a hint never
 * walks the whole target.
 */
export function expectedAhead(targetUnits: readonly string[], cursor: number, count: number = LOOKAHEAD_UNITS): string {
  let text = "";
  const end = Math.min(targetUnits.length, cursor + count);
  for (let i = Math.max(0, cursor); i < end; i++) text += targetUnits[i];
  return text;
}

// Held compose text, and the output that continues it towards each expected character.
const COMPOSE_NEXT: Readonly<Record<string, Readonly<Record<string, string>>>> = {
  "\u0905": { "\u0906": "\u093E", "\u0913": "\u093E", "\u0914": "\u093E", "\u0911": "\u093E" },
  "\u0906": { "\u0913": "\u0947", "\u0914": "\u0948", "\u0911": "\u0945" },
  "\u093E": { "\u094B": "\u0947", "\u094C": "\u0948", "\u0949": "\u0945" },
  "\u090F": { "\u0910": "\u0947" },
  "\u0907": { "\u0908": REPH },
  "\u0909": { "\u090A": "\u0942" },
};

const KHA = "\u0916";
const KHA_NUKTA = "\u0959";
const KSSA = "\u0915\u094D\u0937";
const KSSA_HALF = KSSA + VIRAMA;

/** How many code points of R a held half form stands for (क्ष's own half for all three), or null where it is
 *  not the text's next letter. */
function heldHalfLength(r: readonly string[], half: string): number | null {
  if (half === KSSA_HALF && r.slice(0, 3).join("") === KSSA) return 3;
  return r[0] === half.slice(0, -VIRAMA.length) ? 1 : null;
}

const startsWithReph = (l: readonly string[]) => l.length >= 3 && l[0] === RA && l[1] === VIRAMA && isConsonant(l[2]);

/** After a held half form whose letter is `letterLength` code points long and matches R: what comes next. */
function afterHalf(r: readonly string[], letterLength: number): string | null {
  if (r[letterLength] !== VIRAMA) return "\u093E";
  const next = r[letterLength + 1] ?? "";
  if (r[letterLength + 2] === VIRAMA && REMINGTON_HALF_FORMS.includes(next + VIRAMA)) return next + VIRAMA;
  return next === "" ? null : next;
}

/** Whether the letter at the start of `l` takes a short i, typed before it. */
function takesShortI(l: readonly string[]): boolean {
  if (CONJUNCTS.includes(l.slice(0, 3).join("")) && l[3] === SHORT_I) return true;
  // A full letter typed with the short i held takes the i at once (ट्टि would come out as टि): before the
  // cluster's last letter, each must have a half form's key; a lone first letter may also wait for a rakar.
  const half = (i: number) => REMINGTON_HALF_FORMS.includes(l[i] + VIRAMA);
  // The short i of a letter, or of a cluster of two or three consonants.
  return (
    isConsonant(l[0]) &&
    (l[1] === SHORT_I ||
      (l[1] === NUKTA && l[2] === SHORT_I) ||
      (l[1] === VIRAMA && isConsonant(l[2]) && l[3] === SHORT_I && (half(0) || l[2] === RA)) ||
      (l[1] === VIRAMA &&
        isConsonant(l[2]) &&
        l[3] === VIRAMA &&
        isConsonant(l[4]) &&
        l[5] === SHORT_I &&
        half(0) &&
        half(2)))
  );
}

export function remingtonNextKeyChar(
  lookahead: string,
  pendingRephTail: string,
  pendingShortI: boolean,
  pendingHalf: string = "",
  pendingCompose: string = "",
): string | null {
  const l = firstCodePoints(lookahead, LOOKAHEAD_UNITS);
  if (l.length === 0) return null;
  const rephAhead = startsWithReph(l);

  // A consonant held for its nukta, with the short i typed before it.
  if (pendingShortI && pendingCompose !== "" && l[0] === pendingCompose && l[1] === NUKTA) return NUKTA;
  // ख has no key of its own: made from its half form, it would take the held short i before its nukta. ख़ has one.
  if (pendingShortI && pendingCompose === "" && pendingHalf === "" && l[0] === KHA && l[1] === NUKTA) return KHA_NUKTA;

  if (pendingCompose !== "") {
    const target = pendingRephTail !== "" && rephAhead ? l[3] : l[0];
    const next = target === undefined ? undefined : COMPOSE_NEXT[pendingCompose]?.[target];
    if (next !== undefined) return next;
  }

  if (pendingHalf !== "") {
    const r = rephAhead ? l.slice(2) : l;
    const length = heldHalfLength(r, pendingHalf);
    // The letter under a reph is made whole first, to be held for the reph key, even where a half form of it
    // begins a cluster (सामर्थ्य): the cluster's next letter would come before the reph.
    if (length !== null && rephAhead) return "\u093E";
    // The rest of the cluster takes its short i first (न्द्रि: न्, then ि, then द्र): the held half goes with it.
    if (length !== null && !pendingShortI && r[length] === VIRAMA && takesShortI(r.slice(length + 1))) return SHORT_I;
    if (length !== null) return afterHalf(r, length);
  }

  if (rephAhead) {
    const consonant = l[2];
    const sign = l[3] ?? "";
    if (pendingRephTail !== "") return pendingRephTail === consonant && REPH_TAIL_SIGNS.has(sign) ? sign : REPH;
    return sign === SHORT_I && !pendingShortI ? SHORT_I : consonant;
  }

  if (!pendingShortI && pendingHalf === "" && takesShortI(l)) return SHORT_I;

  const first3 = l.slice(0, 3).join("");
  if (CONJUNCTS.includes(first3) && l[3] !== VIRAMA) return first3;
  if (pendingHalf === "" && isConsonant(l[0]) && l[1] === VIRAMA && REMINGTON_HALF_FORMS.includes(l[0] + VIRAMA)) {
    return l[0] + VIRAMA;
  }
  if (l.length >= 2 && l[0] === VIRAMA && l[1] === RA) return RAKAR;
  return l[0];
}

export function keyHint(layoutId: LayoutId, output: string | null | undefined): KeyHint | null {
  if (!output) return null;
  if (layoutId === "en_qwerty") return englishKeyHint(output);
  const table = getLayoutTable(layoutId);
  if (table === null) return null;
  const typewriter = isTypewriterLayout(layoutId);

  for (const [code, mapping] of Object.entries(table)) {
    const key = keyByCode(code);
    if (key === undefined) continue;
    const name = FINGER_NAMES[key.finger];
    if (mapping.normal === output) {
      const shown = output === " " ? "Space" : output;
      const suffix = typewriter && output === SHORT_I ? " (type BEFORE consonant)" : "";
      return {
        code,
        expectedChar: output,
        needsShift: false,
        shiftCode: null,
        finger: key.finger,
        instruction: `Press '${shown}' (${key.label}) with ${name}${suffix}`,
      };
    }
    if (mapping.shift === output) {
      const shiftCode = shiftCodeFor(key.finger);
      return {
        code,
        expectedChar: output,
        needsShift: true,
        shiftCode,
        finger: key.finger,
        instruction: `Hold ${shiftSideName(shiftCode)} + Press '${output}' (${key.label}) with ${name}`,
      };
    }
  }

  if (typewriter) {
    const compound = REMINGTON_COMPOUND_HINTS.find((entry) => entry.output === output);
    if (compound) {
      return {
        code: compound.code,
        expectedChar: output,
        needsShift: compound.needsShift,
        shiftCode: compound.needsShift ? shiftCodeFor(compound.finger) : null,
        finger: compound.finger,
        instruction: compound.instruction,
      };
    }
  }

  const numpad = typewriter ? altCodeFor(output) : null;
  for (const [code, mapping] of Object.entries(table)) {
    const key = keyByCode(code);
    if (key === undefined) continue;
    if (mapping.alt === output) {
      return {
        code,
        expectedChar: output,
        needsShift: false,
        shiftCode: null,
        needsAlt: true,
        altShortcut: numpad !== null ? `Alt+${numpad}` : `Alt+${key.label}`,
        finger: key.finger,
        instruction: `Hold ${numpad !== null ? `Alt + ${numpad} (Numpad) or ` : ""}Alt + ${key.label} for '${output}'`,
      };
    }
    if (mapping.altShift === output) {
      return {
        code,
        expectedChar: output,
        needsShift: true,
        shiftCode: shiftCodeFor(key.finger),
        needsAlt: true,
        altShortcut: `Alt+Shift+${key.label}`,
        finger: key.finger,
        instruction: `Hold Alt + Shift + ${key.label} for '${output}'`,
      };
    }
  }

  if (numpad !== null) {
    return {
      code: "AltLeft",
      expectedChar: output,
      needsShift: false,
      shiftCode: null,
      needsAlt: true,
      altShortcut: `Alt+${numpad}`,
      finger: "THUMB",
      instruction: `Hold Alt + ${numpad} (Numpad) for '${output}'`,
    };
  }
  return null;
}

/** What the composer holds, as the next-key rules read it. */
export interface PendingKeys {
  rephTail: string;
  half: string;
  shortI: boolean;
  compose: string;
}

/** Backspace drops every held key, so the hint names each of them (a short i typed first, or the letter held
 *  for a reph, goes too). */
function dropHeldHint(half: string, shortI: boolean, rephTail: string): KeyHint {
  const held = [shortI ? SHORT_I : "", rephTail, half]
    .filter((key) => key !== "")
    .map((key) => `'${key}'`)
    .join(" and ");
  return {
    code: "Backspace",
    expectedChar: "",
    needsShift: false,
    shiftCode: null,
    finger: "R_PINKY",
    instruction: `Press Backspace with ${FINGER_NAMES.R_PINKY} to drop the held ${held}`,
  };
}

/**
 * The key to press next at the cursor. Where the expected letter has no key of its own and nothing is held,
 * a one-key conjunct whose first letters stand typed is named again (see `conjunctToRetype`); a held half form
 * that is not the next letter, or a held short i or sign that the letters ahead do not take, is dropped with
 * Backspace.
 */
export function nextKeyHint(
  layoutId: LayoutId,
  targetUnits: readonly string[],
  cursor: number,
  pending: PendingKeys,
  typedRight: (index: number) => boolean,
): KeyHint | null {
  if (!isTypewriterLayout(layoutId)) return keyHint(layoutId, targetUnits[cursor]);
  const { rephTail, shortI, half, compose } = pending;
  const ahead = expectedAhead(targetUnits, cursor);
  if (compose === "" && (half !== "" || shortI || rephTail !== "")) {
    // A half form, short i or sign pressed by mistake waits with what is held and would join the next letter
    // as a wrong conjunct or sign: Backspace drops it without touching the text.
    const l = firstCodePoints(ahead, LOOKAHEAD_UNITS);
    const rephAhead = startsWithReph(l);
    const letter = rephAhead ? l.slice(2) : l;
    // Every held piece must fit the text. A half form is never part of the letter held for a reph; a short i
    // stands alone in drills of the signs and is typed as it is; the letter under a reph is held with the
    // signs typed after it, which must be the letters that follow the reph.
    const stray =
      (half !== "" && (rephTail !== "" || heldHalfLength(letter, half) === null)) ||
      (shortI && !takesShortI(letter) && letter[0] !== SHORT_I) ||
      (rephTail !== "" && rephAhead && !letter.join("").startsWith(rephTail));
    if (l.length > 0 && stray) return dropHeldHint(half, shortI, rephTail);
  }
  const hint = keyHint(layoutId, remingtonNextKeyChar(ahead, rephTail, shortI, half, compose));
  if (hint !== null || rephTail !== "" || shortI || half !== "" || compose !== "") return hint;
  const retyped = conjunctToRetype(targetUnits, cursor, typedRight);
  return retyped ? keyHint(layoutId, retyped.conjunct) : null;
}
