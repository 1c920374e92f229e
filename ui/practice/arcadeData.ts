// The typing games' fixed data: game choices, durations, word and sentence lists, board sizes.
import { Cloud, Sparkles, Zap, type LucideIcon } from "lucide-react";

export type GameId = "word_dash" | "falling_words" | "cloud_typing" | "snake_typing" | "sentence_sprint";

export interface GameTab {
  id: GameId;
  label: string;
  icon: LucideIcon;
}

export const GAME_TABS: readonly GameTab[] = [
  { id: "word_dash", label: "Speed Word Dash", icon: Zap },
  { id: "falling_words", label: "Falling Words Arcade", icon: Zap },
  { id: "cloud_typing", label: "Cloud Typing", icon: Cloud },
  { id: "snake_typing", label: "Snake Typing", icon: Sparkles },
  { id: "sentence_sprint", label: "Sentence Sprint", icon: Zap },
];

/** Game lengths in seconds, in the order the buttons show them. */
export const GAME_DURATIONS: readonly number[] = [30, 45, 60, 90, 120, 180];
export const DEFAULT_GAME_DURATION = 60;

export const GAME_HIGHSCORES_KEY = "velmoran_game_highscores_v1";

export const SNAKE_GRID_COLS = 16;
export const SNAKE_GRID_ROWS = 10;

/** One falling word or one cloud; positions in percent of the board. */
export interface FloatingWord {
  id: number;
  word: string;
  xPct: number;
  yPct: number;
}

export interface SnakeSegment {
  x: number;
  y: number;
}

export interface SnakeOrb {
  id: number;
  word: string;
  x: number;
  y: number;
  bonus: boolean;
}

/** Game id to that game's best score; a game without a member has the best 0. */
export type GameHighScores = Record<string, number>;

// No word of a list is a prefix of another, so a word is never cleared while the student is typing a longer one.
export const EN_GAME_WORDS: readonly string[] = [
  "accuracy",
  "keyboard",
  "practice",
  "rhythm",
  "speed",
  "focus",
  "digital",
  "service",
  "office",
  "record",
  "citizen",
  "portal",
  "clerk",
  "court",
  "system",
  "memory",
  "typing",
  "master",
  "target",
  "steady",
  "bright",
  "public",
  "letter",
  "report",
  "merit",
  "draft",
  "notice",
  "verify",
];

export const HI_GAME_WORDS: readonly string[] = [
  "भारत",
  "शिक्षा",
  "ज्ञान",
  "विज्ञान",
  "प्रगति",
  "सत्य",
  "कार्यालय",
  "नियम",
  "अभ्यास",
  "कौशल",
  "परीक्षा",
  "प्रमाण",
  "सरकार",
  "विभाग",
  "नागरिक",
  "संविधान",
  "अधिकार",
  "कंप्यूटर",
  "टंकण",
  "लेखन",
  "योजना",
  "सेवा",
];

export const EN_GAME_SENTENCES: readonly string[] = [
  "Consistent daily practice builds effortless typing speed.",
  "Accuracy always comes before raw speed in skill tests.",
  "Keep your eyes on the screen and fingers on the home row.",
  "Transparent digital portals empower every citizen.",
  "Calm focus produces clean error-free office documents.",
];

export const HI_GAME_SENTENCES: readonly string[] = [
  "प्रतिदिन नियमित अभ्यास से टंकण गति और शुद्धता बढ़ती है।",
  "सरकारी कार्यालयों में शुद्ध हिंदी टंकण अत्यंत महत्वपूर्ण है।",
  "कुशल टंकक बनने के लिए धैर्य और एकाग्रता आवश्यक है।",
  "डिजिटल सेवाओं से नागरिकों का कार्य त्वरित और सरल हुआ है।",
  "सही उँगली स्थिति से बिना देखे तेज टंकण किया जा सकता है।",
];
