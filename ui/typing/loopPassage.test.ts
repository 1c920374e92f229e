import { describe, expect, it } from "vitest";
import { loopPassage } from "./loopPassage";

const words = (n: number) => Array.from({ length: n }, (_, i) => `w${i}`).join(" ");
const count = (text: string) => (text === "" ? 0 : text.split(/\s+/).length);

describe("loopPassage", () => {
  it.each([
    [50, 60, 250],
    [50, 600, 1800],
    [50, 100, 300],
    [50, 180, 550],
    [50, 0, 250],
    [400, 60, 400],
  ])("%i words for %i seconds give %i words", (n, seconds, total) => {
    expect(count(loopPassage(words(n), seconds))).toBe(total);
  });

  it("repeats the trimmed text joined by single spaces, keeping inner white space", () => {
    const text = "\n\n one  two\nthree \n";
    const looped = loopPassage(text, 60);
    expect(looped.startsWith("one  two\nthree one  two\nthree")).toBe(true);
    expect(looped.endsWith("three")).toBe(true);
    expect(looped.split(" one  two\nthree").length).toBe(Math.ceil(250 / 3));
  });

  // Text pasted without its spaces is one "word": looping it per word gave millions of characters.
  it.each([
    ["a 600-character word for a 15-minute run", "x".repeat(600), 900, 54],
    ["a 3,000-character word for 3 minutes", "y".repeat(3000), 180, 3],
    ["a word longer than the whole bound", "z".repeat(40000), 900, 1],
  ])("%s is repeated only to a bound of characters", (_name, text, seconds, copies) => {
    expect(loopPassage(text, seconds)).toBe(Array.from({ length: copies }, () => text).join(" "));
  });

  it.each(["", "   \n\t "])("gives the empty text for %j", (text) => {
    expect(loopPassage(text, 60)).toBe("");
  });
});
