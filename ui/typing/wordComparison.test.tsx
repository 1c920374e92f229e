import { act, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TypingEngine, type TypingSnapshot } from "./engine";
import { HI } from "./testing/hindiTexts";
import { WordComparisonCard } from "./WordComparisonCard";
import { buildMistypedWordsDrill, compareWords } from "./wordComparison";

/** The snapshot after typing `typed` (unit by unit) against `target`. */
function after(target: string, typed: string, hindi = false): TypingSnapshot {
  const engine = new TypingEngine({ targetText: target, unitMode: hindi ? "codepoint" : "grapheme" });
  let snapshot = engine.getSnapshot(0);
  for (const unit of hindi ? Array.from(typed) : typed) snapshot = engine.inputChar(unit, 0);
  return snapshot;
}

const brief = (s: TypingSnapshot) => compareWords(s).map((w) => (w.isCorrect ? w.expected : `${w.expected}/${w.typed}`));

describe("compareWords", () => {
  it.each([
    ["nothing typed", "abc def", "", []],
    ["last letter of the first word wrong", "abc def", "abx def", ["abc/abx", "def"]],
    ["the word under the cursor, begun right", "abcde fg", "abc", ["abc"]],
    ["a letter typed at a space belongs to no word", "ab cd", "abxcd", ["ab", "cd"]],
    ["a space typed inside a word makes it wrong", "abc de", "a c de", ["abc/a c", "de"]],
    ["runs of white space give no empty words", "ab  \tcd", "ab  \tcd", ["ab", "cd"]],
    ["punctuation belongs to its word; case counts", "End. go", "end. go", ["End./end.", "go"]],
  ])("%s", (_name, target, typed, want) => {
    expect(brief(after(target, typed))).toEqual(want);
  });

  it("compares Hindi per code point", () => {
    const snapshot = after(`${HI.raam} ${HI.ki}`, `${HI.raa}${HI.ra} ${HI.ki}`, true);
    expect(compareWords(snapshot).map((w) => w.isCorrect)).toEqual([false, true]);
  });
});

describe("buildMistypedWordsDrill", () => {
  const words = (n: number) => Array.from({ length: n }, (_, i) => `w${String.fromCharCode(97 + (i % 26))}${i}`);
  const wrongAll = (list: string[]) => after(list.join(" "), list.map((w) => `${w.slice(0, -1)}#`).join(" "));

  it.each([
    [1, 12],
    [2, 12],
    [3, 12],
    [4, 12],
    [5, 15],
    [10, 30],
    [11, 30],
    [40, 30],
  ])("%i distinct wrong words give %i drill words", (n, length) => {
    const list = words(n);
    const drill = buildMistypedWordsDrill(wrongAll(list)).split(" ");
    expect(drill).toHaveLength(length);
    expect(drill.slice(0, Math.min(n, 30))).toEqual(list.slice(0, 30));
  });

  it("is empty when every word is right, and drills a word wrong in one place only once per pass", () => {
    expect(buildMistypedWordsDrill(after("ab cd", "ab cd"))).toBe("");
    expect(buildMistypedWordsDrill(after("ab cd ab ab", "ab cd ax xb"))).toBe(Array(12).fill("ab").join(" "));
  });
});

describe("WordComparisonCard", () => {
  afterEach(() => {
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  it("renders nothing for an empty comparison", () => {
    const { container } = render(<WordComparisonCard snapshot={after("abc", "")} />);
    expect(container.innerHTML).toBe("");
  });

  it("shows the counts and a struck-through chip for each wrong word", () => {
    render(<WordComparisonCard snapshot={after("abc def ghi", "abx def gh")} />);
    expect(screen.getByText("Correct: 2")).toBeTruthy();
    expect(screen.getByText("Mistakes: 1").className).toContain("bg-amber-50");
    const wrong = screen.getByTitle("Expected: abc | Typed: abx");
    expect(wrong.firstElementChild?.className).toContain("line-through");
    expect(screen.getByRole("button", { name: "Print / PDF" }).className).toContain("no-print");
    expect(screen.getByTestId("word-chips").className).toContain("font-mono");
    expect(screen.getByTestId("word-chips").closest("[lang]")).toBeNull();
  });

  // Nothing in the chips takes the focus, so without a tab stop the keyboard could not scroll to later words.
  it.each([
    ["scroll", 500, 0, "Word-by-Word Comparison (Expected vs Typed)"],
    ["fit", 224, null, null],
  ])("makes the chips a named tab stop only where they %s", (_case, contentHeight, tabIndex, name) => {
    vi.spyOn(Element.prototype, "scrollHeight", "get").mockReturnValue(contentHeight);
    vi.spyOn(Element.prototype, "clientHeight", "get").mockReturnValue(224);
    render(<WordComparisonCard snapshot={after("abc def ghi", "abx def ghi")} />);
    const chips = screen.getByTestId("word-chips");
    expect([chips.getAttribute("tabindex"), chips.getAttribute("aria-label")]).toEqual([tabIndex === null ? null : "0", name]);
  });

  it("measures the chips again when their box changes size", () => {
    const observers: (() => void)[] = [];
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(callback: () => void) {
          observers.push(callback);
        }
        observe() {}
        disconnect() {}
      },
    );
    const contentHeight = vi.spyOn(Element.prototype, "scrollHeight", "get").mockReturnValue(224);
    vi.spyOn(Element.prototype, "clientHeight", "get").mockReturnValue(224);
    render(<WordComparisonCard snapshot={after("abc def ghi", "abx def ghi")} />);
    const chips = screen.getByTestId("word-chips");
    expect(chips.getAttribute("tabindex")).toBeNull();
    // A narrower window wraps the same chips into more lines.
    contentHeight.mockReturnValue(500);
    act(() => observers.forEach((callback) => callback()));
    expect(chips.getAttribute("tabindex")).toBe("0");
    // While it has the focus it stays a tab stop, or the focus would fall to the page.
    act(() => chips.focus());
    contentHeight.mockReturnValue(224);
    act(() => observers.forEach((callback) => callback()));
    expect(chips.getAttribute("tabindex")).toBe("0");
    act(() => chips.blur());
    expect(chips.getAttribute("tabindex")).toBeNull();
  });

  it("uses the Devanagari font for Hindi and a neutral badge without mistakes", () => {
    render(<WordComparisonCard snapshot={after(HI.raam, HI.raam, true)} isHindi />);
    expect(screen.getByText("Mistakes: 0").className).toContain("bg-surface-100");
    expect(screen.getByTestId("word-chips").className).toContain("font-hindi");
    expect(screen.getByTestId("word-chips").firstElementChild?.getAttribute("lang")).toBe("hi");
  });
});
