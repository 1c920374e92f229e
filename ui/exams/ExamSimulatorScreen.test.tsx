import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { TypingSessionProps } from "../typing/TypingSession";
import type { TypingSnapshot } from "../typing/engine";
import type { TypingMetrics } from "../typing/metrics";
import type { SaveTypingTestResultInput, TypingTestResult } from "../app/types";
import { GUEST_NOT_SAVED_MESSAGE } from "../app/guest";
import { deferred } from "../app/testing/deferred";

// The typing session is replaced by a stand-in that shows the properties it gets and finishes a run on request.
// With `layerUp` it covers the page as its full screen does.
const session = vi.hoisted(() => ({ props: null as TypingSessionProps | null, mounts: 0, layerUp: false }));
vi.mock("../typing/TypingSession", async () => {
  const { useEffect, useRef } = await import("react");
  const { useInertOutside } = await import("../app/useInertOutside");
  return {
    TypingSession: (props: TypingSessionProps) => {
      session.props = props;
      const layer = useRef<HTMLDivElement>(null);
      useInertOutside(session.layerUp ? layer : null);
      useEffect(() => {
        session.mounts += 1;
        session.props?.onNewRun?.();
      }, []);
      return (
        <div>
          <p data-testid="session">{props.title}</p>
          {session.layerUp && (
            <div ref={layer} data-testid="layer">
              <button type="button">Exit Full Screen</button>
              {props.fullScreenNotice}
            </div>
          )}
        </div>
      );
    },
  };
});
vi.mock("../typing/WordComparisonCard", () => ({ WordComparisonCard: () => <p>word comparison</p> }));
const api = vi.hoisted(() => ({ saveTypingTestResult: vi.fn() }));
vi.mock("../app/commandApi", () => api);

const { ExamSimulatorScreen } = await import("./ExamSimulatorScreen");
const { countExamWords } = await import("./passages");

const metrics = (change: Partial<TypingMetrics>): TypingMetrics => ({
  elapsedMs: 300_000,
  elapsedSec: 300,
  typedChars: 1000,
  correctChars: 990,
  uncorrectedErrors: 10,
  correctedErrors: 4,
  backspaceCount: 6,
  grossCpm: 200,
  netCpm: 190,
  grossWpm: 40,
  netWpm: 38,
  accuracy: 99,
  keystrokeAccuracy: 98,
  ...change,
});

const snapshotOf = (m: TypingMetrics): TypingSnapshot => ({
  phase: "completed",
  cursor: m.typedChars,
  totalTargetChars: m.typedChars,
  remainingSec: 0,
  characters: [],
  metrics: m,
});

const STARTED = "2026-03-04T05:06:07.089Z";

function finishRun(change: Partial<TypingMetrics> = {}) {
  act(() => {
    session.props!.onRunEnded?.();
    session.props!.onComplete!(snapshotOf(metrics(change)), STARTED);
  });
}

const stored = (input: SaveTypingTestResultInput, code: string | null): TypingTestResult => ({
  ...input,
  passageId: input.passageId ?? null,
  id: "r-1",
  completedAt: "2026-03-04T05:11:07+00:00",
  certificateCode: code,
  syncStatus: "pending",
});

const button = (name: string | RegExp) => screen.getByRole("button", { name });
const pressed = (name: string) => button(name).getAttribute("aria-pressed") === "true";
const ticked = (name: string) => (screen.getByRole("checkbox", { name }) as HTMLInputElement).checked;

async function openPreset(user: ReturnType<typeof userEvent.setup>, id: string) {
  const card = document.querySelector<HTMLButtonElement>(`[data-preset="${id}"]`);
  if (!card) throw new Error(`no card for ${id}`);
  await user.click(card);
}

function renderScreen(desktopActive = false, studentId = "s-1") {
  const user = userEvent.setup({ delay: null });
  const view = render(<ExamSimulatorScreen studentId={studentId} desktopActive={desktopActive} />);
  return { user, ...view };
}

beforeEach(() => {
  session.props = null;
  session.mounts = 0;
  api.saveTypingTestResult.mockReset();
});

afterEach(() => vi.restoreAllMocks());

describe("exam list", () => {
  it("lists the categories and filters by chip, language and search", async () => {
    const { user } = renderScreen();
    expect(screen.getByText("Competitive Exam Practice Simulator")).toBeTruthy();
    expect(screen.getAllByRole("region").map((r) => r.getAttribute("aria-label"))).toHaveLength(8);
    expect(document.querySelectorAll("[data-preset]")).toHaveLength(49);
    const allIndia = screen.getByRole("region", { name: "All India Level Exams" });
    expect(within(allIndia).getByText("9 Exam Groups")).toBeTruthy();
    expect(screen.getByText(/You can use this pattern for all typing exams/)).toBeTruthy();

    const card = document.querySelector<HTMLElement>('[data-preset="mp-hc-en"]')!;
    expect(card.title).toBe("Open MP High Court Exam (English) (35 WPM • 95%)");
    expect(card.textContent).toContain("35 WPM • 10m");
    expect(card.textContent).toContain("Configure →");
    expect(document.querySelector('[data-preset="number-typing-drill"]')!.textContent).toContain("NUM");

    await user.click(button("Hindi"));
    expect(document.querySelectorAll("[data-preset]")).toHaveLength(25);
    await user.click(button("Bihar Exams"));
    expect(document.querySelectorAll("[data-preset]")).toHaveLength(4);
    expect(pressed("Bihar Exams")).toBe(true);
    await user.click(button("All Exams (49)"));
    await user.click(button("All"));
    fireEvent.change(screen.getByPlaceholderText("Search SSC, RRB, Beltron, CPCT..."), { target: { value: "cpct" } });
    expect(document.querySelectorAll("[data-preset]")).toHaveLength(3);
    expect(screen.getByText("1 Exam Group")).toBeTruthy();
  });
});

describe("exam setup", () => {
  it("opens a court preset without backspace with its rules", async () => {
    const { user } = renderScreen();
    await openPreset(user, "high-court-en");
    expect(screen.getByText("Exam Practice › Court Legal Matter ›", { exact: false })).toBeTruthy();
    expect(
      screen.getByText(
        "Official State High Court pattern • Target 40 WPM at 95% accuracy • Backspace Disabled.",
      ),
    ).toBeTruthy();
    for (const text of ["40 WPM", "95%", "10 min", "English (QWERTY)"]) expect(screen.getByText(text)).toBeTruthy();
    expect(pressed("Official (10m)")).toBe(true);
    expect(pressed("Disabled")).toBe(true);
    expect(pressed("No Highlight")).toBe(true);
    expect([ticked("Word Limit"), ticked("Paragraphs"), ticked("Allow Tabs"), ticked("Correction")]).toEqual([
      true,
      true,
      true,
      false,
    ]);
    expect([ticked("Keystroke Limit"), ticked("SSC/Court UI"), ticked("Scrollbar"), ticked("Keyboard")]).toEqual([
      false,
      true,
      true,
      false,
    ]);
    expect((screen.getByRole("spinbutton", { name: "Word limit value" }) as HTMLInputElement).value).toBe("400");
    expect(screen.getByText("2. Select Exam Passage (32 Available)")).toBeTruthy();

    // The second click of a double click on the preset's card lands here: the setup stays in sight.
    fireEvent.click(button("Start Exam Simulation (10 min)"), { detail: 2 });
    expect(session.props).toBeNull();
    await user.click(button("Start Exam Simulation (10 min)"));
    const p = session.props!;
    expect(p).toMatchObject({
      title: "Judicial & Clerical Accuracy",
      layoutId: "en_qwerty",
      allowBackspace: false,
      backspaceMode: "disabled",
      timeLimitSec: 600,
      showKeyboardDefault: false,
      examHallMode: true,
      highlightMode: "none",
      disableLiveHighlight: true,
      allowParagraphs: true,
      allowTabs: true,
      canPause: false,
      nextLabel: "Back to Exam Setup",
    });
    expect(countExamWords(p.targetText)).toBe(400);
    expect(p.targetText).not.toContain("\n");
    expect(screen.getByText("Backspace Disabled")).toBeTruthy();
    expect(screen.getByText("10 min")).toBeTruthy();
  });

  it("changes the length and the correction rules", async () => {
    const { user } = renderScreen();
    await openPreset(user, "upsssc-en");
    expect(button("Official (5m)")).toBeTruthy();
    await user.click(button("20m"));
    await user.click(button("One Word"));
    await user.click(screen.getByRole("checkbox", { name: "Correction" }));
    expect(pressed("Disabled")).toBe(true);
    await user.click(screen.getByRole("checkbox", { name: "Correction" }));
    expect(pressed("Full")).toBe(true);
    await user.click(button("Disabled"));
    expect(ticked("Correction")).toBe(false);

    // An emptied keystroke field gives 10000 characters.
    await user.click(screen.getByRole("checkbox", { name: "Keystroke Limit" }));
    await user.clear(screen.getByRole("spinbutton", { name: "Keystroke limit value" }));
    expect((screen.getByRole("spinbutton", { name: "Keystroke limit value" }) as HTMLInputElement).value).toBe("");
    await user.click(button("Start Exam Simulation (20 min)"));
    expect(session.props).toMatchObject({ timeLimitSec: 1200, backspaceMode: "disabled", allowBackspace: false });
    expect(session.props!.targetText.length).toBeLessThanOrEqual(10000);
    expect(session.props!.targetText.length).toBeGreaterThan(9990);

    // The thresholds stay the preset's.
    finishRun({ netWpm: 30, accuracy: 95 });
    expect(screen.getByText("Exam Qualified!")).toBeTruthy();
    // The focus comes to the result at the end; its name is the verdict.
    expect(screen.getByRole("group", { name: "Exam Qualified!" }).contains(screen.getByTestId("exam-verdict-line"))).toBe(true);
    expect(screen.getByTestId("exam-verdict-line").textContent).toBe(
      "Speed: 30 WPM (Required: 30 WPM) • Accuracy: 95% (Required: 95%)",
    );
  });

  it("resets passage and rules when a preset is reopened, but keeps the custom text", async () => {
    const { user } = renderScreen();
    await openPreset(user, "cpct-en");
    await user.selectOptions(screen.getByRole("combobox", { name: "Select exam passage" }), "4");
    expect(screen.getByText("Passage #5")).toBeTruthy();
    await user.click(button("Browse All"));
    fireEvent.change(screen.getByPlaceholderText("Filter passages by title, topic, or words..."), {
      target: { value: "railways" },
    });
    const grid = screen.getByPlaceholderText("Filter passages by title, topic, or words...").parentElement!;
    expect(within(grid).getAllByRole("button").map((b) => b.textContent)).toEqual([
      "#6TransportIndian Railways & Logistics Network",
    ]);
    await user.click(button("Full"));
    await user.click(button("Custom / .txt"));
    expect(button(/Start Exam Simulation/).hasAttribute("disabled")).toBe(true);
    fireEvent.change(screen.getByRole("textbox", { name: "Custom passage text" }), {
      target: { value: "  my own words here  " },
    });
    expect(screen.getByText("Words: 4 • Characters: 17")).toBeTruthy();

    await user.click(button("Back to All Exams"));
    // The list's first control after its search field has the focus: a caret left there would blink for ever.
    expect(document.activeElement?.tagName).toBe("BUTTON");
    await openPreset(user, "cpct-en");
    expect(pressed("Custom / .txt")).toBe(true);
    expect((screen.getByRole("textbox", { name: "Custom passage text" }) as HTMLTextAreaElement).value).toBe(
      "  my own words here  ",
    );
    expect(pressed("Word Only")).toBe(true);
    await user.click(button("Exam Passages"));
    expect(screen.getByText("Passage #1")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Browse All" })).toBeTruthy();
  });

  it("previews a passage with its base words, and Hindi in the Devanagari font", async () => {
    const { user } = renderScreen();
    await openPreset(user, "ssc-cgl-hi");
    const preview = screen.getByTestId("passage-preview");
    expect(preview.textContent).toContain("~33 base words (auto-looped for 15m)");
    expect(preview.querySelector(".font-hindi")).toBeTruthy();
    expect(preview.querySelector(".font-hindi")?.getAttribute("lang")).toBe("hi");
    const select = screen.getByRole("combobox", { name: "Select exam passage" });
    expect(select.className).toContain("font-hindi");
    expect(within(select).getAllByRole("option")[1].textContent).toBe(
      "#2: बिहार राज्य ई-गवर्नेंस एवं डेटा संधारण (ई-गवर्नेंस)",
    );
    vi.spyOn(Math, "random").mockReturnValue(0.999);
    await user.click(button("Random"));
    expect(screen.getByText("Passage #32")).toBeTruthy();
  });
});

describe("exam run", () => {
  it("shows the verdict and the preview code in Web Preview, saving nothing", async () => {
    const { user } = renderScreen(false);
    await openPreset(user, "ssc-cgl-en");
    await user.click(button("Start Exam Simulation (15 min)"));
    finishRun({ typedChars: 797, correctChars: 796, uncorrectedErrors: 1, correctedErrors: 3, netWpm: 42.5, accuracy: 96.17 });
    expect(screen.getByText("Exam Qualified!")).toBeTruthy();
    expect(screen.getByTestId("exam-verdict-line").textContent).toBe(
      "Speed: 42.5 WPM (Required: 35 WPM) • Accuracy: 96.17% (Required: 95%)",
    );
    expect(screen.getByTestId("exam-strokes-line").textContent).toBe(
      "SSC / Court Metrics — Gross Strokes: 800 • Net Strokes: 795 • Full Mistakes: 1 • Half Mistakes: 3 • Error %: 0.31%",
    );
    expect(screen.getByTestId("exam-certificate").textContent).toBe("Certificate Code: VLR-EXAM-PREVIEW");
    expect(screen.getByText("word comparison")).toBeTruthy();

    finishRun({ netWpm: 20 });
    expect(screen.getByText("Did Not Meet Qualifying Cutoff")).toBeTruthy();
    expect(screen.queryByTestId("exam-certificate")).toBeNull();
    expect(api.saveTypingTestResult).not.toHaveBeenCalled();

    const print = vi.spyOn(window, "print").mockImplementation(() => undefined);
    await user.click(button("Print / PDF Scorecard"));
    expect(print).toHaveBeenCalled();

    await user.click(button("Exit Exam"));
    expect(screen.getByText("1. Session Length & Exam Rules")).toBeTruthy();
    expect(document.activeElement).not.toBe(document.body);
    await user.click(button("Start Exam Simulation (15 min)"));
    expect(screen.queryByTestId("exam-result")).toBeNull();
    expect(session.mounts).toBe(2);
  });

  it.each([
    [false, "smooth"],
    [true, "auto"],
  ])("brings the verdict into view with the focus, without the glide under reduced motion (%s)", async (reduced, behavior) => {
    vi.stubGlobal("matchMedia", (query: string) => ({ matches: reduced && query.includes("reduce") }));
    const scroll = vi.fn();
    Element.prototype.scrollIntoView = scroll;
    try {
      const { user } = renderScreen(false);
      await openPreset(user, "ssc-cgl-en");
      await user.click(button("Start Exam Simulation (15 min)"));
      finishRun({ netWpm: 42.5, accuracy: 96.17 });
      expect(scroll).toHaveBeenCalledWith({ block: "start", behavior });
      expect(document.activeElement?.contains(screen.getByTestId("exam-verdict-line"))).toBe(true);
    } finally {
      Reflect.deleteProperty(Element.prototype, "scrollIntoView");
      vi.unstubAllGlobals();
    }
  });

  it("leaves the focus in the session's full screen when a run ends under it, and says there if it was not saved", async () => {
    session.layerUp = true;
    try {
      const { user } = renderScreen(true);
      await openPreset(user, "ssc-cgl-en");
      await user.click(button("Start Exam Simulation (15 min)"));
      const exit = button("Exit Full Screen");
      exit.focus();
      const save = deferred<TypingTestResult>();
      api.saveTypingTestResult.mockReturnValueOnce(save.promise);
      finishRun({ netWpm: 42.5, accuracy: 96.17 });
      expect(document.activeElement).toBe(exit);
      expect(screen.getByTestId("exam-verdict-line").closest("[inert]")).not.toBeNull();
      await act(async () => save.reject("database is locked"));
      expect(within(screen.getByTestId("layer")).getByRole("alert").textContent).toBe(
        "The result could not be saved: database is locked",
      );
    } finally {
      session.layerUp = false;
    }
  });

  it("stores each run and shows its certificate code, never a late one on another run", async () => {
    const { user } = renderScreen(true);
    await openPreset(user, "cpct-hi-inscript");
    await user.selectOptions(screen.getByRole("combobox", { name: "Select exam passage" }), "2");
    await user.click(button("Start Exam Simulation (15 min)"));

    const first = deferred<TypingTestResult>();
    api.saveTypingTestResult.mockReturnValueOnce(first.promise);
    finishRun({ netWpm: 25, accuracy: 92.5 });
    const input = api.saveTypingTestResult.mock.calls[0][0] as SaveTypingTestResultInput;
    expect(input).toEqual({
      studentId: "s-1",
      passageId: "hi-exam-02",
      layoutId: "layout-hi-inscript",
      startedAt: STARTED,
      durationSec: 300,
      grossWpm: 40,
      netWpm: 25,
      cpm: 190,
      accuracy: 92.5,
      charsCorrect: 990,
      charsIncorrect: 10,
      backspaceCount: 6,
      passed: true,
    });
    expect(screen.getByText("Exam Qualified!")).toBeTruthy();
    expect(screen.queryByTestId("exam-certificate")).toBeNull();
    await act(async () => first.resolve(stored(input, "VLR-2026-ABC")));
    expect(screen.getByTestId("exam-certificate").textContent).toBe("Certificate Code: VLR-2026-ABC");

    // A reply that arrives after its run was left lands nowhere.
    const second = deferred<TypingTestResult>();
    api.saveTypingTestResult.mockReturnValueOnce(second.promise);
    finishRun();
    await user.click(button("Exit Exam"));
    await user.click(button("Start Exam Simulation (15 min)"));
    const third = deferred<TypingTestResult>();
    api.saveTypingTestResult.mockReturnValueOnce(third.promise);
    finishRun({ accuracy: 80 });
    await act(async () => second.resolve(stored(input, "VLR-LATE")));
    expect(screen.getByText("Did Not Meet Qualifying Cutoff")).toBeTruthy();
    // A run below the cutoff is stored as not passed.
    expect(api.saveTypingTestResult.mock.calls[2][0]).toMatchObject({ accuracy: 80, passed: false });
    expect(screen.queryByTestId("exam-certificate")).toBeNull();
    // A refused save keeps the verdict, shows no code, and says the run was not stored.
    await act(async () => third.reject("Failed to begin save_typing_test_result: database is locked"));
    expect(screen.getByText("Did Not Meet Qualifying Cutoff")).toBeTruthy();
    expect(screen.queryByTestId("exam-certificate")).toBeNull();
    expect(screen.getByRole("alert").textContent).toBe(
      "The result could not be saved: Failed to begin save_typing_test_result: database is locked",
    );
    expect(api.saveTypingTestResult).toHaveBeenCalledTimes(3);
  });

  it("after a switch, the next student is back at the setup, not at the last student's verdict", async () => {
    const { user, rerender } = renderScreen(true);
    await openPreset(user, "cpct-hi-inscript");
    await user.click(button("Start Exam Simulation (15 min)"));
    // A run still going when the student switches is left alone.
    rerender(<ExamSimulatorScreen studentId="s-2" desktopActive />);
    expect(session.props).not.toBeNull();
    api.saveTypingTestResult.mockReturnValueOnce(deferred<TypingTestResult>().promise);
    finishRun();
    expect(screen.getByText("Exam Qualified!")).toBeTruthy();
    rerender(<ExamSimulatorScreen studentId="s-3" desktopActive />);
    expect(screen.queryByText("Exam Qualified!")).toBeNull();
    expect(button("Start Exam Simulation (15 min)")).toBeTruthy();

    // Begun again by "Practice Again", the run goes on; only the verdict of the run before goes.
    await user.click(button("Start Exam Simulation (15 min)"));
    api.saveTypingTestResult.mockReturnValueOnce(deferred<TypingTestResult>().promise);
    finishRun();
    act(() => session.props!.onNewRun!());
    const mounts = session.mounts;
    rerender(<ExamSimulatorScreen studentId="s-4" desktopActive />);
    expect(screen.queryByText("Exam Qualified!")).toBeNull();
    expect(screen.getByTestId("session")).toBeTruthy();
    expect(session.mounts).toBe(mounts);
  });

  it("saves a custom run without a passage id, and a numeric run with its sheet", async () => {
    const { user } = renderScreen(true);
    api.saveTypingTestResult.mockImplementation(async (input: SaveTypingTestResultInput) => stored(input, null));
    await openPreset(user, "number-typing-drill");
    expect(screen.getByText("2. Select Exam Passage (32 Available)")).toBeTruthy();
    expect(screen.getByTestId("passage-preview").textContent).toContain("~21 base words");
    await user.selectOptions(screen.getByRole("combobox", { name: "Select exam passage" }), "6");
    await user.click(button("Start Exam Simulation (5 min)"));
    finishRun();
    expect(api.saveTypingTestResult.mock.calls[0][0]).toMatchObject({ passageId: "num-exam-07", layoutId: "layout-en-qwerty" });

    await user.click(button("Exit Exam"));
    await user.click(button("Custom / .txt"));
    fireEvent.change(screen.getByRole("textbox", { name: "Custom passage title" }), { target: { value: "  My Ledger " } });
    fireEvent.change(screen.getByRole("textbox", { name: "Custom passage text" }), { target: { value: "1234 5678" } });
    await user.click(button("Start Exam Simulation (5 min)"));
    expect(session.props!.title).toBe("My Ledger");
    expect(session.props!.targetText.startsWith("1234 5678 1234 5678")).toBe(true);
    finishRun();
    expect(api.saveTypingTestResult.mock.calls[1][0]).toMatchObject({ passageId: null });
  });

  it("never sends the guest placeholder to the core", async () => {
    const { user } = renderScreen(true, "preview-guest");
    await openPreset(user, "common-en");
    await user.click(button("Start Exam Simulation (15 min)"));
    finishRun();
    expect(api.saveTypingTestResult).not.toHaveBeenCalled();
    expect(screen.getByText(GUEST_NOT_SAVED_MESSAGE)).toBeTruthy();
  });
});

describe("custom .txt import", () => {
  it("takes the title from the name and the trimmed text, and reports a refused file", async () => {
    const { user } = renderScreen();
    await openPreset(user, "common-en");
    await user.click(button("Custom / .txt"));
    const picker = screen.getByTestId("custom-passage-file") as HTMLInputElement;
    await user.upload(picker, new File(["\r\n  Line one\r\nline two  \r\n"], "Mock Test.TXT", { type: "text/plain" }));
    const text = screen.getByRole("textbox", { name: "Custom passage text" }) as HTMLTextAreaElement;
    await waitFor(() => expect(text.value).toBe("Line one\nline two"));
    expect(screen.getByDisplayValue("Mock Test")).toBeTruthy();
    expect(picker.value).toBe("");

    const bad = new File([new Uint8Array([0x41, 0xff, 0xfe, 0x00])], "broken.txt", { type: "text/plain" });
    fireEvent.change(picker, { target: { files: [bad] } });
    expect(await screen.findByRole("alert")).toBeTruthy();
    expect(screen.getByDisplayValue("broken")).toBeTruthy();
    expect(text.value).toBe("Line one\nline two");
  });
});
