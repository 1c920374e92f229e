import { afterEach, describe, expect, it, vi } from "vitest";
import { GAME_HIGHSCORES_KEY } from "./arcadeData";
import { loadHighScores, saveHighScore } from "./arcadeScores";

const store = (raw: string) => window.localStorage.setItem(GAME_HIGHSCORES_KEY, raw);
const stored = () => window.localStorage.getItem(GAME_HIGHSCORES_KEY);

afterEach(() => vi.restoreAllMocks());

describe("loadHighScores", () => {
  it.each([
    ["nothing stored", null, {}],
    ["not JSON", "{word_dash: 5", {}],
    ["an array", "[40, 50]", {}],
    ["a number", "40", {}],
    ["null", "null", {}],
    [
      "members of the wrong form",
      '{"word_dash": 40, "snake_typing": -3, "cloud_typing": 2.5, "falling_words": "12", "sentence_sprint": null, "x": 7}',
      { word_dash: 40, x: 7 },
    ],
  ])("%s", (_name, raw, expected) => {
    if (raw !== null) store(raw);
    expect(loadHighScores()).toEqual(expected);
  });

  it("reads an unreadable storage as empty", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(loadHighScores()).toEqual({});
  });
});

describe("saveHighScore", () => {
  it("stores a higher score and keeps the other games' bests", () => {
    store('{"word_dash": 40, "cloud_typing": 90}');
    expect(saveHighScore("word_dash", 41)).toEqual({ word_dash: 41, cloud_typing: 90 });
    expect(JSON.parse(stored()!)).toEqual({ word_dash: 41, cloud_typing: 90 });
  });

  it("never stores 0 and does not rewrite an equal or lower score", () => {
    const write = vi.spyOn(Storage.prototype, "setItem");
    expect(saveHighScore("word_dash", 0)).toEqual({});
    store('{"word_dash": 40}');
    write.mockClear();
    expect(saveHighScore("word_dash", 40)).toEqual({ word_dash: 40 });
    expect(saveHighScore("word_dash", 12)).toEqual({ word_dash: 40 });
    expect(write).not.toHaveBeenCalled();
  });

  it("replaces a best of the wrong form, which counts as 0", () => {
    store('{"word_dash": "900", "snake_typing": 30}');
    expect(saveHighScore("word_dash", 5)).toEqual({ word_dash: 5, snake_typing: 30 });
    store("[1]");
    expect(saveHighScore("snake_typing", 7)).toEqual({ snake_typing: 7 });
  });

  it("compares with what is stored now, not with an earlier read", () => {
    store('{"word_dash": 10}');
    const seen = loadHighScores();
    store('{"word_dash": 80}');
    expect(seen).toEqual({ word_dash: 10 });
    expect(saveHighScore("word_dash", 50)).toEqual({ word_dash: 80 });
  });

  it("gives the new best even when it cannot be written", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    expect(saveHighScore("falling_words", 33)).toEqual({ falling_words: 33 });
  });
});
