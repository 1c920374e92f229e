// Turns the key outputs of the typewriter layouts (typed in typewriter order) into Unicode
// Devanagari in logical order, holding keystrokes whose meaning depends on what follows.
import {
  AA_SIGN,
  NUKTA,
  RA,
  RAKAR,
  REPH,
  REPH_TAIL_SIGNS,
  SHORT_I,
  VIRAMA,
  firstCodePoints,
  isConsonant,
  isHalfForm,
} from "./devanagari";

export interface ComposerResult {
  /** Text to enter now, or null when the key output is held. */
  commitText: string | null;
  /** How many of the last entered code points the text replaces; 0 appends. */
  backspaceUnits: number;
}

const COMPOSING_PAIRS: readonly (readonly [held: string, next: string, result: string])[] = [
  ["अ", "ा", "आ"],
  ["आ", "े", "ओ"],
  ["आ", "ै", "औ"],
  ["आ", "ॅ", "ऑ"],
  ["ा", "े", "ो"],
  ["ा", "ै", "ौ"],
  ["ा", "ॅ", "ॉ"],
  ["ए", "े", "ऐ"],
  ["इ", "र्", "ई"],
  ["उ", "ू", "ऊ"],
  ["उ", "फ", "ऊ"],
];

const SPACE = " ";
const LETTER_A = "\u0905";
const LETTER_AA = "\u0906";
const LETTER_I = "\u0907";
const LETTER_U = "\u0909";
const LETTER_UU = "\u090A";
const LETTER_E = "\u090F";
const LETTER_PHA = "\u092B";

// Held vowels and signs, and the expected characters that begin with them.
const COMPOSE_TARGETS: Readonly<Record<string, readonly string[]>> = {
  [LETTER_A]: ["\u0906", "\u0913", "\u0914", "\u0911"],
  [LETTER_AA]: ["\u0913", "\u0914", "\u0911"],
  [AA_SIGN]: ["\u094B", "\u094C", "\u0949"],
  [LETTER_E]: ["\u0910"],
  [LETTER_I]: ["\u0908"],
  [LETTER_U]: ["\u090A"],
};

// After a reph tail that holds the aa sign, these signs complete the o, au and candra-o signs.
const AA_COMPLETIONS: Readonly<Record<string, string>> = {
  "\u0947": "\u094B",
  "\u0948": "\u094C",
  "\u0945": "\u0949",
};

function composePair(held: string, next: string): string | null {
  for (const [h, n, result] of COMPOSING_PAIRS) if (h === held && n === next) return result;
  return null;
}

const HOLD: ComposerResult = { commitText: null, backspaceUnits: 0 };

export class RemingtonComposer {
  private pendingShortI = false;
  private pendingHalf = "";
  private pendingCompose = "";
  private pendingRephTail = "";
  private pendingRephActive = false;
  private lastCommitted = "";

  /** True when the key output must be held because the expected character starts with it. */
  static shouldBufferCompose(keyOutput: string, expected: string | undefined | null): boolean {
    if (!expected) return false;
    return COMPOSE_TARGETS[keyOutput]?.includes(expected) ?? false;
  }

  hasPendingPrefix(): boolean {
    return (
      this.pendingShortI ||
      this.pendingHalf !== "" ||
      this.pendingCompose !== "" ||
      this.pendingRephTail !== "" ||
      this.pendingRephActive
    );
  }

  hasPendingShortI(): boolean {
    return this.pendingShortI;
  }

  getPendingRephTail(): string {
    return this.pendingRephTail;
  }

  getPendingHalf(): string {
    return this.pendingHalf;
  }

  getPendingCompose(): string {
    return this.pendingCompose;
  }

  clear(): void {
    this.pendingShortI = false;
    this.pendingHalf = "";
    this.pendingCompose = "";
    this.pendingRephTail = "";
    this.pendingRephActive = false;
    this.lastCommitted = "";
  }

  clearLast(): void {
    this.lastCommitted = "";
  }

  push(key: string, expected?: string | null, lookahead?: string | null): ComposerResult {
    // The rules read at most four characters ahead; never walk a longer text.
    const la = lookahead ? firstCodePoints(lookahead, 5) : [];
    const e = expected ?? undefined;

    // A reph lies ahead: the syllable under it is typed first and held until the reph key.
    if (
      !this.pendingRephActive &&
      this.pendingRephTail === "" &&
      la.length >= 3 &&
      la[0] === RA &&
      la[1] === VIRAMA &&
      isConsonant(la[2]) &&
      key !== RA &&
      key !== REPH
    ) {
      if (key === SHORT_I && la[3] === SHORT_I) {
        this.pendingRephActive = true;
      } else if (key === la[2]) {
        this.pendingRephTail = key;
        // A half form still held came before this letter: it goes in now, not after the letter and its reph.
        if (this.pendingHalf === "" || this.pendingShortI) return HOLD;
        const half = this.pendingHalf;
        this.pendingHalf = "";
        return this.commit(half);
      } else if (isHalfForm(key)) {
        this.pendingRephActive = true;
      }
    }

    if (this.pendingRephTail !== "") return this.pushOnRephTail(key, la[3]);

    if (this.pendingShortI && isConsonant(this.pendingCompose)) return this.pushOnNuktaBase(key);

    if (this.pendingCompose !== "") {
      const held = this.pendingCompose;
      this.pendingCompose = "";
      const composed = composePair(held, key);
      if (composed !== null) {
        if (RemingtonComposer.shouldBufferCompose(composed, e)) {
          this.pendingCompose = composed;
          return HOLD;
        }
        return this.commit(composed);
      }
      if (key === SHORT_I) {
        this.pendingShortI = true;
        return this.commit(held);
      }
      if (isHalfForm(key) && key !== REPH) {
        this.pendingHalf = key;
        return this.commit(held);
      }
      return this.commit(held + key, key);
    }

    if (key === SHORT_I) {
      if (this.pendingHalf !== "") {
        const half = this.pendingHalf;
        this.pendingHalf = "";
        this.pendingShortI = true;
        return this.commit(half);
      }
      if (this.pendingShortI) {
        this.pendingShortI = false;
        return this.commit(SHORT_I);
      }
      this.pendingShortI = true;
      return HOLD;
    }

    if (isHalfForm(key) && key !== REPH) {
      const previous = this.pendingHalf;
      // A half form that ends the text has nothing to wait for; held, it would keep the run from ending. One
      // held wrongly before it goes along, to be judged with it.
      const rest = la.join("");
      if (la.length > 0 && (rest === previous + key || rest === key)) {
        this.pendingHalf = "";
        return this.commit(previous + key, key);
      }
      this.pendingHalf = key;
      return previous !== "" ? this.commit(previous) : HOLD;
    }

    if (this.pendingHalf !== "") return this.pushOnHalf(key);
    if (this.pendingShortI) return this.pushOnShortI(key, la);

    if (this.lastCommitted.endsWith(VIRAMA) && key === RAKAR) return this.commit(RA);

    const upgraded = composePair(this.lastCommitted, key);
    if (upgraded !== null && (key !== LETTER_PHA || e === LETTER_UU)) {
      this.lastCommitted = upgraded;
      return { commitText: upgraded, backspaceUnits: 1 };
    }

    if (RemingtonComposer.shouldBufferCompose(key, e)) {
      this.pendingCompose = key;
      return HOLD;
    }

    // A half form entered earlier becomes its full letter.
    const lastLength = Array.from(this.lastCommitted).length;
    if (key === AA_SIGN && this.lastCommitted.endsWith(VIRAMA) && lastLength >= 2) {
      const full = this.lastCommitted.slice(0, -VIRAMA.length);
      this.lastCommitted = full;
      return { commitText: full, backspaceUnits: lastLength };
    }

    return this.commit(key);
  }

  private commit(text: string, last: string = text): ComposerResult {
    // Text entered while neither a half form nor a short i is still held ends the syllable that a reph ahead
    // was waiting for (a slip entered it as typed): nothing more waits for that reph.
    if (this.pendingHalf === "" && !this.pendingShortI) this.pendingRephActive = false;
    this.lastCommitted = last;
    return { commitText: text, backspaceUnits: 0 };
  }

  private endRephTail(): void {
    this.pendingRephTail = "";
    this.pendingRephActive = false;
  }

  private pushOnRephTail(key: string, afterConsonant: string | undefined): ComposerResult {
    // A half form is never part of the syllable under a reph: one pressed there by mistake is held with it, so
    // that Backspace can still drop it; any other key types them as they came, the half form joining that key
    // as it would anywhere: the aa sign makes it whole, a rakar follows its letter.
    if (this.pendingHalf !== "") {
      const full = this.pendingHalf.slice(0, -VIRAMA.length);
      const joined = key === AA_SIGN ? full : key === RAKAR ? full + RAKAR : this.pendingHalf + key;
      const text = this.pendingRephTail + joined;
      this.pendingHalf = "";
      this.endRephTail();
      return this.commit(text, key === AA_SIGN || key === RAKAR ? joined : key);
    }
    if (key === REPH) {
      const text = REPH + this.pendingRephTail + this.pendingCompose;
      this.pendingCompose = "";
      this.endRephTail();
      return this.commit(text);
    }
    if (this.pendingCompose !== "") {
      const held = this.pendingCompose;
      this.pendingCompose = "";
      const completion = AA_COMPLETIONS[key];
      if (held === AA_SIGN && completion !== undefined) {
        this.pendingRephTail += completion;
        return HOLD;
      }
      const text = this.pendingRephTail + held + key;
      this.endRephTail();
      return this.commit(text, key);
    }
    if (isHalfForm(key)) {
      this.pendingHalf = key;
      return HOLD;
    }
    if (RemingtonComposer.shouldBufferCompose(key, afterConsonant)) {
      this.pendingCompose = key;
      return HOLD;
    }
    if (REPH_TAIL_SIGNS.has(key)) {
      this.pendingRephTail += key;
      return HOLD;
    }
    const text = this.pendingRephTail + key;
    this.endRephTail();
    return this.commit(text, key);
  }

  private pushOnHalf(key: string): ComposerResult {
    const half = this.pendingHalf;
    this.pendingHalf = "";
    const full = half.slice(0, -VIRAMA.length);
    if (key === AA_SIGN) {
      const text = this.takeShortI() ? full + SHORT_I : full;
      return this.holdUnderRephOrCommit(text);
    }
    if (key === RAKAR) return this.commit(full + RAKAR + (this.takeShortI() ? SHORT_I : ""));
    if (this.takeShortI()) {
      return key === SPACE ? this.commit(half + SHORT_I + SPACE, SPACE) : this.commit(half + key + SHORT_I);
    }
    return this.commit(half + key, key);
  }

  private pushOnShortI(key: string, la: readonly string[]): ComposerResult {
    if (key === SPACE) {
      this.pendingShortI = false;
      return this.commit(SHORT_I + SPACE, SPACE);
    }
    // The consonant takes a rakar: hold it as a half form until the rakar (or a full ra) comes.
    if (la[0] === key && la[1] === VIRAMA && la[2] === RA) {
      this.pendingHalf = key + VIRAMA;
      return HOLD;
    }
    // A nukta letter is its consonant and then the nukta: the short i goes after both, so the consonant
    // waits for the nukta.
    if (la[0] === key && la[1] === NUKTA && la[2] === SHORT_I) {
      this.pendingCompose = key;
      return HOLD;
    }
    this.pendingShortI = false;
    if (this.lastCommitted.endsWith(VIRAMA) && key === RAKAR) return this.commit(RA + SHORT_I);
    return this.holdUnderRephOrCommit(key + SHORT_I);
  }

  private pushOnNuktaBase(key: string): ComposerResult {
    const base = this.pendingCompose;
    this.pendingCompose = "";
    this.pendingShortI = false;
    if (key === NUKTA) return this.holdUnderRephOrCommit(base + NUKTA + SHORT_I);
    if (key === SHORT_I) {
      this.pendingShortI = true;
      return this.commit(base + SHORT_I);
    }
    if (isHalfForm(key) && key !== REPH) {
      this.pendingHalf = key;
      return this.commit(base + SHORT_I);
    }
    return this.commit(base + SHORT_I + key, key);
  }

  private takeShortI(): boolean {
    const had = this.pendingShortI;
    this.pendingShortI = false;
    return had;
  }

  private holdUnderRephOrCommit(text: string): ComposerResult {
    if (this.pendingRephActive) {
      this.pendingRephTail = text;
      this.pendingRephActive = false;
      return HOLD;
    }
    return this.commit(text);
  }
}
