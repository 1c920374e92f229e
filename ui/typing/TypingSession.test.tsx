import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AA_SIGN, REPH, SHORT_I } from "./devanagari";
import type { TypingSnapshot } from "./engine";
import { keyHint } from "./guidance";
import { recordKeyStat, touchStreak } from "./keyStats";
import { lookupAltCode } from "./layouts";
import type { LayoutId } from "./layoutIds";
import { MISTYPED_TITLE_SUFFIX, PENDING_SHORT_I_BADGE } from "./sessionTexts";
import { wholeText } from "./testing/wholeText";
import { HI } from "./testing/hindiTexts";
import { TypingSession, type TypingSessionProps } from "./TypingSession";

vi.mock("./keyStats", async (importOriginal) => {
  const real = await importOriginal<typeof import("./keyStats")>();
  return { ...real, recordKeyStat: vi.fn(real.recordKeyStat), touchStreak: vi.fn(real.touchStreak) };
});

const LETTER_A = "\u0905";
const MA = "\u092E";

type Extra = { shiftKey?: boolean; altKey?: boolean; ctrlKey?: boolean; metaKey?: boolean; modifierCapsLock?: boolean; repeat?: boolean };

const box = () => screen.getByRole("textbox", { name: "Typing practice input area" });
const down = (key: string, code: string, extra: Extra = {}) => fireEvent.keyDown(box(), { key, code, ...extra });
const up = (key: string, code: string, extra: Extra = {}) => fireEvent.keyUp(box(), { key, code, ...extra });

function englishCode(ch: string): string {
  if (ch === " ") return "Space";
  if (/[a-z]/i.test(ch)) return `Key${ch.toUpperCase()}`;
  return "Unidentified";
}

function typeEnglish(text: string) {
  for (const ch of text) down(ch, englishCode(ch), { shiftKey: ch !== ch.toLowerCase() });
}

/** Presses the key that produces `output` on the layout, as the hint names it. */
function pressOutput(layoutId: LayoutId, output: string, extra: Extra = {}) {
  const hint = keyHint(layoutId, output);
  if (!hint) throw new Error(`no key for ${output}`);
  down("x", hint.code, { shiftKey: hint.needsShift, ...extra });
}

function altCode(digits: string) {
  down("Alt", "AltLeft", { altKey: true });
  for (const d of digits) down(d, `Numpad${d}`, { altKey: true });
  up("Alt", "AltLeft");
}

/** The typed text (read from the exam-hall response box) and the status strip's figures. */
function state() {
  const strip = screen.getByTestId("status-strip").textContent ?? "";
  const figure = (label: string) => Number(new RegExp(`${label}: (\\d+)`).exec(strip)?.[1]);
  return {
    typed: screen.getByTestId("exam-response-text").textContent,
    chars: figure("Characters"),
    errors: figure("Errors"),
    backspaces: figure("Backspaces"),
  };
}

function renderSession(props: Partial<TypingSessionProps> = {}, strict = false) {
  const all: TypingSessionProps = { title: "Drill", targetText: "ab", examHallMode: true, ...props };
  const view = strict ? (
    <StrictMode>
      <TypingSession {...all} />
    </StrictMode>
  ) : (
    <TypingSession {...all} />
  );
  return render(view);
}

const statusBadge = (text: string) => screen.queryByText(text, { selector: "span" });

beforeEach(() => {
  vi.mocked(recordKeyStat).mockClear();
  vi.mocked(touchStreak).mockClear();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("key pipeline", () => {
  it.each<[string, Partial<TypingSessionProps>, () => void, { typed: string; chars: number; errors: number; backspaces: number }]>([
    ["letters", { targetText: "abc" }, () => typeEnglish("ab"), { typed: "ab", chars: 2, errors: 0, backspaces: 0 }],
    ["a wrong letter and Backspace", { targetText: "abc" }, () => {
      typeEnglish("ax");
      down("Backspace", "Backspace");
    }, { typed: "a", chars: 1, errors: 0, backspaces: 1 }],
    ["Meta and Ctrl combinations are ignored", { targetText: "abc" }, () => {
      down("a", "KeyA", { metaKey: true });
      down("a", "KeyA", { ctrlKey: true });
    }, { typed: "", chars: 0, errors: 0, backspaces: 0 }],
    ["Ctrl+Alt (AltGr) is translated", { targetText: "\u20B9", layoutId: "hi_inscript" }, () => {
      down("4", "Digit4", { ctrlKey: true, altKey: true });
    }, { typed: "\u20B9", chars: 1, errors: 0, backspaces: 0 }],
    ["Shift and Caps Lock alone type nothing", { targetText: "abc" }, () => {
      down("Shift", "ShiftLeft", { shiftKey: true });
      down("CapsLock", "CapsLock");
    }, { typed: "", chars: 0, errors: 0, backspaces: 0 }],
    ["Tab without allowTabs types nothing", { targetText: "a\tb" }, () => {
      typeEnglish("a");
      down("Tab", "Tab");
    }, { typed: "a", chars: 1, errors: 0, backspaces: 0 }],
    ["Tab with allowTabs types the expected tab", { targetText: "a\tb", allowTabs: true }, () => {
      typeEnglish("a");
      down("Tab", "Tab");
    }, { typed: "a\t", chars: 2, errors: 0, backspaces: 0 }],
    ["Tab with allowTabs at a letter types a space", { targetText: "ab", allowTabs: true }, () => {
      typeEnglish("a");
      down("Tab", "Tab");
    }, { typed: "a ", chars: 2, errors: 1, backspaces: 0 }],
    ["Enter at a line break with allowParagraphs", { targetText: "a\nb", allowParagraphs: true }, () => {
      typeEnglish("a");
      down("Enter", "Enter");
    }, { typed: "a\n", chars: 2, errors: 0, backspaces: 0 }],
    ["Enter without allowParagraphs", { targetText: "a\nb" }, () => {
      typeEnglish("a");
      down("Enter", "Enter");
    }, { typed: "a", chars: 1, errors: 0, backspaces: 0 }],
    ["Alt+Numpad 0210 on Inscript", { targetText: lookupAltCode("0210")! + "x", layoutId: "hi_inscript" }, () => {
      altCode("0210");
    }, { typed: lookupAltCode("0210")!, chars: 3, errors: 0, backspaces: 0 }],
    ["AltGr (no altKey, as X11 sends it) gives the Alt output on Inscript", { targetText: "\u2018", layoutId: "hi_inscript" }, () => {
      down("AltGraph", "AltRight");
      down("\u00AC", "Digit6");
      up("AltGraph", "AltRight");
    }, { typed: "\u2018", chars: 1, errors: 0, backspaces: 0 }],
    ["a system layout's AltGr on Backslash types that key's own output on Inscript", { targetText: "\u0949\u0911", layoutId: "hi_inscript" }, () => {
      down("AltGraph", "Backslash");
      up("AltGraph", "Backslash");
      down("AltGraph", "Backslash", { shiftKey: true });
    }, { typed: "\u0949\u0911", chars: 2, errors: 0, backspaces: 0 }],
    ["AltGr+Numpad 0210 on Inscript, ended by AltGr's release", { targetText: lookupAltCode("0210")! + "x", layoutId: "hi_inscript" }, () => {
      down("AltGraph", "AltRight");
      for (const d of "0210") down(d, `Numpad${d}`);
      up("AltGraph", "AltRight");
    }, { typed: lookupAltCode("0210")!, chars: 3, errors: 0, backspaces: 0 }],
    ["AltGr on English types the key value it gives", { targetText: "@b" }, () => {
      down("AltGraph", "AltRight");
      down("@", "KeyQ");
      up("AltGraph", "AltRight");
    }, { typed: "@", chars: 1, errors: 0, backspaces: 0 }],
    ["after AltGr's release and after a loss of focus, keys are plain again", { targetText: "66", layoutId: "hi_inscript" }, () => {
      down("AltGraph", "AltRight");
      up("AltGraph", "AltRight");
      down("6", "Digit6");
      down("AltGraph", "AltRight");
      fireEvent.blur(box());
      down("6", "Digit6");
    }, { typed: "66", chars: 2, errors: 0, backspaces: 0 }],
    ["an Alt code whose Alt is let go in another window types nothing when Alt+Tab comes back", { targetText: "abc", layoutId: "hi_inscript" }, () => {
      down("Alt", "AltLeft", { altKey: true });
      for (const d of "0210") down(d, `Numpad${d}`, { altKey: true });
      act(() => {
        window.dispatchEvent(new FocusEvent("blur"));
      });
      up("Alt", "AltLeft");
    }, { typed: "", chars: 0, errors: 0, backspaces: 0 }],
    ["after an Alt code let go in another window, the next code types its own", { targetText: lookupAltCode("0240")! + "x", layoutId: "hi_inscript" }, () => {
      down("Alt", "AltLeft", { altKey: true });
      for (const d of "0210") down(d, `Numpad${d}`, { altKey: true });
      act(() => {
        window.dispatchEvent(new FocusEvent("blur"));
      });
      altCode("0240");
    }, { typed: lookupAltCode("0240")!, chars: lookupAltCode("0240")!.length, errors: 0, backspaces: 0 }],
    ["a brief loss of focus while Alt stays held keeps the code", { targetText: lookupAltCode("0240")! + "x", layoutId: "hi_inscript" }, () => {
      down("Alt", "AltLeft", { altKey: true });
      for (const d of "02") down(d, `Numpad${d}`, { altKey: true });
      act(() => {
        window.dispatchEvent(new FocusEvent("blur"));
      });
      for (const d of "40") down(d, `Numpad${d}`, { altKey: true });
      down("Alt", "AltLeft", { altKey: true, repeat: true });
      up("Alt", "AltLeft");
    }, { typed: lookupAltCode("0240")!, chars: lookupAltCode("0240")!.length, errors: 0, backspaces: 0 }],
    ["an Alt code typed with Alt locked by Sticky Keys types when the unlocking press is let go", { targetText: lookupAltCode("0210")! + "x", layoutId: "hi_inscript" }, () => {
      down("Alt", "AltLeft");
      up("Alt", "AltLeft");
      down("Alt", "AltLeft", { altKey: true });
      up("Alt", "AltLeft");
      for (const d of "0210") down(d, `Numpad${d}`, { altKey: true });
      down("Alt", "AltLeft", { altKey: true });
      up("Alt", "AltLeft");
    }, { typed: lookupAltCode("0210")!, chars: 3, errors: 0, backspaces: 0 }],
    ["an Alt code cut short by the box losing the focus types nothing", { targetText: "abc", layoutId: "hi_inscript" }, () => {
      down("Alt", "AltLeft", { altKey: true });
      for (const d of "0210") down(d, `Numpad${d}`, { altKey: true });
      fireEvent.blur(box());
      up("Alt", "AltLeft");
    }, { typed: "", chars: 0, errors: 0, backspaces: 0 }],
    ["an Alt+Numpad code that the table lacks", { targetText: "abc", layoutId: "hi_inscript" }, () => {
      altCode("0999");
    }, { typed: "", chars: 0, errors: 0, backspaces: 0 }],
    ["Alt+Numpad on English is no code", { targetText: "abc" }, () => {
      altCode("0210");
    }, { typed: "", chars: 0, errors: 0, backspaces: 0 }],
    ["Backspace drops a held short i without counting", { targetText: HI.ki, layoutId: "hi_remington_gail" }, () => {
      pressOutput("hi_remington_gail", SHORT_I);
      down("Backspace", "Backspace");
    }, { typed: "", chars: 0, errors: 0, backspaces: 0 }],
    ["a reph commit goes to the reph input", { targetText: MA + MA + MA, layoutId: "hi_remington_gail" }, () => {
      pressOutput("hi_remington_gail", MA);
      pressOutput("hi_remington_gail", REPH);
    }, { typed: REPH + MA, chars: 3, errors: 2, backspaces: 0 }],
  ])("%s", (_name, props, act, want) => {
    renderSession(props);
    act();
    expect(state()).toEqual(want);
  });

  it("shows the pending badge while the short i is held and types the syllable after it", () => {
    renderSession({ targetText: HI.ki, layoutId: "hi_remington_gail" });
    pressOutput("hi_remington_gail", SHORT_I);
    expect(screen.getByText(wholeText(PENDING_SHORT_I_BADGE))).toBeTruthy();
    down("Backspace", "Backspace");
    expect(screen.queryByText(wholeText(PENDING_SHORT_I_BADGE))).toBeNull();
    pressOutput("hi_remington_gail", SHORT_I);
    pressOutput("hi_remington_gail", HI.ki.slice(0, 1));
    expect(state()).toMatchObject({ typed: HI.ki, errors: 0, backspaces: 0 });
    expect(screen.queryByText(wholeText(PENDING_SHORT_I_BADGE))).toBeNull();
  });

  it("shows the pending badge for a short i held after a half form, whose key wrote the half form out", () => {
    const target = "\u0924\u094d\u0915\u093f"; // त्कि
    renderSession({ targetText: target, layoutId: "hi_remington_gail" });
    pressOutput("hi_remington_gail", "\u0924\u094d");
    expect(screen.queryByText(wholeText(PENDING_SHORT_I_BADGE))).toBeNull();
    pressOutput("hi_remington_gail", SHORT_I);
    expect(screen.getByText(wholeText(PENDING_SHORT_I_BADGE))).toBeTruthy();
    pressOutput("hi_remington_gail", "\u0915");
    expect(state()).toMatchObject({ typed: target, errors: 0 });
    expect(screen.queryByText(wholeText(PENDING_SHORT_I_BADGE))).toBeNull();
  });

  it("reads Caps Lock from every key, even one ignored while paused", () => {
    renderSession({ targetText: "abc" });
    typeEnglish("a");
    fireEvent.click(screen.getByRole("button", { name: "Pause" }));
    down("b", "KeyB", { modifierCapsLock: true });
    expect(screen.getByText("Caps Lock is ON")).toBeTruthy();
    expect(state().typed).toBe("a");
    up("b", "KeyB");
    expect(screen.queryByText("Caps Lock is ON")).toBeNull();
  });

  it("follows Caps Lock's own key, whose events report the state from before it (as X11 sends them)", () => {
    renderSession({ targetText: "abc" });
    const badge = () => screen.queryByText("Caps Lock is ON") !== null;
    const seen: boolean[] = [];
    // Turning it on: the press says off, the release says on.
    down("CapsLock", "CapsLock", { modifierCapsLock: false });
    seen.push(badge());
    up("CapsLock", "CapsLock", { modifierCapsLock: true });
    seen.push(badge());
    // Turning it off: both the press and the release still say on.
    down("CapsLock", "CapsLock", { modifierCapsLock: true });
    seen.push(badge());
    up("CapsLock", "CapsLock", { modifierCapsLock: true });
    seen.push(badge());
    // Every other key keeps its own state.
    down("A", "KeyA", { modifierCapsLock: true });
    seen.push(badge());
    expect(seen).toEqual([true, true, false, false, true]);
  });

  it("while paused, keys in the box do not scroll it; Tab and the Resume button's keys keep their use", () => {
    renderSession({ targetText: "abc def" });
    typeEnglish("a");
    fireEvent.click(screen.getByRole("button", { name: "Pause" }));
    // fireEvent returns false when the default action was prevented.
    for (const [key, code] of [[" ", "Space"], ["PageDown", "PageDown"], ["ArrowDown", "ArrowDown"]]) {
      expect(fireEvent.keyDown(box(), { key, code }), key).toBe(false);
    }
    expect(fireEvent.keyDown(box(), { key: "Tab", code: "Tab" })).toBe(true);
    expect(fireEvent.keyDown(screen.getByRole("button", { name: "Resume" }), { key: " ", code: "Space" })).toBe(true);
    expect(state().typed).toBe("a");
  });

  it("keeps a slipped Shift+Tab from reaching the toolbar while the run runs", () => {
    renderSession({ targetText: "abc def" });
    // Before the first key nothing can be lost: Shift+Tab reaches the toolbar as usual.
    expect(down("Tab", "Tab", { shiftKey: true })).toBe(true);
    typeEnglish("a");
    expect(down("Tab", "Tab", { shiftKey: true })).toBe(false);
    expect(down("Tab", "Tab")).toBe(true);
    typeEnglish("bc def");
    expect(screen.getByText("Session Complete")).toBeTruthy();
    expect(down("Tab", "Tab", { shiftKey: true })).toBe(true);
    expect(state()).toMatchObject({ typed: "abc def", errors: 0 });
  });

  it("keeps the box's scrolling keys from moving the cursor out of sight while Auto Scroll is on", () => {
    renderSession({ targetText: "abc def" });
    typeEnglish("a");
    const keys = ["End", "PageDown", "ArrowDown", "Home", "PageUp", "ArrowUp"];
    for (const key of keys) expect(fireEvent.keyDown(box(), { key, code: key }), key).toBe(false);
    expect(state().typed).toBe("a");
    // Without it the student scrolls the passage at will.
    fireEvent.click(screen.getByRole("checkbox", { name: "Auto Scroll" }));
    for (const key of keys) expect(fireEvent.keyDown(box(), { key, code: key }), key).toBe(true);
    // And once the run is over, with it too: nothing follows the cursor any more.
    fireEvent.click(screen.getByRole("checkbox", { name: "Auto Scroll" }));
    typeEnglish("bc def");
    expect(screen.getByText("Session Complete")).toBeTruthy();
    for (const key of keys) expect(fireEvent.keyDown(box(), { key, code: key }), key).toBe(true);
  });

  it("ignores keys while the shortcuts chart is open and pauses a running run", () => {
    renderSession({ targetText: HI.ki + HI.ki, layoutId: "hi_inscript" });
    pressOutput("hi_inscript", HI.ki.slice(0, 1));
    fireEvent.click(screen.getByRole("button", { name: "Shortcuts" }));
    expect(statusBadge("Paused")).toBeTruthy();
    pressOutput("hi_inscript", SHORT_I);
    expect(state().chars).toBe(1);
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(statusBadge("Paused")).toBeTruthy();
    // Escape closes it as well, from the keyboard.
    fireEvent.click(screen.getByRole("button", { name: "Shortcuts" }));
    fireEvent.keyDown(window, { key: "Escape", code: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("does not pause on opening the chart when the run may not pause", () => {
    renderSession({ targetText: HI.ki + HI.ki, layoutId: "hi_inscript", canPause: false });
    pressOutput("hi_inscript", HI.ki.slice(0, 1));
    expect(screen.queryByRole("button", { name: "Pause" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Shortcuts" }));
    expect(statusBadge("In Progress")).toBeTruthy();
    pressOutput("hi_inscript", SHORT_I);
    expect(state().chars).toBe(1);
  });

  it("keeps the run and the box's focus but drops the composer's held keys when the layout changes", () => {
    const { rerender } = renderSession({ targetText: HI.ki + HI.ki, layoutId: "hi_inscript" });
    expect([box().lang, screen.getByTestId("exam-response-text").lang]).toEqual(["hi", "hi"]);
    pressOutput("hi_inscript", HI.ki.slice(0, 1));
    pressOutput("hi_inscript", SHORT_I);
    // The layout is chosen on a button outside the view, which takes the focus; the student types on.
    box().blur();
    rerender(<TypingSession title="Drill" targetText={HI.ki + HI.ki} examHallMode layoutId="hi_remington_gail" />);
    expect(document.activeElement).toBe(box());
    expect(state()).toMatchObject({ typed: HI.ki, chars: 2 });
    pressOutput("hi_remington_gail", SHORT_I);
    expect(screen.getByText(wholeText(PENDING_SHORT_I_BADGE))).toBeTruthy();
    // Away and back again before the next key: the held short i is still dropped.
    rerender(<TypingSession title="Drill" targetText={HI.ki + HI.ki} examHallMode layoutId="hi_krutidev_010" />);
    expect(screen.queryByText(wholeText(PENDING_SHORT_I_BADGE))).toBeNull();
    rerender(<TypingSession title="Drill" targetText={HI.ki + HI.ki} examHallMode layoutId="hi_remington_gail" />);
    expect(screen.queryByText(wholeText(PENDING_SHORT_I_BADGE))).toBeNull();
    pressOutput("hi_remington_gail", HI.ki.slice(0, 1));
    expect(state()).toMatchObject({ typed: HI.ki + HI.ki.slice(0, 1), chars: 3 });
  });

  it.each(["hi_remington_gail", "hi_krutidev_010"] as const)(
    "on %s retypes a one-key conjunct after one Backspace too many left its first letters, hinted and with no error",
    async (layoutId) => {
      const JNYA = "\u091C\u094D\u091E";
      renderSession({ targetText: `${JNYA}\u093E\u0928`, layoutId, showKeyboardDefault: true });
      const guideSays = (output: string) =>
        waitFor(() => expect(screen.getByText(keyHint(layoutId, output)!.instruction)).toBeTruthy());
      pressOutput(layoutId, JNYA);
      await guideSays(AA_SIGN);
      down("Backspace", "Backspace");
      // No key types ञ alone: the hint names the conjunct's key again.
      expect(state()).toMatchObject({ typed: JNYA.slice(0, 2), errors: 0, backspaces: 1 });
      await guideSays(JNYA);
      pressOutput(layoutId, JNYA);
      expect(state()).toMatchObject({ typed: JNYA, errors: 0, backspaces: 1 });
      pressOutput(layoutId, AA_SIGN);
      expect(state()).toMatchObject({ typed: `${JNYA}\u093E`, errors: 0 });
    },
  );
});

describe("window size", () => {
  it("a resize or a layout change brings the focused box into sight, and a resize leaves the page alone otherwise", () => {
    // jsdom does not scroll; the elements asked to come into view are kept.
    const scrolled: Element[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this);
    };
    try {
      const { rerender } = renderSession();
      expect(document.activeElement).toBe(box());
      fireEvent(window, new Event("resize"));
      expect(scrolled).toEqual([box()]);
      box().blur();
      fireEvent(window, new Event("resize"));
      expect(scrolled).toHaveLength(1);
      // So does a layout chosen on a button outside the view.
      rerender(<TypingSession title="Drill" targetText="ab" examHallMode layoutId="hi_inscript" />);
      expect(document.activeElement).toBe(box());
      expect(scrolled).toEqual([box(), box()]);
    } finally {
      Reflect.deleteProperty(Element.prototype, "scrollIntoView");
    }
  });
});

describe("box size", () => {
  // jsdom lays nothing out and has no ResizeObserver: the observers are kept and called by hand, and the
  // cursor's segment sits 200 pixels down and the response is 500 pixels tall.
  let observers: { callback: () => void; observed: Set<Element> }[] = [];
  beforeEach(() => {
    observers = [];
    vi.stubGlobal(
      "ResizeObserver",
      class {
        observed = new Set<Element>();
        constructor(readonly callback: () => void) {
          observers.push(this);
        }
        observe(element: Element) {
          this.observed.add(element);
        }
        disconnect() {
          this.observed.clear();
        }
      },
    );
    vi.spyOn(HTMLElement.prototype, "offsetTop", "get").mockImplementation(function (this: HTMLElement) {
      return this.hasAttribute("data-cursor") ? 200 : 0;
    });
    vi.spyOn(Element.prototype, "scrollHeight", "get").mockReturnValue(500);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  const resized = (element: Element) =>
    act(() => observers.filter((o) => o.observed.has(element)).forEach((o) => o.callback()));
  const response = () => screen.getByTestId("exam-response-box");

  it("shows the screen's notice inside the full screen while that is on, and after the session otherwise", () => {
    renderSession({ notice: <p>Save failed: locked</p>, fullScreenNotice: <p>Not saved</p> });
    const notice = () => screen.getByText("Save failed: locked");
    const fullScreenOnly = () => screen.queryByText("Not saved");
    const layer = () => screen.queryByTestId("typing-full-screen");
    expect([layer(), fullScreenOnly()]).toEqual([null, null]);
    fireEvent.click(screen.getByRole("button", { name: "Full Screen" }));
    expect(layer()?.contains(notice())).toBe(true);
    expect(layer()?.contains(fullScreenOnly())).toBe(true);
    expect(notice().closest("[inert]")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Exit Full Screen" }));
    expect([layer(), fullScreenOnly()]).toEqual([null, null]);
    expect(notice().closest("[inert]")).toBeNull();
  });

  it("makes a response taller than its box a tab stop once the run has ended, not while it runs", () => {
    renderSession({ targetText: "abc" });
    typeEnglish("ab");
    expect(response().getAttribute("tabindex")).toBeNull();
    typeEnglish("c");
    expect(response().getAttribute("tabindex")).toBe("0");
    expect(screen.getByRole("region", { name: "Your Typed Response (Exam Hall Input)" })).toBe(response());
  });

  it("a box that changes size scrolls the cursor back into view, in and out of full screen", () => {
    renderSession({ targetText: "abc" });
    typeEnglish("a");
    for (const toggle of [null, "Full Screen", "Exit Full Screen"]) {
      if (toggle) fireEvent.click(screen.getByRole("button", { name: toggle }));
      box().scrollTop = 0;
      response().scrollTop = 0;
      resized(box());
      expect([box().scrollTop, response().scrollTop]).toEqual([164, 500]);
      response().scrollTop = 0;
      resized(response());
      expect(response().scrollTop).toBe(500);
    }
  });

  it("a new font size, which wraps the text anew, scrolls the cursor back into view", async () => {
    renderSession({ targetText: "abc" });
    typeEnglish("a");
    await waitFor(() => expect(box().scrollTop).toBe(164));
    box().scrollTop = 0;
    fireEvent.click(screen.getByTitle("Increase font size"));
    await waitFor(() => expect(box().scrollTop).toBe(164));
    // The box animates its font size: the frame after the click measured the old wrap.
    box().scrollTop = 0;
    const ended = Object.assign(new Event("transitionend"), { propertyName: "font-size" });
    act(() => void box().dispatchEvent(ended));
    expect(box().scrollTop).toBe(164);
  });

  it("leaves the boxes where the student scrolled them while auto scroll is off", () => {
    renderSession({ targetText: "abc", autoScrollDefault: false });
    typeEnglish("a");
    box().scrollTop = 10;
    response().scrollTop = 20;
    resized(box());
    resized(response());
    expect([box().scrollTop, response().scrollTop]).toEqual([10, 20]);
  });
});

describe("Stop on Error", () => {
  const stopOnError = () => fireEvent.click(screen.getByRole("checkbox", { name: "Stop on Error" }));

  it("refuses a wrong key, records it as an error of the expected key and leaves the run waiting", () => {
    vi.useFakeTimers({ now: Date.parse("2026-03-01T09:15:02.123Z") });
    const onComplete = vi.fn();
    renderSession({ targetText: "ab", onComplete });
    stopOnError();
    typeEnglish("x");
    expect(state()).toMatchObject({ typed: "", chars: 0 });
    expect(recordKeyStat).toHaveBeenLastCalledWith("a", true);
    expect(statusBadge("Start typing to begin")).toBeTruthy();
    act(() => vi.advanceTimersByTime(5000));
    typeEnglish("ab");
    expect(onComplete).toHaveBeenCalledTimes(1);
    const [snapshot, startedAt] = onComplete.mock.calls[0] as [TypingSnapshot, string];
    expect(startedAt).toBe("2026-03-01T09:15:02.123Z");
    expect(snapshot.metrics).toMatchObject({ uncorrectedErrors: 0, typedChars: 2 });
  });

  it("compares every unit of a composed commit", () => {
    renderSession({ targetText: HI.ki, layoutId: "hi_remington_gail" });
    stopOnError();
    // The held short i and the next letter arrive as one commit of two units.
    pressOutput("hi_remington_gail", SHORT_I);
    pressOutput("hi_remington_gail", MA);
    expect(state()).toMatchObject({ typed: "", chars: 0 });
    pressOutput("hi_remington_gail", SHORT_I);
    pressOutput("hi_remington_gail", HI.ki.slice(0, 1));
    expect(state()).toMatchObject({ typed: HI.ki, errors: 0 });
  });

  it("a refused key keeps a correctly typed unit from a later in-place upgrade", () => {
    const KA = HI.ki.slice(0, 1);
    renderSession({ targetText: MA + KA, layoutId: "hi_remington_gail" });
    stopOnError();
    pressOutput("hi_remington_gail", MA);
    // Refused; were it still the composer's last text, the aa sign would upgrade it in place and
    // replace the correct letter before it.
    pressOutput("hi_remington_gail", LETTER_A);
    pressOutput("hi_remington_gail", AA_SIGN);
    expect(state()).toMatchObject({ typed: MA, errors: 0 });
    pressOutput("hi_remington_gail", KA);
    expect(state()).toMatchObject({ typed: MA + KA, errors: 0 });
  });

  it.each([
    // An upgrade in place (the aa sign and then the e sign make the o sign) would turn a correct letter wrong.
    ["an upgrade in place", "hi_remington_gail", "\u0930\u093E\u0924", ["\u0930", AA_SIGN, "\u0947"], "\u0930\u093E"],
    ["a conjunct's key on the last letter", "hi_inscript", `${MA} \u0915`, [MA, " ", "\u0915\u094D\u0937"], `${MA} `],
  ] as const)("refuses %s whose units do not all match", (_what, layoutId, targetText, outputs, typed) => {
    renderSession({ targetText, layoutId });
    stopOnError();
    for (const output of outputs) pressOutput(layoutId, output);
    expect(state()).toMatchObject({ typed, errors: 0 });
  });

  it("refuses a wrong half form held before the one that ends the text, and the hint then names that one", async () => {
    const onComplete = vi.fn();
    renderSession({ targetText: `${MA} ${HI.pHalf}`, layoutId: "hi_remington_gail", onComplete, showKeyboardDefault: true });
    stopOnError();
    for (const output of [MA, " ", "\u0915\u094D", HI.pHalf]) pressOutput("hi_remington_gail", output);
    expect(state()).toMatchObject({ typed: `${MA} `, errors: 0 });
    await waitFor(() => expect(screen.getByText(keyHint("hi_remington_gail", HI.pHalf)!.instruction)).toBeTruthy());
    pressOutput("hi_remington_gail", HI.pHalf);
    expect(onComplete).toHaveBeenCalledTimes(1);
  });

  it("completes a target that ends in a held half form", () => {
    const onComplete = vi.fn();
    renderSession({ targetText: MA + HI.pHalf, layoutId: "hi_remington_gail", onComplete });
    stopOnError();
    pressOutput("hi_remington_gail", MA);
    // Nothing follows the half form for it to wait for: its key ends the run.
    pressOutput("hi_remington_gail", HI.pHalf);
    expect(onComplete).toHaveBeenCalledTimes(1);
    expect(state()).toMatchObject({ typed: MA + HI.pHalf, errors: 0 });
  });
});

describe("completion", () => {
  it.each([false, true])("reports a run once, touches the streak once and records nothing after it (strict %s)", (strict) => {
    const onComplete = vi.fn();
    renderSession({ targetText: "ab", onComplete }, strict);
    typeEnglish("ab");
    expect(onComplete).toHaveBeenCalledTimes(1);
    expect(touchStreak).toHaveBeenCalledTimes(1);
    expect(recordKeyStat).toHaveBeenCalledTimes(2);
    typeEnglish("ab");
    down("Backspace", "Backspace");
    expect(onComplete).toHaveBeenCalledTimes(1);
    expect(touchStreak).toHaveBeenCalledTimes(1);
    expect(recordKeyStat).toHaveBeenCalledTimes(2);
    expect(screen.getByText("Session Complete")).toBeTruthy();
    expect(screen.queryByLabelText("On-screen keyboard visualization")).toBeNull();
    expect(screen.queryByText(/Click inside the typing box/)).toBeNull();
    expect(document.querySelector("[data-cursor]")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Practice Again" }));
    expect(statusBadge("Start typing to begin")).toBeTruthy();
    typeEnglish("ab");
    expect(onComplete).toHaveBeenCalledTimes(2);
  });

  it("takes the focus back on the next frame from an option whose caption's click started a new run", async () => {
    // WebKit moves the focus to a label's checkbox after the click's handlers, which started the run.
    const { rerender } = renderSession({ targetText: "abc", allowBackspace: true });
    const option = document.body.appendChild(document.createElement("input"));
    option.type = "checkbox";
    rerender(<TypingSession title="Drill" targetText="abc" examHallMode allowBackspace={false} />);
    option.focus();
    await act(() => new Promise((done) => setTimeout(done, 50)));
    expect(document.activeElement).toBe(box());
    option.remove();
  });

  it("keeps the focus through a click on nothing focusable, but not when a control or the end takes it", async () => {
    // The window keeps the focus throughout (jsdom says otherwise once nothing in the page has it).
    const windowFocus = vi.spyOn(document, "hasFocus").mockReturnValue(true);
    renderSession({ targetText: "ab" });
    const frame = () => act(() => new Promise((done) => setTimeout(done, 50)));
    const control = document.body.appendChild(document.createElement("button"));
    await frame();
    // A click on the page around the box: the focus goes to the page, then back to the box.
    box().blur();
    await frame();
    expect(document.activeElement).toBe(box());
    typeEnglish("a");
    control.focus();
    await frame();
    expect(document.activeElement).toBe(control);
    box().focus();
    typeEnglish("b");
    box().blur();
    await frame();
    expect(document.activeElement).toBe(document.body);
    control.remove();
    windowFocus.mockRestore();
  });

  it("keeps a keyboard user's focus on Resume after Pause, and gives the box the focus after Resume", async () => {
    renderSession({ targetText: "abcdef" });
    typeEnglish("a");
    const frame = () => act(() => new Promise((done) => setTimeout(done, 50)));
    const pause = screen.getByRole("button", { name: "Pause" });
    pause.focus();
    fireEvent.click(pause);
    await frame();
    // The paused box takes no keys: the button that resumes keeps the focus.
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Resume" }));
    fireEvent.click(screen.getByRole("button", { name: "Resume" }));
    await frame();
    expect(document.activeElement).toBe(box());
  });

  it("hands the focus to the box when the clock ends the run while Pause holds it", () => {
    vi.useFakeTimers({ now: Date.parse("2026-03-01T09:00:00.000Z") });
    renderSession({ targetText: "abcdef", timeLimitSec: 45 });
    typeEnglish("a");
    screen.getByRole("button", { name: "Pause" }).focus();
    act(() => vi.advanceTimersByTime(46_000));
    act(() => vi.advanceTimersByTime(100));
    expect(document.activeElement).toBe(box());
  });

  it.each([false, true])("reports a run that ends at time-up once, also after a pause (strict %s)", (strict) => {
    vi.useFakeTimers({ now: Date.parse("2026-03-01T09:00:00.000Z") });
    const onComplete = vi.fn();
    renderSession({ targetText: "abcdef", timeLimitSec: 45, onComplete }, strict);
    typeEnglish("a");
    act(() => vi.advanceTimersByTime(10_000));
    fireEvent.click(screen.getByRole("button", { name: "Pause" }));
    act(() => vi.advanceTimersByTime(60_000));
    expect(onComplete).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Resume" }));
    act(() => vi.advanceTimersByTime(40_000));
    expect(onComplete).toHaveBeenCalledTimes(1);
    const [snapshot, startedAt] = onComplete.mock.calls[0] as [TypingSnapshot, string];
    expect(snapshot.phase).toBe("completed");
    expect(snapshot.remainingSec).toBe(0);
    expect(snapshot.metrics.elapsedMs).toBe(45_000);
    expect(startedAt).toBe("2026-03-01T09:00:00.000Z");
    expect(touchStreak).toHaveBeenCalledTimes(1);
    typeEnglish("b");
    act(() => vi.advanceTimersByTime(5_000));
    expect(onComplete).toHaveBeenCalledTimes(1);
    expect(recordKeyStat).toHaveBeenCalledTimes(1);
  });

  it("drops the pending badge of a short i still held when the time is up", () => {
    vi.useFakeTimers({ now: 0 });
    renderSession({ targetText: HI.ki + HI.ki, layoutId: "hi_remington_gail", timeLimitSec: 30 });
    pressOutput("hi_remington_gail", SHORT_I);
    pressOutput("hi_remington_gail", HI.ki.slice(0, 1));
    pressOutput("hi_remington_gail", SHORT_I);
    expect(screen.getByText(wholeText(PENDING_SHORT_I_BADGE))).toBeTruthy();
    act(() => vi.advanceTimersByTime(31_000));
    expect(statusBadge("Completed")).toBeTruthy();
    expect(screen.queryByText(wholeText(PENDING_SHORT_I_BADGE))).toBeNull();
  });

  it("a key after time-up that the clock has not noticed records nothing", () => {
    vi.useFakeTimers({ now: 0 });
    const onComplete = vi.fn();
    renderSession({ targetText: "abcdef", timeLimitSec: 30, onComplete });
    typeEnglish("a");
    vi.setSystemTime(30_100);
    typeEnglish("b");
    expect(onComplete).toHaveBeenCalledTimes(1);
    expect(recordKeyStat).toHaveBeenCalledTimes(1);
    expect(state().typed).toBe("a");
  });

  it("offers the mistyped words, never reports the drill (only that it ended), and goes back to a fresh run", () => {
    const onComplete = vi.fn();
    const onNext = vi.fn();
    const onRunEnded = vi.fn();
    renderSession({ title: "Lesson", targetText: "ab cd", onComplete, onNext, nextLabel: "Next Lesson", onRunEnded });
    typeEnglish("xb cd");
    expect(onComplete).toHaveBeenCalledTimes(1);
    expect(onRunEnded).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId("completion-line").textContent).toMatch(/^Net Speed: \d+(\.\d+)? WPM/);
    fireEvent.click(screen.getByRole("button", { name: "Next Lesson" }));
    expect(onNext).toHaveBeenCalledTimes(1);

    fireEvent.click(screen.getByRole("button", { name: "Practice Mistyped Words" }));
    expect(screen.getByText(`Lesson${MISTYPED_TITLE_SUFFIX}`)).toBeTruthy();
    expect(screen.getByText("Time Left")).toBeTruthy();
    expect(state().chars).toBe(0);
    typeEnglish(Array(12).fill("ab").join(" "));
    expect(screen.getByText("Session Complete")).toBeTruthy();
    expect(onComplete).toHaveBeenCalledTimes(1);
    expect(onRunEnded).toHaveBeenCalledTimes(2);
    expect(screen.queryByRole("button", { name: "Next Lesson" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Practice Mistyped Words" })).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Back to Original" }));
    expect(screen.getByText("Lesson")).toBeTruthy();
    expect(state()).toMatchObject({ typed: "", chars: 0 });
    typeEnglish("ab cd");
    expect(onComplete).toHaveBeenCalledTimes(2);
  });
});

describe("the clock", () => {
  it("moves the time on once the keys stop, and ends a timed run on time while keys come faster than it", () => {
    vi.useFakeTimers({ now: 0 });
    const onComplete = vi.fn();
    renderSession({ targetText: "a".repeat(100), timeLimitSec: 30, onComplete });
    const timeLeft = () => document.querySelector('[data-metric="Time Left"] .typing-metric-value')?.textContent;
    const typeEvery100msUntil = (end: number) => {
      while (Date.now() < end) {
        typeEnglish("a");
        act(() => vi.advanceTimersByTime(100));
      }
    };

    typeEvery100msUntil(2_000);
    expect(timeLeft()).toBe("29s");
    act(() => vi.advanceTimersByTime(1_500));
    expect(timeLeft()).toBe("27s");

    act(() => vi.advanceTimersByTime(28_000 - 3_500));
    typeEvery100msUntil(30_000);
    expect(onComplete).toHaveBeenCalledTimes(1);
    expect((onComplete.mock.calls[0] as [TypingSnapshot])[0].metrics.elapsedMs).toBe(30_000);
    expect(screen.getByText("Session Complete")).toBeTruthy();
  });

  it("keeps counting down after the wall clock is set back, and ends the run after its time of typing", () => {
    vi.useFakeTimers({ now: 0 });
    const onComplete = vi.fn();
    renderSession({ targetText: "a".repeat(100), timeLimitSec: 30, onComplete });
    const timeLeft = () => document.querySelector('[data-metric="Time Left"] .typing-metric-value')?.textContent;
    typeEnglish("a");
    act(() => vi.advanceTimersByTime(10_000));
    expect(timeLeft()).toBe("20s");
    vi.setSystemTime(Date.now() - 120_000);
    act(() => vi.advanceTimersByTime(1_500));
    expect(timeLeft()).toBe("19s");
    act(() => vi.advanceTimersByTime(19_000));
    expect(onComplete).toHaveBeenCalledTimes(1);
    expect((onComplete.mock.calls[0] as [TypingSnapshot])[0].metrics.elapsedMs).toBe(30_000);
  });
});

describe("a new target", () => {
  it("ends the drill for good and starts a fresh run", () => {
    const { rerender } = renderSession({ title: "T", targetText: "ab" });
    typeEnglish("xb");
    fireEvent.click(screen.getByRole("button", { name: "Practice Mistyped Words" }));
    expect(screen.getByText(`T${MISTYPED_TITLE_SUFFIX}`)).toBeTruthy();
    rerender(<TypingSession title="T" targetText="cd" examHallMode />);
    expect(screen.queryByText(`T${MISTYPED_TITLE_SUFFIX}`)).toBeNull();
    expect(state()).toMatchObject({ typed: "", chars: 0 });
    rerender(<TypingSession title="T" targetText="ab" examHallMode />);
    expect(screen.queryByText(`T${MISTYPED_TITLE_SUFFIX}`)).toBeNull();
    expect(screen.getByTestId("status-strip").textContent).toContain("Characters: 0 / 2");
  });

  it("tells the screen of every new run, and of a start over only outside the drill", () => {
    const onRestart = vi.fn();
    const onNewRun = vi.fn();
    const calls = () => [onRestart.mock.calls.length, onNewRun.mock.calls.length];
    renderSession({ targetText: "ab", onRestart, onNewRun });
    expect(calls()).toEqual([0, 1]);
    typeEnglish("a");
    fireEvent.click(screen.getByRole("button", { name: "Restart" }));
    expect(calls()).toEqual([1, 2]);
    typeEnglish("xb");
    fireEvent.click(screen.getByRole("button", { name: "Practice Again" }));
    expect(calls()).toEqual([2, 3]);

    typeEnglish("xb");
    fireEvent.click(screen.getByRole("button", { name: "Practice Mistyped Words" }));
    expect(calls()).toEqual([2, 4]);
    fireEvent.click(screen.getByRole("button", { name: "Restart" }));
    typeEnglish(Array(12).fill("ab").join(" "));
    fireEvent.click(screen.getByRole("button", { name: "Practice Again" }));
    expect(calls()).toEqual([2, 6]);
    typeEnglish(Array(12).fill("ab").join(" "));
    fireEvent.click(screen.getByRole("button", { name: "Back to Original" }));
    expect(calls()).toEqual([3, 7]);
  });
});

describe("status strip", () => {
  it.each([
    ["", 0],
    ["the quick", 2],
    ["the quick ", 2],
    ["the quick b", 3],
  ])("after %j counts %i words begun", (typed, begun) => {
    renderSession({ targetText: "the quick brown fox", backspaceMode: "current_word" });
    typeEnglish(typed);
    const strip = screen.getByTestId("status-strip").textContent;
    expect(strip).toContain(`Words: ${begun} / 4`);
    expect(strip).toContain(`Pending: ${4 - begun}`);
    expect(strip).toContain("BS: 1-Word");
  });
});

describe("the box's window of single units", () => {
  it("moves in a frame after the keystroke's and the keyboard's, not in the keystroke's own", () => {
    vi.useFakeTimers({ now: 0 });
    const target = "abcd ".repeat(200);
    renderSession({ targetText: target, examHallMode: false });
    // The first segment is unit 0 alone while the window starts there, the merged run before it after.
    const firstSegment = () => box().querySelector("span")?.textContent;
    // The window's start moves from unit 0 to unit 128 once the cursor reaches unit 348.
    // One render for the lot: the run takes each key at once, and the window moves only from unit 348 on.
    act(() => typeEnglish(target.slice(0, 347)));
    act(() => vi.advanceTimersByTime(100));
    expect(firstSegment()).toBe("a");
    typeEnglish(target[347]);
    act(() => vi.advanceTimersByTime(16));
    expect(firstSegment()).toBe("a");
    act(() => vi.advanceTimersByTime(100));
    expect(firstSegment()).toBe(target.slice(0, 128));
    expect(box().textContent).toContain(target.slice(100, 900));
  });
});

describe("the pressed key on the on-screen keyboard", () => {
  it("is let go when the window loses the focus, where the key's release never arrives", async () => {
    renderSession({ targetText: "abc", examHallMode: false, showKeyboardDefault: true });
    const pressed = () => [...document.querySelectorAll('[data-style="pressed"]')].map((k) => k.getAttribute("data-code"));
    down("Shift", "ShiftLeft", { shiftKey: true });
    await waitFor(() => expect(pressed()).toEqual(["ShiftLeft"]));
    act(() => {
      window.dispatchEvent(new FocusEvent("blur"));
    });
    await waitFor(() => expect(pressed()).toEqual([]));
  });
});
