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

  it.each(["", "   \n\t "])("gives the empty text for %j", (text) => {
    expect(loopPassage(text, 60)).toBe("");
  });
});
