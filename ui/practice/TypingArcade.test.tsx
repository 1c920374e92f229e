import { act, fireEvent, render, screen } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SHORT_I } from "../typing/devanagari";
import { keyHint } from "../typing/guidance";
import type { LayoutId } from "../typing/layoutIds";
import { EN_GAME_WORDS, GAME_HIGHSCORES_KEY } from "./arcadeData";
import { PENDING_PREFIX_NOTE } from "./arcadeTexts";
import { wholeText } from "../typing/testing/wholeText";
import { TypingArcade } from "./TypingArcade";

// Every random choice picks the first entry: the word is always "accuracy", nothing new enters a board.
const FIRST = () => 0;
const NEVER = () => 0.99;

function renderArcade(layoutId: LayoutId = "en_qwerty", random = FIRST, strict = false) {
  const arcade = <TypingArcade layoutId={layoutId} random={random} />;
  return render(strict ? <StrictMode>{arcade}</StrictMode> : arcade);
}

const button = (name: string | RegExp) => screen.getByRole("button", { name });
const click = (name: string | RegExp) => fireEvent.click(button(name));
const tile = (label: string) => document.querySelector(`[data-tile="${label}"] p:last-child`)?.textContent;
const field = () => screen.getByRole("textbox");
const type = (text: string) => fireEvent.change(field(), { target: { value: text } });
const storedBests = () => JSON.parse(window.localStorage.getItem(GAME_HIGHSCORES_KEY) ?? "null");
const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));
const textOf = (testId: string) => screen.getByTestId(testId).textContent;

function start(duration = 60) {
  if (duration !== 60) click(`${duration}s`);
  click(`Start ${duration}s Game`);
  advance(50);
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete window.__VELMORAN_IPC__;
});

describe("the ready view", () => {
  it("shows the card, the layout, the first game and the bests read at creation", () => {
    window.localStorage.setItem(GAME_HIGHSCORES_KEY, '{"word_dash": 96, "cloud_typing": "12"}');
    renderArcade("hi_remington_gail");
    expect(screen.getByText("Typing Arcade & Speed Games")).toBeTruthy();
    expect(screen.getByText("Active Layout: Hindi (Remington Gail) — supports English & all Hindi layouts")).toBeTruthy();
    expect(screen.getByText("Best: 96")).toBeTruthy();
    expect(screen.getByText("Level 1")).toBeTruthy();
    expect(screen.getByText("0x Combo")).toBeTruthy();
    expect([tile("Score"), tile("Words Cleared"), tile("Time Left"), tile("High Score")]).toEqual(["0", "0", "60s", "96"]);
    expect(screen.getByText("Type each highlighted word as fast as you can in 60s!")).toBeTruthy();
    expect(button("Full Screen").title).toBe("Toggle Full Screen (F11 / Esc)");
    // A stored best of the wrong form reads as 0.
    click("Cloud Typing");
    expect(screen.getByText("Best: 0")).toBeTruthy();
    expect(screen.getByText("Type the words inside drifting sky clouds before they float away!")).toBeTruthy();
  });

  it("names the tiles of each game", () => {
    renderArcade();
    click("Falling Words Arcade");
    expect([tile("Lives"), tile("High Score")]).toEqual(["3", undefined]);
    click("Sentence Sprint");
    expect([tile("Words Typed"), tile("Words Cleared")]).toEqual(["0", undefined]);
    expect(screen.getByText("Type complete sentences accurately within 60s!")).toBeTruthy();
  });
});

describe("a timed game", () => {
  it("a 30 s Speed Word Dash ends at its 30th second however the student scores, and stores the best", () => {
    const scrolled: Element[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this);
    };
    renderArcade("en_qwerty", FIRST, true);
    start(30);
    expect(document.activeElement).toBe(field());
    // The field is brought into sight whole, not only as far as the focus would scroll it.
    expect(scrolled).toEqual([field()]);
    expect(field().getAttribute("placeholder")).toBe("Type the target word...");
    expect(button("45s").hasAttribute("disabled")).toBe(true);
    expect(textOf("arcade-target")).toBe("accuracy");
    // Hits 10 ms before a tick must not put the tick off (the game started 50 ms ago).
    const hitBeforeTick = (wait: number, timeLeft: string) => {
      advance(wait);
      type(" accuracy");
      advance(10);
      expect(tile("Time Left")).toBe(timeLeft);
    };
    hitBeforeTick(940, "29s");
    hitBeforeTick(990, "28s");
    hitBeforeTick(26_990, "1s");
    expect(tile("Score")).toBe(String(12 + 14 + 16));
    expect(screen.getByText("3x Combo")).toBeTruthy();
    expect(storedBests()).toBeNull();
    hitBeforeTick(990, "0s");
    const score = 12 + 14 + 16 + 18;
    expect(screen.getByRole("heading", { level: 4 }).textContent).toBe(`Game Over! Final Score: ${score}`);
    expect(screen.getByRole("group", { name: `Game Over! Final Score: ${score}` })).toBe(screen.getByTestId("arcade-result"));
    expect(screen.getByTestId("arcade-result").textContent).toContain(
      `You cleared 4 words, reached Level 1, and Best Score is ${score}.`,
    );
    expect(screen.getByText(`Best: ${score}`)).toBeTruthy();
    expect(storedBests()).toEqual({ word_dash: score });
    expect(screen.queryByRole("textbox")).toBeNull();
    // The result, with Play Again, is brought into sight in the field's place.
    expect(scrolled.slice(1)).toEqual([screen.getByTestId("arcade-result")]);
    expect(document.activeElement).toBe(screen.getByTestId("arcade-result"));
    // Nothing ticks after the end.
    advance(100);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("a lower score leaves the best alone; Play Again takes the duration chosen after the end", () => {
    window.localStorage.setItem(GAME_HIGHSCORES_KEY, '{"word_dash": 500, "snake_typing": 3}');
    renderArcade();
    start(30);
    type("accuracy");
    advance(30_000);
    expect(screen.getByTestId("arcade-result").textContent).toContain("Best Score is 500.");
    expect(storedBests()).toEqual({ word_dash: 500, snake_typing: 3 });
    click("90s");
    expect(screen.getByText("Game Over! Final Score: 12")).toBeTruthy();
    click("Play Again");
    expect([tile("Time Left"), tile("Score")]).toEqual(["90s", "0"]);
    advance(89_000);
    expect(tile("Time Left")).toBe("1s");
  });

  it("choosing a game during play drops it: ready view, score 0, lives 3, nothing stored", () => {
    renderArcade("en_qwerty", NEVER);
    click("Falling Words Arcade");
    start();
    type(EN_GAME_WORDS[27]);
    advance(20_000);
    expect([tile("Score"), tile("Lives")]).toEqual(["18", "2"]);
    click("Falling Words Arcade");
    expect([tile("Score"), tile("Lives"), tile("Time Left")]).toEqual(["0", "3", "60s"]);
    expect(screen.getByText("Start 60s Game")).toBeTruthy();
    advance(60_000);
    expect(storedBests()).toBeNull();
  });

  it("Falling Words Arcade ends when the lives are gone, keeping the time left, and saves once", () => {
    const write = vi.spyOn(Storage.prototype, "setItem");
    renderArcade("en_qwerty", FIRST, true);
    click("Falling Words Arcade");
    start();
    type("accuracy");
    // Three words on the board, never cleared: each falls out and costs a life.
    advance(40_000);
    expect(screen.getByText("Game Over! Final Score: 18")).toBeTruthy();
    expect(tile("Lives")).toBe("0");
    const left = tile("Time Left");
    expect(Number.parseInt(left ?? "")).toBeGreaterThan(0);
    advance(60_000);
    expect(tile("Time Left")).toBe(left);
    expect(write.mock.calls.filter(([k]) => k === GAME_HIGHSCORES_KEY)).toHaveLength(1);
    expect(storedBests()).toEqual({ falling_words: 18 });
  });
});

describe("a busy computer", () => {
  // A busy computer drops timer calls that come late rather than making them up: here the clock and the
  // board are called only every third period.
  const dropTwoCallsInThree = () => {
    const every = window.setInterval.bind(window);
    vi.spyOn(window, "setInterval").mockImplementation(((fn: () => void, ms: number) => every(fn, ms * 3)) as never);
  };
  const placeOf = (side: "top" | "left") =>
    [...document.querySelectorAll<HTMLElement>("[style*='top']")].map((el) => Number.parseFloat(el.style[side]));

  it("keeps the clock to the time gone, and ends the game on time", () => {
    dropTwoCallsInThree();
    renderArcade();
    start(30);
    advance(3_000);
    expect(tile("Time Left")).toBe("27s");
    advance(12_000);
    expect(tile("Time Left")).toBe("15s");
    advance(15_000);
    expect(screen.getByText(/^Game Over! Final Score:/)).toBeTruthy();
  });

  it("moves the falling words and the clouds by every step due", () => {
    // Words fall down, clouds drift right.
    for (const [name, side, step] of [
      ["Falling Words Arcade", "top", 1.1],
      ["Cloud Typing", "left", 0.55],
    ] as const) {
      dropTwoCallsInThree();
      const { unmount } = renderArcade("en_qwerty", NEVER);
      click(name);
      start();
      const before = placeOf(side);
      expect(before.length).toBeGreaterThan(0);
      advance(660);
      const after = placeOf(side);
      expect(after).toHaveLength(before.length);
      after.forEach((top, i) => expect(top - before[i]).toBeCloseTo(3 * step));
      unmount();
      vi.restoreAllMocks();
    }
  });
});

describe("a stopped computer", () => {
  // The timers' calls are held back while the time goes on, as in a computer whose processes were halted;
  // then each is called once, late.
  function holdTimerCalls() {
    const calls: (() => void)[] = [];
    vi.spyOn(window, "setInterval").mockImplementation(((fn: () => void) => calls.push(fn)) as never);
    vi.spyOn(window, "clearInterval").mockImplementation(() => undefined);
    return () => act(() => calls.forEach((call) => call()));
  }

  it.each([
    [2_000, "58s"],
    [20_000, "57s"],
    [600_000, "57s"],
  ])("a call %i ms late makes up at most three seconds, and the falling words keep their lives", (gap, left) => {
    const callLate = holdTimerCalls();
    renderArcade("en_qwerty", NEVER);
    click("Falling Words Arcade");
    start();
    advance(gap);
    callLate();
    expect([tile("Time Left"), tile("Lives")]).toEqual([left, "3"]);
    expect(screen.queryByText(/^Game Over!/)).toBeNull();
  });
});

describe("the focus during play", () => {
  it("a click on the board or a score keeps the keys in the field; controls and the ready view are left alone", () => {
    renderArcade();
    const press = (target: Element) => !fireEvent.mouseDown(target, { button: 0 });
    expect(press(document.querySelector('[data-tile="Score"]')!)).toBe(false);
    start();
    const title = screen.getByRole("heading", { level: 3 });
    for (const target of [document.querySelector('[data-tile="Score"]')!, screen.getByText("accuracy"), title]) {
      field().blur();
      expect(press(target)).toBe(true);
      expect(document.activeElement).toBe(field());
    }
    expect(press(button("Speed Word Dash"))).toBe(false);
  });

  it("a click on the page around the card gives the keys back to the field", () => {
    const windowFocus = vi.spyOn(document, "hasFocus").mockReturnValue(true);
    renderArcade();
    start();
    field().blur();
    advance(50);
    expect(document.activeElement).toBe(field());
    windowFocus.mockRestore();
  });
});

describe("window size", () => {
  it("a resize brings the focused field back into sight, and leaves the page alone otherwise", () => {
    // jsdom does not scroll; the elements asked to come into view are kept, with their options.
    const scrolled: [Element, unknown][] = [];
    Element.prototype.scrollIntoView = function (this: Element, options?: unknown) {
      scrolled.push([this, options]);
    };
    try {
      renderArcade();
      const resize = () => fireEvent(window, new Event("resize"));
      resize();
      expect(scrolled).toEqual([]);
      start();
      type("a");
      resize();
      expect(scrolled.slice(1)).toEqual([[field(), { block: "nearest" }]]);
      field().blur();
      resize();
      expect(scrolled).toHaveLength(2);
    } finally {
      Reflect.deleteProperty(Element.prototype, "scrollIntoView");
    }
  });
});

describe("Hindi input", () => {
  const press = (layoutId: LayoutId, output: string) => {
    const hint = keyHint(layoutId, output)!;
    fireEvent.keyDown(field(), { key: "x", code: hint.code, shiftKey: hint.needsShift });
  };

  it("Remington GAIL: a held short i shows the note until its consonant comes; Backspace drops it", () => {
    renderArcade("hi_remington_gail");
    start();
    expect(field().className).toContain("font-hindi");
    expect(screen.getByTestId("arcade-target").closest("[lang]")?.getAttribute("lang")).toBe("hi");
    press("hi_remington_gail", SHORT_I);
    expect((field() as HTMLInputElement).value).toBe("");
    expect(screen.getByText(wholeText(PENDING_PREFIX_NOTE))).toBeTruthy();
    fireEvent.keyDown(field(), { key: "Backspace", code: "Backspace" });
    expect(screen.queryByText(wholeText(PENDING_PREFIX_NOTE))).toBeNull();
    press("hi_remington_gail", SHORT_I);
    press("hi_remington_gail", "क");
    expect((field() as HTMLInputElement).value).toBe("कि");
    expect(screen.queryByText(wholeText(PENDING_PREFIX_NOTE))).toBeNull();
    fireEvent.keyDown(field(), { key: "Backspace", code: "Backspace" });
    expect((field() as HTMLInputElement).value).toBe("क");
  });

  it("Inscript: AltGr held (no altKey, as X11 sends it) gives the Alt output", () => {
    renderArcade("hi_inscript");
    start();
    fireEvent.keyDown(field(), { key: "AltGraph", code: "AltRight" });
    fireEvent.keyDown(field(), { key: "\u00AC", code: "Digit6" });
    fireEvent.keyUp(field(), { key: "AltGraph", code: "AltRight" });
    expect((field() as HTMLInputElement).value).toBe("\u2018");
  });

  it("a system layout's AltGr on Backslash types that key's own output", () => {
    renderArcade("hi_remington_gail");
    start();
    fireEvent.keyDown(field(), { key: "AltGraph", code: "Backslash" });
    fireEvent.keyUp(field(), { key: "AltGraph", code: "Backslash" });
    expect((field() as HTMLInputElement).value).toBe("(");
  });

  it("AltGr stops counting as Alt at its release and when the field loses the focus", () => {
    renderArcade("hi_inscript");
    start();
    fireEvent.keyDown(field(), { key: "AltGraph", code: "AltRight" });
    fireEvent.keyUp(field(), { key: "AltGraph", code: "AltRight" });
    fireEvent.keyDown(field(), { key: "6", code: "Digit6" });
    fireEvent.keyDown(field(), { key: "AltGraph", code: "AltRight" });
    fireEvent.blur(field());
    fireEvent.keyDown(field(), { key: "6", code: "Digit6" });
    expect((field() as HTMLInputElement).value).toBe("66");
  });

  it("a composition the input method starts is ended by a refocus that keeps the field and a held AltGr", () => {
    renderArcade("hi_inscript");
    start();
    field().focus();
    fireEvent.keyDown(field(), { key: "AltGraph", code: "AltRight" });
    fireEvent.compositionStart(field());
    expect(document.activeElement).toBe(field());
    fireEvent.keyDown(field(), { key: "\u00AC", code: "Digit6" });
    fireEvent.keyUp(field(), { key: "AltGraph", code: "AltRight" });
    expect((field() as HTMLInputElement).value).toBe("\u2018");
  });

  it("pasting has no effect on a Hindi layout", () => {
    renderArcade("hi_inscript");
    start();
    const word = screen.getByTestId("arcade-target").textContent!;
    type(word);
    expect([(field() as HTMLInputElement).value, tile("Score")]).toEqual(["", "0"]);
  });
});

describe("full screen", () => {
  function desktop() {
    const invoke = vi.fn(() => Promise.resolve(null));
    window.__VELMORAN_IPC__ = { invoke };
    return invoke;
  }
  const fullScreenCalls = (invoke: ReturnType<typeof desktop>) =>
    invoke.mock.calls.map((call) => call as unknown[]).filter(([cmd]) => cmd === "plugin:window|set_fullscreen").map(([, args]) => args);

  it("the button, F11 and Escape send the window command in the desktop shell", () => {
    const invoke = desktop();
    const view = renderArcade();
    click("Full Screen");
    expect(screen.getByTestId("arcade-full-screen")).toBeTruthy();
    expect(button("Exit Full Screen")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByTestId("arcade-full-screen")).toBeNull();
    // Escape with full screen off is left alone; F11 works in the ready view too.
    expect(fireEvent.keyDown(window, { key: "Escape" })).toBe(true);
    expect(fireEvent.keyDown(window, { key: "F11" })).toBe(false);
    expect(screen.getByTestId("arcade-full-screen")).toBeTruthy();
    // A held F11's repeats switch nothing.
    for (let i = 0; i < 3; i++) expect(fireEvent.keyDown(window, { key: "F11", repeat: true })).toBe(false);
    fireEvent.keyDown(window, { key: "F11" });
    expect(fullScreenCalls(invoke)).toEqual([{ value: true }, { value: false }, { value: true }, { value: false }]);
    // Going away always tells the window.
    view.unmount();
    expect(fullScreenCalls(invoke).at(-1)).toEqual({ value: false });
  });

  it("the field takes the focus again after a switch during play", () => {
    desktop();
    renderArcade();
    start();
    click("Full Screen");
    act(() => vi.advanceTimersToNextFrame());
    expect(document.activeElement).toBe(field());
  });

  it("in the ready view and on the result the focus stays inside the layer, not on the page behind", () => {
    desktop();
    renderArcade();
    click("Full Screen");
    act(() => vi.advanceTimersToNextFrame());
    expect(document.activeElement).toBe(button("Exit Full Screen"));
    fireEvent.keyDown(window, { key: "F11" });
    start(30);
    advance(31_000);
    fireEvent.keyDown(window, { key: "F11" });
    act(() => vi.advanceTimersToNextFrame());
    expect(document.activeElement).toBe(screen.getByTestId("arcade-result"));
    expect(screen.getByTestId("arcade-full-screen").contains(document.activeElement)).toBe(true);
  });

  it("in a browser, asks the document and follows the browser leaving full screen", () => {
    const request = vi.fn(() => Promise.resolve());
    document.documentElement.requestFullscreen = request;
    renderArcade();
    click("Full Screen");
    expect(request).toHaveBeenCalledTimes(1);
    act(() => {
      document.dispatchEvent(new Event("fullscreenchange"));
    });
    expect(screen.queryByTestId("arcade-full-screen")).toBeNull();
    expect(button("Full Screen")).toBeTruthy();
  });

  it("a layout change makes a new arcade: the game is dropped and full screen left", () => {
    const invoke = desktop();
    const view = renderArcade();
    click("Cloud Typing");
    start();
    type("accuracy");
    click("Full Screen");
    view.rerender(<TypingArcade layoutId="hi_inscript" random={FIRST} />);
    expect(screen.queryByTestId("arcade-full-screen")).toBeNull();
    expect(fullScreenCalls(invoke).at(-1)).toEqual({ value: false });
    expect(screen.getByText("Active Layout: Hindi (Inscript) — supports English & all Hindi layouts")).toBeTruthy();
    expect(screen.getByText("Start 60s Game")).toBeTruthy();
    expect([tile("Score"), tile("Time Left")]).toEqual(["0", "60s"]);
  });

  it("leaves no timer, focus call or frame behind when it goes away", () => {
    desktop();
    const view = renderArcade();
    click("Falling Words Arcade");
    click("Start 60s Game");
    click("Full Screen");
    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
