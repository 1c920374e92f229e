import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { GUEST_NOT_SAVED_MESSAGE } from "../app/guest";
import { TEXT_FILE_NOT_TEXT_MESSAGE } from "../app/textFile";
import type { Passage, SaveTypingTestResultInput, TypingTestResult } from "../app/types";
import type { LayoutId } from "../typing/layoutIds";
import type { TypingMetrics } from "../typing/metrics";
import type { TypingSessionProps } from "../typing/TypingSession";
import { CUSTOM_PASSAGES_KEY } from "./customPassages";
import { result, snapshotWith } from "./testing/fixtures";
import { PREVIEW_PASSAGES, countWords } from "./typingTest";
import { deferred } from "../app/testing/deferred";

const api = vi.hoisted(() => ({
  listPassages: vi.fn(),
  listTypingTestResults: vi.fn(),
  saveTypingTestResult: vi.fn(),
}));
vi.mock("../app/commandApi", () => api);

// The typing view is replaced by a stand-in that shows what it was given; a test ends a run through it.
const session = vi.hoisted(() => ({ props: null as TypingSessionProps | null, mounts: 0 }));
vi.mock("../typing/TypingSession", async () => {
  const { useEffect } = await import("react");
  return {
    TypingSession: (props: TypingSessionProps) => {
      session.props = props;
      useEffect(() => {
        session.mounts += 1;
        session.props?.onNewRun?.();
      }, []);
      return (
        <>
          <div data-testid="session">
            {props.title} • {countWords(props.targetText)} words
          </div>
          {props.notice}
        </>
      );
    },
  };
});

const { TypingTestScreen, LIBRARY_NOT_STORED_MESSAGE } = await import("./TypingTestScreen");

const PASSAGES: Passage[] = [
  { id: "passage-en-letter-bank", title: "Bank Letter", language: "en", category: "letter", difficulty: "easy", contentText: "Dear Sir, update my account.", wordCount: 5 },
  { id: "passage-en-discipline", title: "Steady Practice", language: "en", category: "general", difficulty: "easy", contentText: "Consistent daily practice pays.", wordCount: 4 },
  { id: "passage-en-ssc-sample", title: "Governance", language: "en", category: "ssc", difficulty: "hard", contentText: "Public administration matters.", wordCount: 3 },
  { id: "passage-hi-digital", title: PREVIEW_PASSAGES[1].title, language: "hi", category: "general", difficulty: "medium", contentText: PREVIEW_PASSAGES[1].contentText, wordCount: 15 },
];

interface Setup {
  studentId?: string;
  targetWpm?: number;
  desktopActive?: boolean;
  layoutId?: LayoutId;
}

function renderScreen({ studentId = "s-1", targetWpm = 35, desktopActive = true, layoutId = "en_qwerty" }: Setup = {}) {
  const onChangeLayout = vi.fn();
  const props = { studentId, targetWpm, desktopActive, layoutId, onChangeLayout };
  const view = render(<TypingTestScreen {...props} />);
  return {
    onChangeLayout,
    rerender: (next: Setup) => view.rerender(<TypingTestScreen {...props} {...next} onChangeLayout={onChangeLayout} />),
  };
}

/** Puts a text into a field at once, as a paste does. */
async function fill(name: string, text: string) {
  const field = screen.getByRole("textbox", { name });
  await userEvent.clear(field);
  await userEvent.click(field);
  await userEvent.paste(text);
}

const heading = () => screen.getByText(/^3\. Select Passage \/ Letter \/ Story/).textContent;
const startButton = () => screen.getByRole("button", { name: "Start Typing Test" }) as HTMLButtonElement;
const pressed = (group: string) =>
  within(screen.getByRole("group", { name: group }))
    .getAllByRole("button")
    .filter((b) => b.getAttribute("aria-pressed") === "true")
    .map((b) => b.textContent);
const selectedCard = () =>
  within(screen.getByTestId("passage-cards")).getByRole("button", { pressed: true }).textContent;

// A minute's run with three wrong characters left and two backspaces.
const RUN: Partial<TypingMetrics> = {
  elapsedMs: 60_000, elapsedSec: 60, typedChars: 150, correctChars: 147, uncorrectedErrors: 3, correctedErrors: 1,
  backspaceCount: 2, grossCpm: 150, netCpm: 135, grossWpm: 30, netWpm: 27, accuracy: 98, keystrokeAccuracy: 97,
};

async function complete(metrics: Partial<TypingMetrics> = {}, startedAt = "2026-12-14T10:00:00.000Z") {
  const props = session.props;
  if (!props?.onComplete) throw new Error("no running test");
  await act(async () => {
    props.onRunEnded?.();
    props.onComplete?.(snapshotWith({ ...RUN, ...metrics }), startedAt);
  });
}

/** "Practice Again" or "Restart" inside the session: the same text, a new run. */
async function practiceAgain() {
  await act(async () => session.props?.onNewRun?.());
}

function savedRecord(input: SaveTypingTestResultInput, id = "3f9a0c2b-0000"): TypingTestResult {
  return {
    ...result(id, input.passed),
    ...input,
    passageId: input.passageId ?? null,
    certificateCode: input.passed ? "VLR-2026-3F9A0C2B" : null,
  };
}

// jsdom does not scroll; the elements asked to come into view are kept.
let scrolledTo: Element[] = [];

beforeEach(() => {
  scrolledTo = [];
  Element.prototype.scrollIntoView = function (this: Element) {
    scrolledTo.push(this);
  };
  session.props = null;
  session.mounts = 0;
  api.listPassages.mockReset().mockResolvedValue(PASSAGES);
  api.listTypingTestResults.mockReset().mockResolvedValue([]);
  api.saveTypingTestResult.mockReset().mockImplementation(async (input: SaveTypingTestResultInput) => savedRecord(input));
});

describe("choosing a test", () => {
  it("offers the two samples in Web Preview and asks the core nothing", async () => {
    renderScreen({ desktopActive: false, studentId: "preview-guest" });
    expect(heading()).toBe("3. Select Passage / Letter / Story (1)");
    expect(selectedCard()).toContain("The Value of Steady Practice");
    expect(selectedCard()).toContain("23 words");
    for (const filter of ["Letters", "Stories", "Exam"]) {
      await userEvent.click(screen.getByRole("button", { name: filter }));
      expect(heading()).toBe("3. Select Passage / Letter / Story (0)");
      expect(startButton().disabled).toBe(true);
    }
    await userEvent.click(screen.getByRole("button", { name: "Passages" }));
    expect(startButton().disabled).toBe(false);
    expect(api.listPassages).not.toHaveBeenCalled();
    expect(api.listTypingTestResults).not.toHaveBeenCalled();
  });

  it("asks for every passage and the 8 latest results, and offers those of the test language", async () => {
    api.listTypingTestResults.mockResolvedValue([result("r1", true), result("r2", false, { netWpm: 18.5, accuracy: 88.25 })]);
    renderScreen();
    await waitFor(() => expect(heading()).toBe("3. Select Passage / Letter / Story (3)"));
    expect(api.listPassages).toHaveBeenCalledExactlyOnceWith(null);
    expect(api.listTypingTestResults).toHaveBeenCalledExactlyOnceWith("s-1", 8);
    expect(selectedCard()).toContain("Bank Letter");
    const rows = within(screen.getByTestId("recent-results")).getAllByRole("listitem").map((li) => li.textContent);
    expect(rows).toEqual(["29 WPM96.3% accuracy60sVLR-2026-R1Passed", "19 WPM88.3% accuracy60sRetry"]);
  });

  // Behind a sync the list can take many seconds; until it comes, no list is not an empty list.
  it.each([
    ["an empty list", (list: ReturnType<typeof deferred<Passage[]>>) => list.resolve([])],
    ["a failed read", (list: ReturnType<typeof deferred<Passage[]>>) => list.reject("Failed to prepare list_passages: busy")],
  ])("says there are no passages only after %s", async (_case, answer) => {
    const list = deferred<Passage[]>();
    api.listPassages.mockReturnValue(list.promise);
    renderScreen();
    const none = () => screen.queryByText("No passages of this kind for the chosen layout.");
    await waitFor(() => expect(api.listPassages).toHaveBeenCalled());
    expect(none()).toBeNull();
    await act(async () => answer(list));
    expect(none()).not.toBeNull();
  });

  it("never lists the last student's results under the next student, nor a run stored for the last one", async () => {
    const nextList = deferred<TypingTestResult[]>();
    const save = deferred<TypingTestResult>();
    api.listTypingTestResults.mockResolvedValueOnce([result("r1", true)]).mockReturnValueOnce(nextList.promise);
    api.saveTypingTestResult.mockReturnValue(save.promise);
    const { rerender } = renderScreen();
    await screen.findByText("VLR-2026-R1");
    await userEvent.click(startButton());
    await complete();
    rerender({ studentId: "s-2" });
    expect(screen.queryByText("VLR-2026-R1")).toBeNull();
    await act(async () => save.resolve(result("late", true)));
    await act(async () => nextList.resolve([result("r2", false)]));
    const rows = within(screen.getByTestId("recent-results")).getAllByRole("listitem").map((li) => li.textContent);
    expect(rows).toEqual(["29 WPM96.3% accuracy60sRetry"]);
  });

  it("picks a layout through the root and selects the first passage of its language", async () => {
    const { onChangeLayout, rerender } = renderScreen();
    await waitFor(() => expect(heading()).toContain("(3)"));
    await userEvent.click(screen.getByRole("button", { name: /Steady Practice/ }));
    await userEvent.click(screen.getByRole("button", { name: "Hindi (Kruti Dev 010)" }));
    expect(onChangeLayout).toHaveBeenCalledWith("hi_krutidev_010");
    rerender({ layoutId: "hi_krutidev_010" });
    expect(pressed("Keyboard layout")).toEqual(["Hindi (Kruti Dev 010)"]);
    expect(selectedCard()).toContain(PASSAGES[3].title);
    // Back to English: the first English passage, not the one picked before.
    await userEvent.click(screen.getByRole("button", { name: "English (QWERTY)" }));
    rerender({ layoutId: "en_qwerty" });
    expect(selectedCard()).toContain("Bank Letter");
  });

  it("keeps the pick while it passes the filter and falls back to the first listed one", async () => {
    renderScreen();
    await waitFor(() => expect(heading()).toContain("(3)"));
    await userEvent.click(screen.getByRole("button", { name: /Governance/ }));
    await userEvent.click(screen.getByRole("button", { name: "Exam" }));
    expect(selectedCard()).toContain("Governance");
    await userEvent.click(screen.getByRole("button", { name: "Passages" }));
    expect(selectedCard()).toContain("Steady Practice");
    await userEvent.click(screen.getByRole("button", { name: "All" }));
    expect(selectedCard()).toContain("Governance");
  });

  it("never selects or starts a pulled passage whose text is blank", async () => {
    // Listed first, as the core's order by difficulty then title can put it.
    const blank: Passage = { id: "pulled-blank", title: "Blank Story", language: "en", category: "story", difficulty: "easy", contentText: " \n ", wordCount: 0 };
    api.listPassages.mockResolvedValue([blank, ...PASSAGES]);
    renderScreen();
    await waitFor(() => expect(heading()).toContain("(4)"));
    expect(selectedCard()).toContain("Bank Letter");
    const card = screen.getByRole("button", { name: /Blank Story/ }) as HTMLButtonElement;
    expect(card.disabled).toBe(true);
    await userEvent.click(card);
    expect(selectedCard()).toContain("Bank Letter");
    // Where it is the only one listed, nothing is selected and no run can start, not even on the form's text.
    await userEvent.click(screen.getByRole("button", { name: "Stories" }));
    expect(heading()).toBe("3. Select Passage / Letter / Story (1)");
    expect(within(screen.getByTestId("passage-cards")).queryByRole("button", { pressed: true })).toBeNull();
    expect(startButton().disabled).toBe(true);
    await userEvent.click(screen.getByRole("button", { name: "+ Paste / Import Custom" }));
    await fill("Custom passage text", "typed here");
    expect(startButton().disabled).toBe(true);
    expect(session.props).toBeNull();
    expect(api.saveTypingTestResult).not.toHaveBeenCalled();
  });

  it("keeps what is typed in the word limit field while it has the focus and clamps it on leaving", async () => {
    renderScreen();
    await waitFor(() => expect(heading()).toContain("(3)"));
    await userEvent.click(screen.getByRole("checkbox", { name: "Apply Word Limit" }));
    const field = screen.getByRole("spinbutton", { name: "Word limit" }) as HTMLInputElement;
    await userEvent.clear(field);
    expect(field.value).toBe("");
    await userEvent.type(field, "75");
    expect(field.value).toBe("75");
    await userEvent.tab();
    expect(field.value).toBe("75");
    await userEvent.clear(field);
    await userEvent.type(field, "2000");
    await userEvent.tab();
    expect(field.value).toBe("1500");
    await userEvent.clear(field);
    await userEvent.tab();
    expect(field.value).toBe("50");
    await userEvent.click(startButton());
    screen.getByText("Word Limit: 50");
    expect(countWords(session.props?.targetText ?? "")).toBe(50);
  });
});

describe("running a test", () => {
  it.each<[string, string, Partial<TypingSessionProps>, string[]]>([
    ["full backspace", "Full", { allowBackspace: true, backspaceMode: "full" }, []],
    ["one word", "One Word Only", { allowBackspace: true, backspaceMode: "current_word" }, ["One Word Backspace"]],
    ["no backspace", "Deactivated", { allowBackspace: false, backspaceMode: "disabled" }, ["Strict Mode (No Backspace)"]],
  ])("hands the typing view the choices (%s)", async (_name, backspace, expected, badges) => {
    renderScreen({ layoutId: "hi_inscript" });
    await waitFor(() => expect(heading()).toContain("(1)"));
    await userEvent.click(screen.getByRole("button", { name: "Full Passage" }));
    await userEvent.click(screen.getByRole("button", { name: backspace }));
    await userEvent.click(screen.getByRole("checkbox", { name: "Show On-Screen Keyboard" }));
    await userEvent.click(startButton());
    expect(session.props).toMatchObject({
      title: PASSAGES[3].title,
      layoutId: "hi_inscript",
      timeLimitSec: null,
      showKeyboardDefault: true,
      allowParagraphs: false,
      nextLabel: "Finish & View Summary",
      ...expected,
    });
    // "Full Passage" loops as for three minutes: 540 words at least.
    expect(countWords(session.props?.targetText ?? "")).toBe(540);
    const shown = ["Hindi (Inscript)", ...badges];
    for (const text of shown) screen.getByText(text);
  });

  it("stores a finished run, shows its code and puts it first among the recent results", async () => {
    api.listTypingTestResults.mockResolvedValue(Array.from({ length: 8 }, (_, i) => result(`old${i}`, false)));
    renderScreen({ targetWpm: 40 });
    await waitFor(() => expect(screen.getAllByRole("listitem")).toHaveLength(8));
    await userEvent.click(screen.getByRole("button", { name: /Steady Practice/ }));
    await userEvent.click(startButton());
    await complete({ netWpm: 25, accuracy: 90, elapsedSec: 0 });
    expect(api.saveTypingTestResult).toHaveBeenCalledExactlyOnceWith({
      studentId: "s-1",
      passageId: "passage-en-discipline",
      layoutId: "layout-en-qwerty",
      startedAt: "2026-12-14T10:00:00.000Z",
      durationSec: 1,
      grossWpm: 30,
      netWpm: 25,
      cpm: 135,
      accuracy: 90,
      charsCorrect: 147,
      charsIncorrect: 3,
      backspaceCount: 2,
      passed: true,
    });
    const card = screen.getByTestId("test-result-card");
    expect(card.textContent).toContain("Passed");
    expect(card.textContent).toContain("Certificate Code: VLR-2026-3F9A0C2B");
    expect(screen.getByTestId("test-result-line").textContent).toBe("Net WPM: 25 • Accuracy: 90%");
    // The card comes under the session, below a small window's edge: it is brought into sight.
    expect(scrolledTo.some((el) => el.contains(card))).toBe(true);

    await userEvent.click(screen.getByRole("button", { name: "Exit Test" }));
    // The pressed button went with the test: the set-up's first control has the focus, not the page.
    expect(document.activeElement).toBe(screen.getAllByRole("button")[0]);
    const rows = screen.getAllByRole("listitem");
    expect(rows).toHaveLength(8);
    expect(rows[0].textContent).toContain("VLR-2026-3F9A0C2B");
  });

  it.each([
    [20, 20, 95, "Passed"],
    [40, 24.99, 95, "Needs Improvement"],
    [35, 50, 89.99, "Needs Improvement"],
  ])("judges a run at target %s WPM, %s WPM and %s accuracy as %s", async (targetWpm, netWpm, accuracy, verdict) => {
    renderScreen({ targetWpm, desktopActive: false, studentId: "preview-guest" });
    await userEvent.click(startButton());
    await complete({ netWpm, accuracy });
    expect(screen.getByTestId("test-result-card").textContent).toContain(verdict);
  });

  it("records a Kruti Dev 010 run under the Remington GAIL id", async () => {
    renderScreen({ layoutId: "hi_krutidev_010" });
    await waitFor(() => expect(heading()).toContain("(1)"));
    await userEvent.click(startButton());
    await complete();
    expect(api.saveTypingTestResult.mock.calls[0][0]).toMatchObject({ layoutId: "layout-hi-remington-gail", passageId: "passage-hi-digital" });
  });

  it("keeps Web Preview results in memory, every run of the test", async () => {
    renderScreen({ desktopActive: false, studentId: "preview-guest" });
    await userEvent.click(startButton());
    await complete({ netWpm: 30 });
    expect(screen.getByTestId("test-result-card").textContent).toContain("VLR-PREVIEW");
    // "Practice Again" in the typing view makes a further run of the same test.
    await complete({ netWpm: 10 });
    expect(screen.getByTestId("test-result-card").textContent).toContain("Needs Improvement");
    await act(async () => session.props?.onNext?.());
    const rows = screen.getAllByRole("listitem").map((li) => li.textContent);
    expect(rows).toEqual(["10 WPM98.0% accuracy60sRetry", "30 WPM98.0% accuracy60sVLR-PREVIEWPassed"]);
    expect(api.saveTypingTestResult).not.toHaveBeenCalled();
  });

  it("sends the guest placeholder to the core neither to save nor to list, and says so", async () => {
    renderScreen({ studentId: "preview-guest" });
    await waitFor(() => expect(heading()).toContain("(3)"));
    await userEvent.click(startButton());
    await complete();
    expect(api.saveTypingTestResult).not.toHaveBeenCalled();
    expect(api.listTypingTestResults).not.toHaveBeenCalled();
    screen.getByText(GUEST_NOT_SAVED_MESSAGE);
  });

  it("says when the core refuses the result and changes no list", async () => {
    api.saveTypingTestResult.mockRejectedValue("Failed to insert typing_test_result: FOREIGN KEY constraint failed");
    renderScreen();
    await waitFor(() => expect(heading()).toContain("(3)"));
    await userEvent.click(startButton());
    await complete();
    const message = screen.getByText("The result could not be saved: Failed to insert typing_test_result: FOREIGN KEY constraint failed");
    expect(scrolledTo).toContain(message);
    expect(screen.queryByTestId("test-result-card")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Exit Test" }));
    expect(screen.queryAllByRole("listitem")).toHaveLength(0);
  });

  it("keeps the run through a profile switch and stores it for the student active at its end", async () => {
    const save = deferred<TypingTestResult>();
    api.saveTypingTestResult.mockReturnValue(save.promise);
    const { rerender } = renderScreen({ targetWpm: 40 });
    await waitFor(() => expect(heading()).toContain("(3)"));
    await userEvent.click(startButton());
    const { title, targetText } = session.props ?? {};
    // The switch reloads the passage list, which no longer holds the passage of the run.
    api.listPassages.mockResolvedValue(PASSAGES.slice(1));
    rerender({ studentId: "s-2", targetWpm: 20 });
    await waitFor(() => expect(api.listPassages).toHaveBeenCalledTimes(2));
    expect(session.props).toMatchObject({ title, targetText });
    expect(session.mounts).toBe(1);
    // 22 WPM passes the new student's bar of 20, not the first one's of 25.
    await complete({ netWpm: 22 });
    expect(api.saveTypingTestResult.mock.calls[0][0]).toMatchObject({ studentId: "s-2", passed: true });
    await act(async () => save.resolve(result("switched", true)));
    expect(screen.getByTestId("test-result-card").textContent).toContain("Passed");
  });

  it.each([
    ["a new run", false],
    ["a new run that fails to save", true],
  ])("shows a slow save's card and failure only under its own run, not under %s", async (_name, fails) => {
    const save = deferred<TypingTestResult>();
    api.saveTypingTestResult.mockReturnValue(save.promise);
    renderScreen();
    await waitFor(() => expect(heading()).toContain("(3)"));
    await userEvent.click(startButton());
    await complete();
    // Finish & View Summary, then the next test, before the core has answered.
    await act(async () => session.props?.onNext?.());
    await userEvent.click(startButton());
    await act(async () => (fails ? save.reject("database is locked") : save.resolve(result("slow", true))));
    expect(screen.queryByTestId("test-result-card")).toBeNull();
    expect(screen.queryByRole("alert")).toBeNull();
    // The stored run still joins the recent results.
    await userEvent.click(screen.getByRole("button", { name: "Exit Test" }));
    expect(screen.queryAllByRole("listitem")).toHaveLength(fails ? 0 : 1);
  });

  it("drops a save's reply that arrives after the next profile switch", async () => {
    const save = deferred<TypingTestResult>();
    api.saveTypingTestResult.mockReturnValue(save.promise);
    const { rerender } = renderScreen();
    await waitFor(() => expect(heading()).toContain("(3)"));
    await userEvent.click(startButton());
    await complete();
    rerender({ studentId: "s-2" });
    await act(async () => save.resolve(result("late", true)));
    expect(screen.queryByTestId("test-result-card")).toBeNull();
  });

  it.each([
    ["ended", false],
    ["begun again by Practice Again", true],
  ])("after a switch with the run %s, the last student's card goes; only an ended run returns to the configuration", async (_name, again) => {
    const { rerender } = renderScreen();
    await waitFor(() => expect(heading()).toContain("(3)"));
    await userEvent.click(startButton());
    await complete();
    await screen.findByTestId("test-result-card");
    if (again) await practiceAgain();
    rerender({ studentId: "s-2" });
    expect(screen.queryByTestId("test-result-card")).toBeNull();
    expect(screen.queryByRole("button", { name: "Exit Test" }) !== null).toBe(again);
    expect(session.mounts).toBe(1);
    if (!again) expect(startButton()).toBeTruthy();
  });

  it("takes the last run's card away when the next run ends, so a failed save never shows it", async () => {
    renderScreen();
    await waitFor(() => expect(heading()).toContain("(3)"));
    await userEvent.click(startButton());
    await complete();
    await screen.findByTestId("test-result-card");
    await practiceAgain();
    api.saveTypingTestResult.mockRejectedValueOnce("database is locked");
    await complete({ netWpm: 12 });
    await screen.findByText("The result could not be saved: database is locked");
    expect(screen.queryByTestId("test-result-card")).toBeNull();
  });

  it("types a custom text with line breaks with Enter allowed", async () => {
    renderScreen();
    await waitFor(() => expect(heading()).toContain("(3)"));
    await userEvent.click(screen.getByRole("button", { name: "+ Paste / Import Custom" }));
    await fill("Custom passage text", "Dear Sir,\nI request leave.\n\tThanks");
    await userEvent.click(startButton());
    expect(session.props).toMatchObject({ title: "Custom Typing Passage", allowParagraphs: true, allowTabs: true });
    expect(session.props?.targetText.startsWith("Dear Sir,\nI request leave.\n\tThanks Dear Sir,")).toBe(true);
    await complete();
    expect(api.saveTypingTestResult.mock.calls[0][0]).toMatchObject({ passageId: null });
  });
});

describe("the custom passage library", () => {
  async function openForm(count = "(3)") {
    await waitFor(() => expect(heading()).toContain(count));
    await userEvent.click(screen.getByRole("button", { name: "+ Paste / Import Custom" }));
  }

  const stored = () => JSON.parse(localStorage.getItem(CUSTOM_PASSAGES_KEY) ?? "null") as unknown[];

  it("saves a passage for every profile, keeping stored elements it cannot read", async () => {
    const unreadable = [{ id: 7 }, "text", { id: "custom-1", title: "no text" }];
    localStorage.setItem(CUSTOM_PASSAGES_KEY, JSON.stringify(unreadable));
    renderScreen();
    await openForm();
    expect(screen.queryByRole("group", { name: "Passage filter" })).toBeNull();
    const save = screen.getByRole("button", { name: "Save to Passage Library" }) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    await fill("Passage Title", "My Letter");
    await fill("Custom passage text", "  Respected Sir, kindly grant leave.  ");
    await userEvent.click(save);
    expect(heading()).toContain("(4)");
    expect(selectedCard()).toContain("My Letter");
    expect(document.activeElement?.closest("[data-passage-id]")?.textContent).toContain("My Letter");
    expect(selectedCard()).toContain("custom");
    expect(selectedCard()).toContain("5 words");
    expect(stored()).toEqual([
      expect.objectContaining({ title: "My Letter", language: "en", category: "custom", contentText: "Respected Sir, kindly grant leave.", wordCount: 5 }),
      ...unreadable,
    ]);
    await userEvent.click(startButton());
    await complete();
    expect(api.saveTypingTestResult.mock.calls[0][0]).toMatchObject({ passageId: null });
    expect(session.props?.title).toBe("My Letter");
  });

  it("does not show or select a passage saved under another filter until All is chosen", async () => {
    renderScreen();
    await waitFor(() => expect(heading()).toContain("(3)"));
    await userEvent.click(screen.getByRole("button", { name: "Letters" }));
    await openForm("(1)");
    await fill("Custom passage text", "hidden text");
    await userEvent.click(screen.getByRole("button", { name: "Save to Passage Library" }));
    expect(heading()).toContain("(1)");
    expect(selectedCard()).toContain("Bank Letter");
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "+ Paste / Import Custom" }));
    await userEvent.click(screen.getByRole("button", { name: "All" }));
    expect(selectedCard()).toContain("Custom Typing Passage");
  });

  const OLD = { id: "custom-5", title: "Old Title", language: "en", category: "custom", difficulty: "custom", contentText: "old text", wordCount: 2 };

  it("adds a new passage on every save, never changing a saved one, and keeps the form's contents", async () => {
    localStorage.setItem(CUSTOM_PASSAGES_KEY, JSON.stringify([OLD, null]));
    renderScreen();
    await openForm("(4)");
    expect(screen.queryByText(/Editing/)).toBeNull();
    await fill("Passage Title", "Old Title");
    await fill("Custom passage text", "three new words");
    await userEvent.click(screen.getByRole("button", { name: "Save to Passage Library" }));
    expect(heading()).toContain("(5)");
    expect(selectedCard()).toContain("3 words");
    await userEvent.click(screen.getByRole("button", { name: "+ Paste / Import Custom" }));
    expect((screen.getByRole("textbox", { name: "Passage Title" }) as HTMLInputElement).value).toBe("Old Title");
    expect((screen.getByRole("textbox", { name: "Custom passage text" }) as HTMLTextAreaElement).value).toBe("three new words");
    await userEvent.click(screen.getByRole("button", { name: "Save to Passage Library" }));
    expect(heading()).toContain("(6)");
    const [second, first, ...rest] = stored() as { id: string; contentText: string }[];
    expect(rest).toEqual([OLD, null]);
    expect([first.contentText, second.contentText]).toEqual(["three new words", "three new words"]);
    expect(new Set([first.id, second.id, OLD.id]).size).toBe(3);
    expect(selectedCard()).toContain("Old Title");
    expect(screen.getAllByRole("button", { name: "Delete Old Title" })).toHaveLength(3);
  });

  it("deletes a saved passage only after a second click and offers no editing", async () => {
    localStorage.setItem(CUSTOM_PASSAGES_KEY, JSON.stringify([OLD, null]));
    renderScreen();
    await waitFor(() => expect(heading()).toContain("(4)"));
    expect(screen.queryByRole("button", { name: /^Edit/ })).toBeNull();
    // The focus follows each step, never falling to the page: question, answer, the card that moves up.
    await userEvent.click(screen.getByRole("button", { name: "Delete Old Title" }));
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Keep" }));
    await userEvent.click(screen.getByRole("button", { name: "Keep" }));
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Delete Old Title" }));
    expect(heading()).toContain("(4)");
    expect(stored()).toEqual([OLD, null]);
    const position = [...document.querySelectorAll("[data-testid=passage-cards] button[aria-pressed]")].findIndex((b) =>
      b.textContent?.includes("Old Title"),
    );
    await userEvent.click(screen.getByRole("button", { name: "Delete Old Title" }));
    await userEvent.click(screen.getByRole("button", { name: "Delete" }));
    expect(heading()).toContain("(3)");
    expect(stored()).toEqual([null]);
    expect(screen.queryByText("Old Title")).toBeNull();
    expect(document.activeElement).toBe(document.querySelectorAll("[data-testid=passage-cards] button[aria-pressed]")[position]);
  });

  it("the second click of a double click on a passage's bin does not answer its question", async () => {
    localStorage.setItem(CUSTOM_PASSAGES_KEY, JSON.stringify([OLD]));
    renderScreen();
    await waitFor(() => expect(heading()).toContain("(4)"));
    fireEvent.click(screen.getByRole("button", { name: "Delete Old Title" }), { detail: 1 });
    fireEvent.click(screen.getByRole("button", { name: "Delete" }), { detail: 2 });
    expect(stored()).toEqual([OLD]);
    await userEvent.click(screen.getByRole("button", { name: "Delete" }));
    expect(stored()).toEqual([]);
  });

  it("says when the library cannot be stored and keeps the passage for now", async () => {
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    try {
      renderScreen();
      await openForm();
      await fill("Custom passage text", "kept in memory");
      await userEvent.click(screen.getByRole("button", { name: "Save to Passage Library" }));
      screen.getByText(LIBRARY_NOT_STORED_MESSAGE);
      expect(selectedCard()).toContain("Custom Typing Passage");
    } finally {
      setItem.mockRestore();
    }
  });

  it.each([
    ["Leave Letter.TXT", "\r\n  Dear Sir,\r\nI request leave.  \r\n", "Leave Letter", "Dear Sir,\nI request leave."],
    ["notes.txt", "   \n ", "Custom Typing Passage", ""],
    ["copied.txt", "\u200b\u200b\u200d \u00ad", "Custom Typing Passage", ""],
  ])("imports %s", async (name, content, title, text) => {
    renderScreen();
    await openForm();
    await userEvent.upload(screen.getByTestId("custom-file-input"), new File([content], name, { type: "text/plain" }));
    await waitFor(() => expect((screen.getByRole("textbox", { name: "Passage Title" }) as HTMLInputElement).value).toBe(title));
    expect((screen.getByRole("textbox", { name: "Custom passage text" }) as HTMLTextAreaElement).value).toBe(text);
  });

  it.each([
    ["zero-width spaces", "\u200b\u200b", false],
    ["joiners, a soft hyphen and a space", "\u200d\u2060 \u00ad", false],
    ["a letter among them", "a\u200b", true],
  ])("offers to save a text of %s only when something is left to type", async (_case, text, offered) => {
    renderScreen();
    await openForm();
    await fill("Custom passage text", text);
    const save = screen.getByRole("button", { name: "Save to Passage Library" }) as HTMLButtonElement;
    expect(save.disabled).toBe(!offered);
  });

  it("refuses a file that is not Unicode text with a message", async () => {
    renderScreen();
    await openForm();
    const file = new File([new Uint8Array([0x63, 0x61, 0x66, 0xe9])], "old.txt", { type: "text/plain" });
    await userEvent.upload(screen.getByTestId("custom-file-input"), file);
    await screen.findByText(TEXT_FILE_NOT_TEXT_MESSAGE);
    expect((screen.getByRole("textbox", { name: "Custom passage text" }) as HTMLTextAreaElement).value).toBe("");
  });
});
