import { describe, expect, it } from "vitest";
import { REPH, SHORT_I } from "../typing/devanagari";
import { keyHint } from "../typing/guidance";
import type { LayoutId } from "../typing/layoutIds";
import {
  EN_GAME_SENTENCES,
  EN_GAME_WORDS,
  GAME_TABS,
  HI_GAME_SENTENCES,
  HI_GAME_WORDS,
  type GameId,
} from "./arcadeData";
import { ArcadeGame, countWords, levelOf, type GameKey } from "./arcadeGame";

/** A random source that gives the values in turn, then keeps giving the last one. */
function scripted(...values: number[]): () => number {
  let i = 0;
  return () => values[Math.min(i++, values.length - 1)];
}

/** The random value that picks `item` from `list`. */
const pick = <T,>(list: readonly T[], item: T) => (list.indexOf(item) + 0.5) / list.length;

function started(game: GameId, random = scripted(0), layoutId: LayoutId = "en_qwerty"): ArcadeGame {
  const arcade = new ArcadeGame(layoutId, random);
  arcade.selectGame(game);
  arcade.startGame();
  return arcade;
}

const key = (code: string, extra: Partial<GameKey> = {}): GameKey => ({
  key: "x",
  code,
  shiftKey: false,
  altKey: false,
  ctrlKey: false,
  metaKey: false,
  ...extra,
});

/** Presses the key that types `output` on the layout, as the on-screen hints name it. */
function press(arcade: ArcadeGame, output: string): boolean {
  const hint = keyHint(arcade.layoutId, output);
  if (!hint) throw new Error(`no key types ${output}`);
  return arcade.handleGameKeyDown(key(hint.code, { shiftKey: hint.needsShift }));
}

describe("word and sentence lists", () => {
  it.each([
    ["EN_GAME_WORDS", EN_GAME_WORDS, 28],
    ["HI_GAME_WORDS", HI_GAME_WORDS, 22],
    ["EN_GAME_SENTENCES", EN_GAME_SENTENCES, 5],
    ["HI_GAME_SENTENCES", HI_GAME_SENTENCES, 5],
  ])("%s: NFC, no repeats, no entry a prefix of another", (_name, list, length) => {
    expect(list).toHaveLength(length);
    expect(new Set(list).size).toBe(length);
    for (const a of list) {
      expect(a.normalize("NFC")).toBe(a);
      for (const b of list) if (a !== b) expect(b.startsWith(a)).toBe(false);
    }
  });

  it("counts the sentence words", () => {
    expect(EN_GAME_SENTENCES.map(countWords)).toEqual([7, 9, 12, 6, 7]);
    expect(HI_GAME_SENTENCES.map(countWords)).toEqual([10, 9, 10, 11, 12]);
  });

  it("offers the five games in order", () => {
    expect(GAME_TABS.map((t) => t.id)).toEqual([
      "word_dash",
      "falling_words",
      "cloud_typing",
      "snake_typing",
      "sentence_sprint",
    ]);
  });
});

describe("starting and choosing", () => {
  it("begins on Speed Word Dash with the first word and sentence of the layout's lists", () => {
    const en = new ArcadeGame("en_qwerty");
    expect(en.state).toMatchObject({
      game: "word_dash",
      duration: 60,
      timeLeft: 60,
      running: false,
      over: false,
      currentWord: "accuracy",
      currentSentence: EN_GAME_SENTENCES[0],
      snake: [
        { x: 5, y: 5 },
        { x: 4, y: 5 },
        { x: 3, y: 5 },
      ],
      lives: 3,
    });
    const hi = new ArcadeGame("hi_krutidev_010");
    expect([hi.hindi, hi.state.currentWord, hi.state.currentSentence]).toEqual([
      true,
      HI_GAME_WORDS[0],
      HI_GAME_SENTENCES[0],
    ]);
  });

  it("places the opening words of the board games and the two snake orbs", () => {
    const falling = started("falling_words");
    expect(falling.state.boardWords.map((w) => [w.id, w.xPct, w.yPct])).toEqual([
      [1, 28, 5],
      [2, 70, 14],
    ]);
    const clouds = started("cloud_typing");
    expect(clouds.state.boardWords.map((w) => [w.xPct, w.yPct])).toEqual([
      [12, 22],
      [48, 58],
    ]);
    // Word, column and row each take a fresh random value.
    const snake = started("snake_typing", scripted(0, 0, pick(EN_GAME_WORDS, "clerk"), 0.99, 0.5, 0.1, 0, 0.95));
    expect(snake.state.orbs).toEqual([
      { id: 1, word: "clerk", x: 15, y: 5, bonus: false },
      { id: 2, word: "practice", x: 0, y: 9, bonus: true },
    ]);
  });

  it("ids keep counting across games, never reset while the arcade lives", () => {
    const arcade = started("falling_words");
    arcade.startGame();
    expect(arcade.state.boardWords.map((w) => w.id)).toEqual([3, 4]);
  });

  it("choosing a game, even the same one, drops the game in play to the ready view", () => {
    const arcade = started("word_dash");
    arcade.handleGameInput("accuracy");
    arcade.clockTick();
    arcade.selectGame("word_dash");
    expect(arcade.state).toMatchObject({ running: false, over: false, score: 0, combo: 0, wordsCleared: 0, timeLeft: 60 });
    expect(arcade.clockTick()).toBe(false);
  });

  it("takes a duration only outside play, and only one of the offered ones", () => {
    const arcade = new ArcadeGame("en_qwerty");
    arcade.setDuration(30);
    expect([arcade.state.duration, arcade.state.timeLeft]).toEqual([30, 30]);
    arcade.setDuration(25);
    expect(arcade.state.duration).toBe(30);
    arcade.startGame();
    arcade.setDuration(90);
    expect(arcade.state.duration).toBe(30);
  });
});

describe("matching and scoring", () => {
  it.each([
    ["accuracy", true],
    ["  accuracy", true],
    ["accuracy ", true],
    ["Accuracy", false],
    ["accurac", false],
    ["accuracyy", false],
  ])("Speed Word Dash on %j: hit %s", (typed, hit) => {
    const arcade = started("word_dash");
    arcade.handleGameInput(typed);
    expect(arcade.state.score).toBe(hit ? 12 : 0);
    expect(arcade.state.input).toBe(hit ? "" : typed);
  });

  it.each<[GameId, string, number, number]>([
    ["word_dash", "accuracy", 12, 14],
    ["falling_words", "accuracy", 18, 21],
    ["cloud_typing", "accuracy", 18, 21],
    ["sentence_sprint", EN_GAME_SENTENCES[0], 45, 50],
  ])("%s: the first hit scores %#, the second in a row more", (game, target, first, second) => {
    const arcade = started(game);
    arcade.handleGameInput(target);
    expect([arcade.state.score, arcade.state.combo]).toEqual([first, 1]);
    arcade.handleGameInput(target);
    expect([arcade.state.score, arcade.state.combo]).toEqual([first + second, 2]);
  });

  it("a wrong entry costs nothing and keeps the combo", () => {
    const arcade = started("word_dash");
    arcade.handleGameInput("accuracy");
    arcade.handleGameInput("nonsense");
    arcade.handleGameInput("accuracy");
    expect([arcade.state.score, arcade.state.combo]).toEqual([12 + 14, 2]);
  });

  it("clears the first matching board word by id and brings in no replacement", () => {
    const arcade = started("falling_words");
    arcade.handleGameInput("accuracy");
    expect(arcade.state.boardWords.map((w) => w.id)).toEqual([2]);
    expect(arcade.state.wordsCleared).toBe(1);
  });

  it("Sentence Sprint: spacing and case must match; a hit counts the sentence's words", () => {
    const sentence = EN_GAME_SENTENCES[2];
    const arcade = started("sentence_sprint", scripted(0, pick(EN_GAME_SENTENCES, sentence), 0));
    arcade.handleGameInput(sentence.replace("your eyes", "your  eyes"));
    arcade.handleGameInput(sentence.toLowerCase());
    expect(arcade.state.score).toBe(0);
    arcade.handleGameInput(sentence);
    expect([arcade.state.wordsCleared, levelOf(arcade.state.wordsCleared)]).toEqual([12, 2]);
  });

  it("Sentence Sprint: a nukta letter typed with its own key matches the letter and nukta sign", () => {
    const sentence = HI_GAME_SENTENCES.find((x) => x.includes("\u0922\u093C"));
    if (sentence === undefined) throw new Error("no Hindi sentence with a nukta letter");
    const arcade = started("sentence_sprint", scripted(0, pick(HI_GAME_SENTENCES, sentence), 0), "hi_inscript");
    arcade.handleGameInput(sentence.replace("\u0922\u093C", "\u095D"));
    expect(arcade.state.wordsCleared).toBe(countWords(sentence));
  });

  it.each([
    [0, 1],
    [7, 1],
    [8, 2],
    [15, 2],
    [16, 3],
  ])("%i words cleared is level %i", (words, level) => {
    expect(levelOf(words)).toBe(level);
  });

  it("takes no text once the game is over", () => {
    const arcade = started("word_dash");
    arcade.setDuration(30);
    while (!arcade.clockTick());
    arcade.handleGameInput("accuracy");
    expect(arcade.state.score).toBe(0);
    expect(arcade.handleGameKeyDown(key("Backspace", { key: "Backspace" }))).toBe(false);
  });
});

describe("the clock", () => {
  it("a 30-second game ends with its 30th tick at 0, however often the student scores", () => {
    const arcade = new ArcadeGame("en_qwerty", scripted(0));
    arcade.setDuration(30);
    arcade.startGame();
    for (let t = 1; t < 30; t++) {
      arcade.handleGameInput("accuracy");
      expect(arcade.clockTick()).toBe(false);
    }
    expect(arcade.state.timeLeft).toBe(1);
    expect(arcade.clockTick()).toBe(true);
    expect(arcade.state).toMatchObject({ running: false, over: true, timeLeft: 0, wordsCleared: 29 });
    expect(arcade.clockTick()).toBe(false);
  });
});

describe("Falling Words Arcade", () => {
  it("two words missed in one tick with two lives left end the game at lives 0, time kept", () => {
    // No new words: every chance to bring one in fails.
    const arcade = started("falling_words", scripted(0, 0, 0, 0, 0.99));
    for (let i = 0; i < 3; i++) arcade.clockTick();
    expect(arcade.state.timeLeft).toBe(57);
    // First word at 5, second at 14: 71 ticks take the second to 92.1 (missed), the first to 83.1.
    for (let i = 0; i < 70; i++) expect(arcade.boardTick()).toBe(false);
    expect(arcade.boardTick()).toBe(false);
    expect([arcade.state.lives, arcade.state.boardWords.length]).toEqual([2, 1]);
    // Bring in two words ready to fall out together.
    arcade.state = {
      ...arcade.state,
      boardWords: [
        { id: 90, word: "speed", xPct: 20, yPct: 91 },
        { id: 91, word: "focus", xPct: 50, yPct: 90.95 },
      ],
    };
    expect(arcade.boardTick()).toBe(true);
    expect(arcade.state).toMatchObject({ lives: 0, over: true, running: false, timeLeft: 57, combo: 0 });
    // Ended once: the clock's end at the same moment changes nothing.
    expect(arcade.clockTick()).toBe(false);
    expect(arcade.boardTick()).toBe(false);
  });

  it("a miss resets the combo; words fall faster as words are cleared, up to 3.5 points a tick", () => {
    const arcade = started("falling_words", scripted(0, 0, 0, 0, 0.99));
    arcade.handleGameInput("accuracy");
    expect(arcade.state.combo).toBe(1);
    arcade.boardTick();
    expect(arcade.state.boardWords[0].yPct).toBeCloseTo(14 + 1.1 + 0.06);
    arcade.state = { ...arcade.state, wordsCleared: 50, boardWords: [{ id: 7, word: "x", xPct: 50, yPct: 88.6 }] };
    arcade.boardTick();
    expect(arcade.state).toMatchObject({ combo: 0, lives: 2, boardWords: [] });
    // A word that reaches 92 exactly is missed; one that stops just short of it stays.
    arcade.state = {
      ...arcade.state,
      boardWords: [
        { id: 8, word: "x", xPct: 20, yPct: 88.5 },
        { id: 9, word: "y", xPct: 60, yPct: 88.4 },
      ],
    };
    arcade.boardTick();
    expect(arcade.state.lives).toBe(1);
    expect(arcade.state.boardWords.map((w) => w.id)).toEqual([9]);
  });

  it("brings in a word with chance 0.35 while fewer than three are on the board", () => {
    // Chance, column and word for each new word.
    const arcade = started("falling_words", scripted(0, 0, 0, 0, 0.34, 0.5, pick(EN_GAME_WORDS, "merit"), 0));
    arcade.boardTick();
    expect(arcade.state.boardWords.map((w) => [w.id, w.word, w.xPct, w.yPct])).toEqual([
      [1, "accuracy", 28, 5 + 1.1],
      [2, "accuracy", 70, 14 + 1.1],
      [3, "merit", 14 + 36, 4],
    ]);
    arcade.boardTick();
    expect(arcade.state.boardWords).toHaveLength(3);
  });
});

describe("Cloud Typing", () => {
  it("a cloud that floats away resets the combo and costs no life", () => {
    const arcade = started("cloud_typing", scripted(0, 0, 0, 0, 0.99));
    arcade.handleGameInput("accuracy");
    arcade.state = { ...arcade.state, boardWords: [{ id: 5, word: "speed", xPct: 93.5, yPct: 40 }] };
    expect(arcade.boardTick()).toBe(false);
    expect(arcade.state).toMatchObject({ combo: 0, lives: 3, boardWords: [], running: true });
  });

  it("drifts right faster with words cleared and brings in clouds at the left with chance 0.4", () => {
    const arcade = started("cloud_typing", scripted(0, 0, 0, 0, 0.39, 0.99, pick(EN_GAME_WORDS, "draft")));
    arcade.boardTick();
    expect(arcade.state.boardWords.map((w) => [w.word, w.xPct, w.yPct])).toEqual([
      ["accuracy", 12.55, 22],
      ["accuracy", 48.55, 58],
      ["draft", 6, 85],
    ]);
  });
});

describe("Snake Typing", () => {
  it("grows to 23 segments and keeps that length; one plain and one bonus orb always", () => {
    const arcade = started("snake_typing", scripted(0));
    let score = 0;
    for (let eaten = 1; eaten <= 25; eaten++) {
      const before = arcade.state.orbs;
      arcade.handleGameInput("accuracy");
      // Both orbs carry the same word: the one earlier in the list is eaten.
      const eatenOrb = before[0];
      score += (eatenOrb.bonus ? 25 : 15) + 3 * eaten;
      expect(arcade.state.snake[0]).toEqual({ x: eatenOrb.x, y: eatenOrb.y });
      expect(arcade.state.snake).toHaveLength(Math.min(23, 3 + eaten));
      expect(arcade.state.orbs.map((o) => o.bonus).sort()).toEqual([false, true]);
      expect(arcade.state.orbs[1].bonus).toBe(eatenOrb.bonus);
    }
    expect(arcade.state.score).toBe(score);
  });

  it("the first hit on a bonus orb scores 28, the next on a plain orb 21", () => {
    const words = [pick(EN_GAME_WORDS, "clerk"), 0, 0, pick(EN_GAME_WORDS, "court"), 0, 0];
    const arcade = started("snake_typing", scripted(0, 0, ...words, 0));
    arcade.handleGameInput("court");
    expect(arcade.state.score).toBe(28);
    arcade.handleGameInput("clerk");
    expect(arcade.state.score).toBe(28 + 21);
  });
});

describe("keys", () => {
  const backspace = key("Backspace", { key: "Backspace" });

  it("English: only Backspace is handled, taking the last code point", () => {
    const arcade = started("word_dash");
    arcade.handleGameInput("acc");
    expect(arcade.handleGameKeyDown(key("KeyU", { key: "u" }))).toBe(false);
    expect(arcade.handleGameKeyDown(backspace)).toBe(true);
    expect(arcade.state.input).toBe("ac");
    arcade.handleGameInput("");
    expect(arcade.handleGameKeyDown(backspace)).toBe(true);
    expect(arcade.state.input).toBe("");
  });

  it.each([
    ["Meta", { metaKey: true }, false],
    ["Ctrl", { ctrlKey: true }, false],
    ["the Alt key", { key: "Alt", altKey: true }, false],
    ["Ctrl+Alt (AltGr)", { ctrlKey: true, altKey: true }, true],
  ])("Backspace with %s is left to the browser unless it is AltGr", (_name, extra, handled) => {
    const arcade = started("word_dash");
    arcade.handleGameInput("ab");
    expect(arcade.handleGameKeyDown({ ...backspace, ...extra })).toBe(handled);
  });

  it("Remington GAIL: the short i waits for its consonant; Backspace drops it or one code point", () => {
    const arcade = started("word_dash", scripted(0), "hi_remington_gail");
    expect(press(arcade, "क")).toBe(true);
    expect(press(arcade, SHORT_I)).toBe(true);
    expect([arcade.state.input, arcade.state.prefixHeld]).toEqual(["क", true]);
    // Backspace drops the held key only.
    arcade.handleGameKeyDown(backspace);
    expect([arcade.state.input, arcade.state.prefixHeld]).toEqual(["क", false]);
    press(arcade, SHORT_I);
    press(arcade, "क");
    expect([arcade.state.input, arcade.state.prefixHeld]).toEqual(["ककि", false]);
    arcade.handleGameKeyDown(backspace);
    expect(arcade.state.input).toBe("कक");
    // A held half form is no short i: no note, and Backspace still drops it alone.
    expect(press(arcade, "त्")).toBe(true);
    expect([arcade.state.input, arcade.state.prefixHeld]).toEqual(["कक", false]);
    arcade.handleGameKeyDown(backspace);
    press(arcade, "क");
    expect(arcade.state.input).toBe("ककक");
    // A short i after a half form writes the half form out and is held with the note.
    press(arcade, "त्");
    press(arcade, SHORT_I);
    expect([arcade.state.input, arcade.state.prefixHeld]).toEqual(["कककत्", true]);
    press(arcade, "क");
    expect([arcade.state.input, arcade.state.prefixHeld]).toEqual(["कककत्कि", false]);
  });

  it("Inscript: every mapped key adds its output at once; unmapped and named keys do nothing", () => {
    const arcade = started("word_dash", scripted(0), "hi_inscript");
    for (const output of ["क", SHORT_I, "त"]) {
      expect(press(arcade, output)).toBe(true);
      expect(arcade.state.prefixHeld).toBe(false);
    }
    expect(arcade.state.input).toBe("कित");
    for (const k of [key("F5", { key: "F5" }), key("ShiftLeft", { key: "Shift", shiftKey: true }), key("Enter", { key: "Enter" })]) {
      expect(arcade.handleGameKeyDown(k)).toBe(false);
    }
    expect(arcade.state.input).toBe("कित");
  });

  it("Remington GAIL: the reph is appended where it is typed", () => {
    const target = HI_GAME_WORDS.indexOf("कार्यालय");
    const typeWord = (outputs: string[]) => {
      const arcade = started("word_dash", scripted((target + 0.5) / HI_GAME_WORDS.length), "hi_remington_gail");
      for (const output of outputs) press(arcade, output);
      return arcade;
    };
    const late = typeWord(["क", "ा", "य", REPH]);
    expect([late.state.input, late.state.score]).toEqual(["काय" + REPH, 0]);
    const early = typeWord(["क", "ा", REPH, "य", "ा", "ल", "य"]);
    expect([early.state.input, early.state.score]).toEqual(["", 12]);
  });

  it("takes no key while no game runs", () => {
    const arcade = new ArcadeGame("hi_inscript");
    expect(press(arcade, "क")).toBe(false);
    expect(arcade.state.input).toBe("");
  });
});
