// The arcade's own texts, shown as they stand.
import type { GameId } from "./arcadeData";

export const ARCADE_TITLE = "Typing Arcade & Speed Games";
export const ACTIVE_LAYOUT_PREFIX = "Active Layout: ";
export const ACTIVE_LAYOUT_SUFFIX = " — supports English & all Hindi layouts";
export const FULL_SCREEN_TOOLTIP = "Toggle Full Screen (F11 / Esc)";
export const PENDING_PREFIX_NOTE = "Pending prefix: ि (type consonant next)";

/** The ready view's instruction; "{seconds}" stands for the duration. */
export const GAME_INSTRUCTIONS: Readonly<Record<GameId, string>> = {
  word_dash: "Type each highlighted word as fast as you can in {seconds}s!",
  falling_words: "Type falling words before they reach the bottom!",
  cloud_typing: "Type the words inside drifting sky clouds before they float away!",
  snake_typing: "Type the word on any food orb to steer your snake, eat it, and grow!",
  sentence_sprint: "Type complete sentences accurately within {seconds}s!",
};

export const GAME_PLACEHOLDERS: Readonly<Record<GameId, string>> = {
  word_dash: "Type the target word...",
  falling_words: "Type the target word...",
  cloud_typing: "Type the target word...",
  snake_typing: "Type the target word...",
  sentence_sprint: "Type the sentence above...",
};
