// The toolbar's stored preferences and display controls, through the whole session view.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DARK_TYPING_KEY, HINDI_FONT_KEY, SOUND_KEY, SOUND_VOLUME_KEY } from "./sessionPrefs";
import { TypingSession, type TypingSessionProps } from "./TypingSession";

const box = () => screen.getByRole("textbox", { name: "Typing practice input area" });
const button = (name: string) => screen.getByRole("button", { name });
const renderSession = (props: Partial<TypingSessionProps> = {}) =>
  render(<TypingSession title="Drill" targetText="abc def" {...props} />);

/** A stand-in audio output that counts the contexts made and the tones started. */
function installAudio() {
  const made = vi.fn();
  const started: string[] = [];
  class FakeContext {
    state = "running";
    currentTime = 0;
    destination = {};
    constructor() {
      made();
    }
    resume = () => Promise.resolve();
    close = () => Promise.resolve();
    createGain = () => ({
      gain: { setValueAtTime: vi.fn(), exponentialRampToValueAtTime: vi.fn() },
      connect: vi.fn(),
    });
    createOscillator = () => {
      const osc = {
        type: "",
        frequency: { setValueAtTime: vi.fn() },
        connect: vi.fn(),
        start: () => started.push(osc.type),
        stop: vi.fn(),
      };
      return osc;
    };
  }
  vi.stubGlobal("AudioContext", FakeContext);
  return { made, started };
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe("stored preferences", () => {
  it.each([
    [null, "Med"],
    ["2", "Med"],
    ["0.4", "Low"],
    ["1.8", "High"],
    ["", "Med"],
  ])("stored volume %j reads as %s", (stored, label) => {
    if (stored !== null) localStorage.setItem(SOUND_VOLUME_KEY, stored);
    renderSession();
    expect(screen.getByTitle("Cycle key sound volume").textContent).toBe(label);
  });

  it("cycles the volume Low, Med, High and back, storing each step", () => {
    localStorage.setItem(SOUND_VOLUME_KEY, "1.8");
    renderSession();
    const volume = () => screen.getByTitle("Cycle key sound volume");
    fireEvent.click(volume());
    expect([volume().textContent, localStorage.getItem(SOUND_VOLUME_KEY)]).toEqual(["Low", "0.4"]);
    fireEvent.click(volume());
    expect([volume().textContent, localStorage.getItem(SOUND_VOLUME_KEY)]).toEqual(["Med", "1"]);
  });

  it("with sound off shows no volume and never makes an audio context", () => {
    const audio = installAudio();
    localStorage.setItem(SOUND_KEY, "false");
    renderSession();
    expect(button("Sound Off")).toBeTruthy();
    expect(screen.queryByTitle("Cycle key sound volume")).toBeNull();
    fireEvent.keyDown(box(), { key: "x", code: "KeyX" });
    fireEvent.keyDown(box(), { key: "b", code: "KeyB" });
    expect(audio.made).not.toHaveBeenCalled();
  });

  it("with sound on plays a click for a right key and a buzz for a wrong one from one context", () => {
    const audio = installAudio();
    renderSession();
    fireEvent.keyDown(box(), { key: "a", code: "KeyA" });
    fireEvent.keyDown(box(), { key: "x", code: "KeyX" });
    expect(audio.started).toEqual(["triangle", "sawtooth"]);
    expect(audio.made).toHaveBeenCalledTimes(1);
    fireEvent.click(button("Sound On"));
    expect(localStorage.getItem(SOUND_KEY)).toBe("false");
    fireEvent.keyDown(box(), { key: "c", code: "KeyC" });
    expect(audio.started).toHaveLength(2);
  });

  it("a stored font it does not know selects Mangal", () => {
    localStorage.setItem(HINDI_FONT_KEY, "foo");
    renderSession({ layoutId: "hi_inscript" });
    const select = screen.getByRole("combobox", { name: "Hindi font style" }) as HTMLSelectElement;
    expect(select.value).toBe("mangal");
    expect(box().style.fontFamily).toMatch(/^"?'?Mangal/);
    fireEvent.change(select, { target: { value: "noto" } });
    expect(localStorage.getItem(HINDI_FONT_KEY)).toBe("noto");
    expect(box().style.fontFamily).toMatch(/^"?'?Noto Sans Devanagari/);
    expect(box().className).toContain("font-hindi");
  });

  it("English has no font choice and uses the monospace family", () => {
    renderSession();
    expect(screen.queryByRole("combobox", { name: "Hindi font style" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Shortcuts" })).toBeNull();
    expect(box().className).toContain("font-mono");
  });

  it("toggles and stores the dark surface", () => {
    localStorage.setItem(DARK_TYPING_KEY, "1");
    renderSession();
    // The box has the focus from the start of the run.
    expect(box().className).toContain("bg-slate-900");
    fireEvent.click(button("Light"));
    expect(localStorage.getItem(DARK_TYPING_KEY)).toBe("0");
    expect(box().className).toContain("bg-white");
    fireEvent.click(button("Dark"));
    expect(localStorage.getItem(DARK_TYPING_KEY)).toBe("1");
  });

  it("keeps working when storage refuses every read and write", () => {
    const failing = vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    const failingWrite = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("denied");
    });
    try {
      renderSession();
      expect(screen.getByTitle("Cycle key sound volume").textContent).toBe("Med");
      fireEvent.click(button("Dark"));
      expect(button("Light")).toBeTruthy();
    } finally {
      failing.mockRestore();
      failingWrite.mockRestore();
    }
  });
});

describe("display controls", () => {
  it("font size steps by 2 between 14 and 32 and starts at 24 on Hindi", () => {
    renderSession();
    const size = () => screen.getByTestId("font-size").textContent;
    expect(size()).toBe("20px");
    for (let i = 0; i < 10; i++) fireEvent.click(screen.getByTitle("Increase font size"));
    expect(size()).toBe("32px");
    expect(box().style.fontSize).toBe("32px");
    for (let i = 0; i < 12; i++) fireEvent.click(screen.getByTitle("Decrease font size"));
    expect(size()).toBe("14px");
  });

  it("starts Hindi at 24 pixels, also when the layout turns Hindi during the session", () => {
    renderSession({ layoutId: "hi_remington_gail" });
    expect(screen.getByTestId("font-size").textContent).toBe("24px");
    cleanup();
    const { rerender } = renderSession();
    fireEvent.click(screen.getByTitle("Increase font size"));
    rerender(<TypingSession title="Drill" targetText="abc def" layoutId="hi_inscript" />);
    expect(screen.getByTestId("font-size").textContent).toBe("24px");
    // Another Hindi layout keeps the size the student chose.
    fireEvent.click(screen.getByTitle("Decrease font size"));
    rerender(<TypingSession title="Drill" targetText="abc def" layoutId="hi_krutidev_010" />);
    expect(screen.getByTestId("font-size").textContent).toBe("22px");
    rerender(<TypingSession title="Drill" targetText="abc def" layoutId="en_qwerty" />);
    expect(screen.getByTestId("font-size").textContent).toBe("20px");
  });

  it.each([
    [45, false, "Time Left"],
    [30, true, "Time Left"],
    [null, false, "Elapsed"],
  ])("with a limit of %s the time card is red before the first key: %s", (limit, red, label) => {
    renderSession({ timeLimitSec: limit });
    const card = document.querySelector(`[data-metric="${label}"]`)!;
    expect(card.className.includes("from-red-600")).toBe(red);
  });

  it("turns the time card red at 30 seconds left", () => {
    vi.useFakeTimers({ now: 0 });
    renderSession({ timeLimitSec: 45 });
    fireEvent.keyDown(box(), { key: "a", code: "KeyA" });
    const card = () => document.querySelector('[data-metric="Time Left"]')!;
    act(() => vi.advanceTimersByTime(14_000));
    expect(card().className).not.toContain("from-red-600");
    act(() => vi.advanceTimersByTime(1_000));
    expect(card().textContent).toContain("30s");
    expect(card().className).toContain("from-red-600");
  });

  it("hides and shows the keyboard and sets the box height", () => {
    renderSession();
    expect(screen.getByLabelText("On-screen keyboard visualization")).toBeTruthy();
    expect(box().className).toContain("h-[126px]");
    fireEvent.click(button("Hide Keyboard"));
    expect(screen.queryByLabelText("On-screen keyboard visualization")).toBeNull();
    expect(box().className).toContain("h-[295px]");
    fireEvent.click(button("Show Keyboard"));
    expect(screen.getByLabelText("On-screen keyboard visualization")).toBeTruthy();
  });

  it("full screen covers the page and F11 and Escape switch it", () => {
    renderSession();
    fireEvent.click(button("Full Screen"));
    expect(screen.getByTestId("typing-full-screen")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByTestId("typing-full-screen")).toBeNull();
    fireEvent.keyDown(window, { key: "F11" });
    expect(button("Exit Full Screen")).toBeTruthy();
    // A held F11 repeats: it switches once, and its repeats do nothing, the browser's own action included.
    expect(fireEvent.keyDown(window, { key: "F11", repeat: true })).toBe(false);
    expect(button("Exit Full Screen")).toBeTruthy();
    fireEvent.keyDown(window, { key: "F11" });
    expect(button("Full Screen")).toBeTruthy();
  });

  it("word-only highlight marks only the current word and none hides right from wrong", () => {
    const { unmount } = renderSession({ highlightMode: "word_only" });
    fireEvent.keyDown(box(), { key: "x", code: "KeyX" });
    expect(document.querySelectorAll(".bg-sky-100").length).toBeGreaterThan(0);
    expect(document.querySelector(".bg-red-100")).toBeNull();
    unmount();
    renderSession({ disableLiveHighlight: true });
    fireEvent.keyDown(box(), { key: "x", code: "KeyX" });
    fireEvent.keyDown(box(), { key: "b", code: "KeyB" });
    const typed = Array.from(box().querySelectorAll("span")).slice(0, 2);
    expect(typed.map((s) => s.className.split(" ")[0])).toEqual(["text-gray-600", "text-gray-600"]);
  });

  it("the focus hint shows while the box is not focused", () => {
    renderSession();
    fireEvent.blur(box());
    expect(screen.getByText("Click inside the typing box above to focus and start typing.")).toBeTruthy();
    fireEvent.focus(box());
    expect(screen.queryByText(/Click inside the typing box/)).toBeNull();
  });
});

describe("a toolbar that stays put", () => {
  const toolbar = () => screen.getByRole("toolbar", { name: "Typing session tools" });
  const chars = () => /Characters: (\d+)/.exec(screen.getByTestId("status-strip").textContent ?? "")?.[1];

  it("keeps a place for the pause button and the volume while they are not shown", () => {
    renderSession();
    const slots = toolbar().children.length;
    // Not shown: out of reach of the pointer, the keyboard and assistive technology.
    expect(screen.queryByRole("button", { name: "Pause" })).toBeNull();
    fireEvent.keyDown(box(), { key: "a", code: "KeyA" });
    expect(button("Pause")).toBeTruthy();
    fireEvent.click(button("Sound On"));
    expect(screen.queryByTitle("Cycle key sound volume")).toBeNull();
    fireEvent.click(button("Pause"));
    expect(button("Resume")).toBeTruthy();
    expect(toolbar().children.length).toBe(slots);
  });

  it.each([
    ["A+", () => screen.getByTitle("Increase font size")],
    ["Auto Scroll", () => screen.getByRole("checkbox", { name: "Auto Scroll" })],
    ["Stop on Error", () => screen.getByRole("checkbox", { name: "Stop on Error" })],
    ["Sound On", () => button("Sound On")],
    ["Med", () => screen.getByTitle("Cycle key sound volume")],
    ["Hide Keyboard", () => button("Hide Keyboard")],
    ["Dark", () => button("Dark")],
  ])("after %s the next key still reaches the typing box", async (_, control) => {
    renderSession();
    await userEvent.click(control());
    await waitFor(() => expect(document.activeElement).toBe(box()));
    await userEvent.keyboard("a");
    expect(chars()).toBe("1");
  });

  it("after a choice of Hindi font the next key reaches the typing box", async () => {
    renderSession({ layoutId: "hi_inscript" });
    await userEvent.selectOptions(screen.getByRole("combobox", { name: "Hindi font style" }), "noto");
    await waitFor(() => expect(document.activeElement).toBe(box()));
  });

  it("letters typed into the Hindi font list spell out a font, and a choice from the open list hands the keys back", async () => {
    renderSession({ layoutId: "hi_inscript" });
    const select = screen.getByRole("combobox", { name: "Hindi font style" }) as HTMLSelectElement;
    const nextFrame = () => act(() => new Promise((done) => requestAnimationFrame(() => done(undefined))));
    select.focus();
    // A closed list changes within its key's task; handing the keys back there sent the next letter to the run.
    fireEvent.keyDown(select, { key: "n" });
    fireEvent.change(select, { target: { value: "nirmala" } });
    await nextFrame();
    expect(document.activeElement).toBe(select);
    fireEvent.keyDown(select, { key: " " });
    await act(() => new Promise((done) => setTimeout(done)));
    fireEvent.change(select, { target: { value: "noto" } });
    await waitFor(() => expect(document.activeElement).toBe(box()));
  });

  it("a quick click leaves the Hindi font list open, and a letter after it closed unchanged goes to the typing box", async () => {
    renderSession({ layoutId: "hi_inscript" });
    const select = screen.getByRole("combobox", { name: "Hindi font style" }) as HTMLSelectElement;
    const font = select.value;
    fireEvent.mouseDown(select);
    select.focus();
    fireEvent.click(select);
    await act(() => new Promise((done) => requestAnimationFrame(() => done(undefined))));
    expect(document.activeElement).toBe(select);
    // Not prevented, the letter would choose a font by its first letter.
    expect(fireEvent.keyDown(select, { key: "n" })).toBe(false);
    await waitFor(() => expect(document.activeElement).toBe(box()));
    expect(select.value).toBe(font);
  });
});
