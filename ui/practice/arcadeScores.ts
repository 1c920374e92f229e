// The games' best scores in web local storage: one whole number per game id, shared by every layout,
// duration and student profile.
import { GAME_HIGHSCORES_KEY, type GameHighScores } from "./arcadeData";

const isScore = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) >= 0;

/** The stored best scores; anything unreadable, or a member that is no whole score, reads as absent. */
export function loadHighScores(): GameHighScores {
  let parsed: unknown;
  try {
    const raw = window.localStorage.getItem(GAME_HIGHSCORES_KEY);
    if (raw === null) return {};
    parsed = JSON.parse(raw);
  } catch {
    return {};
  }
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return {};
  return Object.fromEntries(Object.entries(parsed).filter(([, value]) => isScore(value)));
}

export function bestScore(scores: GameHighScores, gameId: string): number {
  return Object.hasOwn(scores, gameId) ? scores[gameId] : 0;
}

/** Stores `score` when it beats the stored best of the game; gives the map as it now stands. */
export function saveHighScore(gameId: string, score: number): GameHighScores {
  // Read again: another arcade may have stored a best since this one was created.
  const stored = loadHighScores();
  if (!(score > bestScore(stored, gameId))) return stored;
  const next = { ...stored, [gameId]: score };
  try {
    window.localStorage.setItem(GAME_HIGHSCORES_KEY, JSON.stringify(next));
  } catch {
    // Storage full or refused: the new best shows until the arcade is made again.
  }
  return next;
}
