// The rules of the typing games: one arcade's state, its clock and board ticks, and how typed text and
// keys score. No React, no DOM, no storage: the view takes `state` after each call and stores best scores
// itself when a call reports that the game has ended.
import { RemingtonComposer } from "../typing/composer";
import { keyToText } from "../typing/layouts";
import type { LayoutId } from "../typing/layoutIds";
import {
  DEFAULT_GAME_DURATION,
  EN_GAME_SENTENCES,
  EN_GAME_WORDS,
  GAME_DURATIONS,
  HI_GAME_SENTENCES,
  HI_GAME_WORDS,
  SNAKE_GRID_COLS,
  SNAKE_GRID_ROWS,
  type FloatingWord,
  type GameId,
  type SnakeOrb,
  type SnakeSegment,
} from "./arcadeData";

/** A uniform random number in [0, 1). */
export type RandomSource = () => number;

export interface ArcadeState {
  game: GameId;
  duration: number;
  running: boolean;
  over: boolean;
  currentWord: string;
  currentSentence: string;
  /** Falling words or clouds, in the order they entered the board. */
  boardWords: readonly FloatingWord[];
  /** Head first. */
  snake: readonly SnakeSegment[];
  orbs: readonly SnakeOrb[];
  lives: number;
  input: string;
  score: number;
  combo: number;
  timeLeft: number;
  wordsCleared: number;
  /** The composer held the last key instead of committing text. */
  prefixHeld: boolean;
}

/** The parts of a key-down event the games read. */
export interface GameKey {
  key: string;
  code: string;
  shiftKey: boolean;
  altKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
}

export const START_LIVES = 3;
export const BOARD_TICK_MS = 220;
export const CLOCK_TICK_MS = 1000;
const MAX_BOARD_WORDS = 3;
const FALL_MISS_PCT = 92;
const CLOUD_GONE_PCT = 94;
const MAX_SNAKE_TAIL = 22;
const START_SNAKE: readonly SnakeSegment[] = [
  { x: 5, y: 5 },
  { x: 4, y: 5 },
  { x: 3, y: 5 },
];
// Keys a Hindi layout leaves alone besides the modifiers: they type nothing in the games.
const UNHANDLED_HINDI_KEYS = new Set(["Shift", "CapsLock", "Tab", "Enter"]);

export const levelOf = (wordsCleared: number) => Math.floor(wordsCleared / 8) + 1;
export const hasBoard = (game: GameId) => game === "falling_words" || game === "cloud_typing";
export const countWords = (text: string) => text.trim().split(/\s+/).filter(Boolean).length;

function dropLastCodePoints(text: string, count: number): string {
  // slice(0, -0) would drop everything.
  if (count <= 0) return text;
  return Array.from(text).slice(0, -count).join("");
}

export class ArcadeGame {
  state: ArcadeState;
  readonly hindi: boolean;
  private readonly composer = new RemingtonComposer();
  private nextId = 1;

  constructor(
    readonly layoutId: LayoutId,
    private readonly random: RandomSource = Math.random,
  ) {
    this.hindi = layoutId !== "en_qwerty";
    this.state = {
      game: "word_dash",
      duration: DEFAULT_GAME_DURATION,
      running: false,
      over: false,
      currentWord: this.words[0],
      currentSentence: this.sentences[0],
      boardWords: [],
      snake: START_SNAKE,
      orbs: [],
      lives: START_LIVES,
      input: "",
      score: 0,
      combo: 0,
      timeLeft: DEFAULT_GAME_DURATION,
      wordsCleared: 0,
      prefixHeld: false,
    };
  }

  get words(): readonly string[] {
    return this.hindi ? HI_GAME_WORDS : EN_GAME_WORDS;
  }

  get sentences(): readonly string[] {
    return this.hindi ? HI_GAME_SENTENCES : EN_GAME_SENTENCES;
  }

  private update(changes: Partial<ArcadeState>): void {
    this.state = { ...this.state, ...changes };
  }

  pickRandom<T>(list: readonly T[]): T {
    // A source that returns 1 must still pick from the list.
    return list[Math.min(list.length - 1, Math.floor(this.random() * list.length))];
  }

  private takeId(): number {
    return this.nextId++;
  }

  private floatingWord(xPct: number, yPct: number): FloatingWord {
    return { id: this.takeId(), word: this.pickRandom(this.words), xPct, yPct };
  }

  newSnakeOrb(bonus = false): SnakeOrb {
    const id = this.takeId();
    const word = this.pickRandom(this.words);
    const x = Math.floor(this.random() * SNAKE_GRID_COLS);
    const y = Math.floor(this.random() * SNAKE_GRID_ROWS);
    return { id, word, x, y, bonus };
  }

  startGame(): void {
    const { game } = this.state;
    this.composer.clear();
    const currentWord = this.pickRandom(this.words);
    const currentSentence = this.pickRandom(this.sentences);
    let boardWords: FloatingWord[] = [];
    if (game === "falling_words") boardWords = [this.floatingWord(28, 5), this.floatingWord(70, 14)];
    if (game === "cloud_typing") boardWords = [this.floatingWord(12, 22), this.floatingWord(48, 58)];
    const snake = game === "snake_typing" ? START_SNAKE : this.state.snake;
    const orbs = game === "snake_typing" ? [this.newSnakeOrb(false), this.newSnakeOrb(true)] : [];
    this.update({
      prefixHeld: false,
      score: 0,
      combo: 0,
      wordsCleared: 0,
      lives: START_LIVES,
      timeLeft: this.state.duration,
      input: "",
      currentWord,
      currentSentence,
      boardWords,
      snake,
      orbs,
      over: false,
      running: true,
    });
  }

  /** Switches to a game's ready view; a game in play is dropped without an end. */
  selectGame(game: GameId): void {
    this.composer.clear();
    this.update({
      game,
      running: false,
      over: false,
      input: "",
      score: 0,
      combo: 0,
      wordsCleared: 0,
      lives: START_LIVES,
      timeLeft: this.state.duration,
      boardWords: [],
      orbs: [],
      prefixHeld: false,
    });
  }

  setDuration(seconds: number): void {
    if (this.state.running || !GAME_DURATIONS.includes(seconds)) return;
    this.update({ duration: seconds, timeLeft: seconds });
  }

  private end(changes: Partial<ArcadeState>): void {
    this.update({ ...changes, running: false, over: true });
  }

  /** One second of the clock; true when this tick ended the game. */
  clockTick(): boolean {
    if (!this.state.running) return false;
    if (this.state.timeLeft <= 1) {
      this.end({ timeLeft: 0 });
      return true;
    }
    this.update({ timeLeft: this.state.timeLeft - 1 });
    return false;
  }

  /** One step of the falling words or the clouds; true when this tick ended the game. */
  boardTick(): boolean {
    const { running, game } = this.state;
    if (!running) return false;
    if (game === "falling_words") return this.fallTick();
    if (game === "cloud_typing") this.driftTick();
    return false;
  }

  private fallTick(): boolean {
    const { boardWords, wordsCleared, lives } = this.state;
    const step = 1.1 + Math.min(2.4, 0.06 * wordsCleared);
    const moved = boardWords.map((w) => ({ ...w, yPct: w.yPct + step }));
    const kept = moved.filter((w) => w.yPct < FALL_MISS_PCT);
    const missed = moved.length - kept.length;
    if (missed > 0) {
      const left = lives - missed;
      if (left <= 0) {
        this.end({ boardWords: kept, combo: 0, lives: 0 });
        return true;
      }
      this.update({ combo: 0, lives: left });
    }
    if (kept.length < MAX_BOARD_WORDS && this.random() < 0.35) {
      const xPct = 14 + Math.floor(this.random() * 72);
      kept.push(this.floatingWord(xPct, 4));
    }
    this.update({ boardWords: kept });
    return false;
  }

  private driftTick(): void {
    const { boardWords, wordsCleared } = this.state;
    const step = 0.55 + Math.min(2, 0.05 * wordsCleared);
    const moved = boardWords.map((w) => ({ ...w, xPct: w.xPct + step }));
    const kept = moved.filter((w) => w.xPct < CLOUD_GONE_PCT);
    if (kept.length < moved.length) this.update({ combo: 0 });
    if (kept.length < MAX_BOARD_WORDS && this.random() < 0.4) {
      const yPct = 14 + Math.floor(this.random() * 72);
      kept.push(this.floatingWord(6, yPct));
    }
    this.update({ boardWords: kept });
  }

  /** Takes the field's new text and scores it when it matches a target. */
  handleGameInput(text: string): void {
    this.update({ input: text });
    if (!this.state.running) return;
    // The layouts' own keys give some nukta letters as one code point, which the lists (kept in NFC)
    // spell as the letter and the nukta sign.
    const candidate = text.trim().normalize("NFC");
    const s = this.state;
    const c = s.combo + 1;
    let changes: Partial<ArcadeState> | null = null;
    switch (s.game) {
      case "word_dash":
        if (candidate === s.currentWord) {
          changes = { score: s.score + 10 + 2 * c, wordsCleared: s.wordsCleared + 1, currentWord: this.pickRandom(this.words) };
        }
        break;
      case "falling_words":
      case "cloud_typing": {
        const hit = s.boardWords.find((w) => candidate === w.word);
        if (hit) {
          changes = {
            score: s.score + 15 + 3 * c,
            wordsCleared: s.wordsCleared + 1,
            boardWords: s.boardWords.filter((w) => w.id !== hit.id),
          };
        }
        break;
      }
      case "snake_typing": {
        const orb = s.orbs.find((o) => candidate === o.word);
        if (orb) {
          changes = {
            score: s.score + (orb.bonus ? 25 : 15) + 3 * c,
            wordsCleared: s.wordsCleared + 1,
            snake: [{ x: orb.x, y: orb.y }, ...s.snake.slice(0, MAX_SNAKE_TAIL)],
            orbs: [...s.orbs.filter((o) => o.id !== orb.id), this.newSnakeOrb(orb.bonus)],
          };
        }
        break;
      }
      case "sentence_sprint":
        if (candidate === s.currentSentence) {
          changes = {
            score: s.score + 40 + 5 * c,
            wordsCleared: s.wordsCleared + countWords(s.currentSentence),
            currentSentence: this.pickRandom(this.sentences),
          };
        }
        break;
    }
    if (changes === null) return;
    this.composer.clear();
    this.update({ ...changes, combo: c, input: "", prefixHeld: false });
  }

  /** A key-down of the text field; true when the browser's own action must be suppressed. */
  handleGameKeyDown(event: GameKey): boolean {
    if (!this.state.running) return false;
    if (event.metaKey || (event.ctrlKey && !event.altKey) || event.key === "Alt") return false;
    if (event.key === "Backspace") {
      if (this.composer.hasPendingPrefix()) {
        this.composer.clear();
        this.update({ prefixHeld: false });
      } else {
        this.composer.clearLast();
        this.handleGameInput(dropLastCodePoints(this.state.input, 1));
      }
      return true;
    }
    if (!this.hindi || UNHANDLED_HINDI_KEYS.has(event.key)) return false;
    // No expected text: several targets are on screen at once.
    const result = keyToText(this.layoutId, event.code, event.shiftKey, event.key, this.composer, event.altKey);
    if (!result.buffered && result.commitText === null) return false;
    // The note names the short i: a held half form or reph shows none, and a short-i key that wrote out the
    // half form before it (so was not held itself) shows it, as in the sessions.
    this.update({ prefixHeld: this.composer.hasPendingShortI() });
    if (result.commitText !== null) {
      this.handleGameInput(dropLastCodePoints(this.state.input, result.backspaceUnits) + result.commitText);
    }
    return true;
  }
}
