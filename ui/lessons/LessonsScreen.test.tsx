import { afterEach, describe, expect, it, vi } from "vitest";
import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { LessonAttemptResult, LessonWithProgress } from "../app/types";
import type { TypingSessionProps } from "../typing/TypingSession";
import type { TypingMetrics } from "../typing/metrics";
import { loopPassage } from "../typing/loopPassage";
import { PREVIEW_LESSONS } from "./lessonData";
import { deferred } from "../app/testing/deferred";

const core = vi.hoisted(() => ({ listLessonsWithProgress: vi.fn(), recordLessonAttempt: vi.fn() }));
vi.mock("../app/commandApi", () => core);

// The typing session is tested on its own; here it only shows what it was given and reports a run.
const run = vi.hoisted(() => ({ metrics: {} as Partial<TypingMetrics> }));
vi.mock("../typing/TypingSession", () => ({
  TypingSession: (props: TypingSessionProps) => (
    <>
      <div
        data-testid="session"
        data-typing-box=""
        tabIndex={0}
        data-title={props.title}
        data-layout={props.layoutId}
        data-limit={String(props.timeLimitSec)}
        data-target={props.targetText}
      >
        <button
          type="button"
          onClick={() => {
            props.onRunEnded?.();
            props.onComplete?.({ metrics: run.metrics } as never, "2025-03-04T05:06:07.890Z");
          }}
        >
          Finish run
        </button>
        <button
          type="button"
          onClick={() => {
            props.onNewRun?.();
            props.onRunEnded?.();
          }}
        >
          Run the mistyped-words drill
        </button>
        <button type="button" onClick={props.onNext}>
          {props.nextLabel}
        </button>
        <button
          type="button"
          onClick={() => {
            props.onRestart?.();
            props.onNewRun?.();
          }}
        >
          Practice Again
        </button>
      </div>
      {props.notice}
    </>
  ),
}));

const { LessonsScreen } = await import("./LessonsScreen");

const [EN, HI_LESSON] = PREVIEW_LESSONS;
const lesson = (changes: Partial<LessonWithProgress>): LessonWithProgress => ({ ...EN, ...changes });
const CORE_LESSONS: LessonWithProgress[] = [
  lesson({ id: "lesson-en-01", title: "1. Home Row Keys (ASDF JKL;)", status: "completed", attemptsCount: 2, bestWpm: 15.5, bestAccuracy: 91.25 }),
  lesson({ id: "lesson-en-02", title: "2. Home Row Finger Alternation", status: "in_progress", attemptsCount: 1, bestWpm: 9, bestAccuracy: 80 }),
  lesson({ id: "lesson-en-03", title: "3. Home Row & Single Quote (')", minWpm: 14 }),
  { ...HI_LESSON, title: "1. Hindi one" },
  { ...HI_LESSON, id: "lesson-hi-02", title: "2. Hindi two", sortOrder: 2 },
];

function metrics(netWpm: number, accuracy: number): Partial<TypingMetrics> {
  return { netWpm, accuracy, grossWpm: netWpm + 1, elapsedSec: 42, typedChars: 100, correctedErrors: 2, uncorrectedErrors: 1 };
}

const row = (id: string) => within(document.querySelector(`[data-lesson-id="${id}"]`) as HTMLElement);
/** Waits until the core's list is shown. */
const listed = () => waitFor(() => expect(rowIds().length).toBeGreaterThan(0));
const session = () => screen.getByTestId("session");
const progress = () => screen.getByTestId("course-progress").textContent;
const pressed = (name: string) => screen.getByRole("button", { name }).getAttribute("aria-pressed");
const rowIds = () => [...document.querySelectorAll("[data-lesson-id]")].map((el) => el.getAttribute("data-lesson-id"));

afterEach(() => {
  core.listLessonsWithProgress.mockReset();
  core.recordLessonAttempt.mockReset();
});

describe("LessonsScreen in Web Preview", () => {
  it("lists one sample lesson per language tab and calls no command", async () => {
    const user = userEvent.setup({ delay: null });
    render(<LessonsScreen studentId="preview-guest" desktopActive={false} />);
    expect(pressed("English (QWERTY)")).toBe("true");
    expect(screen.getByRole("heading", { name: "English Touch Typing Foundation" })).toBeTruthy();
    expect(screen.getByText("Curriculum Lessons")).toBeTruthy();
    expect(progress()).toBe("0 / 1 (0%)");
    expect(rowIds()).toEqual(["lesson-en-01"]);
    expect(row("lesson-en-01").getByText("Not Started")).toBeTruthy();
    expect(row("lesson-en-01").getByTestId("lesson-target").textContent).toBe("Target: 12 WPM • 88% accuracy");
    expect(screen.queryByText("Hindi Layout:")).toBeNull();

    await user.click(screen.getByRole("button", { name: "Hindi (Unicode Mangal)" }));
    expect(screen.getByRole("heading", { name: "Hindi Unicode (Mangal) Foundation" })).toBeTruthy();
    expect(rowIds()).toEqual(["lesson-hi-01"]);
    expect(row("lesson-hi-01").getByText(HI_LESSON.title).className).toContain("font-hindi");
    expect(row("lesson-hi-01").getByText(HI_LESSON.title).lang).toBe("hi");
    expect(screen.getByText("Hindi (Remington Gail)")).toBeTruthy();
    expect(pressed("Remington Gail")).toBe("true");
    await user.click(screen.getByRole("button", { name: "Inscript" }));
    expect(screen.getByText("Hindi (Inscript)")).toBeTruthy();
    expect(core.listLessonsWithProgress).not.toHaveBeenCalled();
  });

  it("judges a run itself and stores nothing", async () => {
    const user = userEvent.setup({ delay: null });
    render(<LessonsScreen studentId="preview-guest" desktopActive={false} />);
    await user.click(row("lesson-en-01").getByRole("button", { name: "Start Lesson" }));
    expect(screen.getByTestId("lesson-goal").textContent).toBe("Goal: 12 WPM • 88% accuracy");
    // The figures stand out, not their units.
    expect([...screen.getByTestId("lesson-goal").querySelectorAll("strong")].map((b) => b.textContent)).toEqual(["12", "88"]);
    expect(pressed("3 min")).toBe("true");
    expect(session().dataset).toMatchObject({
      title: EN.title,
      layout: "en_qwerty",
      limit: "180",
      target: loopPassage(EN.contentText, 180),
    });

    run.metrics = metrics(12, 88);
    await user.click(screen.getByRole("button", { name: "Finish run" }));
    const banner = screen.getByRole("status");
    expect([banner.textContent, banner.className.includes("emerald")]).toEqual(["Lesson passed! (Web Preview)", true]);
    run.metrics = metrics(11.99, 100);
    await user.click(screen.getByRole("button", { name: "Finish run" }));
    expect(screen.getByRole("status").textContent).toBe("Target: 12 WPM & 88% accuracy. Try again!");

    // The time already chosen starts nothing and hands the keys back to the run.
    await user.click(screen.getByRole("button", { name: "3 min" }));
    await act(() => new Promise((done) => requestAnimationFrame(() => done(undefined))));
    expect(document.activeElement).toBe(session());

    // "No Limit" runs without a limit on a text as long as for 3 minutes; the message stays.
    await user.click(screen.getByRole("button", { name: "No Limit" }));
    expect(session().dataset).toMatchObject({ limit: "null", target: loopPassage(EN.contentText, 180) });
    await user.click(screen.getByRole("button", { name: "1 min" }));
    expect(session().dataset).toMatchObject({ limit: "60", target: loopPassage(EN.contentText, 60) });
    expect(screen.getByRole("status")).toBeTruthy();

    await user.click(screen.getByRole("button", { name: "Back to Lessons" }));
    expect(row("lesson-en-01").getByText("Not Started")).toBeTruthy();
    expect(document.activeElement).toBe(row("lesson-en-01").getByRole("button"));
    expect(progress()).toBe("0 / 1 (0%)");
    expect(core.recordLessonAttempt).not.toHaveBeenCalled();
  });
});

describe("LessonsScreen in the desktop shell", () => {
  it("shows the student's progress from the core", async () => {
    core.listLessonsWithProgress.mockResolvedValue(CORE_LESSONS);
    render(<LessonsScreen studentId="stu-1" desktopActive />);
    expect(progress()).toBe("0 / 0 (0%)");
    await screen.findByText("1 / 3 (33%)");
    expect(core.listLessonsWithProgress).toHaveBeenCalledWith("stu-1");
    expect(rowIds()).toEqual(["lesson-en-01", "lesson-en-02", "lesson-en-03"]);
    const first = row("lesson-en-01");
    expect(first.getByText("Completed")).toBeTruthy();
    expect(first.getByTestId("lesson-target").textContent).toBe("Target: 12 WPM • 88% accuracy • Best: 16 WPM (91.3%)");
    expect(first.getByRole("button", { name: "Practice Again" })).toBeTruthy();
    expect(row("lesson-en-02").getByText("In Progress")).toBeTruthy();
    expect(row("lesson-en-03").getByTestId("lesson-target").textContent).toBe("Target: 14 WPM • 88% accuracy");
  });

  it("records each run as an attempt and shows the core's verdict", async () => {
    const user = userEvent.setup({ delay: null });
    core.listLessonsWithProgress.mockResolvedValue(CORE_LESSONS);
    const stored = { ...CORE_LESSONS[2], status: "completed", attemptsCount: 1, bestWpm: 30.46, bestAccuracy: 95 };
    core.recordLessonAttempt
      .mockResolvedValueOnce({ lesson: stored, passedThisAttempt: true } satisfies LessonAttemptResult)
      .mockResolvedValueOnce({ lesson: { ...stored, attemptsCount: 2 }, passedThisAttempt: false })
      .mockRejectedValueOnce("Failed to upsert lesson_progress: FOREIGN KEY constraint failed");
    render(<LessonsScreen studentId="stu-1" desktopActive />);
    await listed();
    await user.click(row("lesson-en-03").getByRole("button", { name: "Start Lesson" }));

    run.metrics = metrics(30.46, 95);
    await user.click(screen.getByRole("button", { name: "Finish run" }));
    expect(core.recordLessonAttempt).toHaveBeenLastCalledWith({
      studentId: "stu-1",
      lessonId: "lesson-en-03",
      layoutId: "layout-en-qwerty",
      startedAt: "2025-03-04T05:06:07.890Z",
      durationSec: 42,
      grossWpm: 31.46,
      netWpm: 30.46,
      accuracy: 95,
      keystrokesTotal: 102,
      errorsUncorrected: 1,
      errorsCorrected: 2,
    });
    expect((await screen.findByRole("status")).textContent).toBe("Lesson passed and saved! Best: 30 WPM, 95.0% accuracy.");

    run.metrics = metrics(11.5, 96.25);
    await user.click(screen.getByRole("button", { name: "Finish run" }));
    await screen.findByText("Recorded attempt (12 WPM, 96.3%). Reach 14 WPM & 88% to complete.");

    await user.click(screen.getByRole("button", { name: "Finish run" }));
    const failed = await screen.findByText("Failed to save attempt: Failed to upsert lesson_progress: FOREIGN KEY constraint failed");
    expect(failed.className).toContain("amber");

    await user.click(screen.getByRole("button", { name: "Back to Lessons" }));
    expect(screen.queryByRole("status")).toBeNull();
    expect(row("lesson-en-03").getByText("Completed")).toBeTruthy();
    expect(row("lesson-en-03").getByTestId("lesson-target").textContent).toBe("Target: 14 WPM • 88% accuracy • Best: 30 WPM (95.0%)");
    expect(progress()).toBe("2 / 3 (67%)");
  });

  it("keeps a finished run on the text it was typed on when the reply brings a changed lesson", async () => {
    const user = userEvent.setup({ delay: null });
    core.listLessonsWithProgress.mockResolvedValue(CORE_LESSONS);
    // A sync changed the lesson while it was typed: the attempt's reply carries the new title and text.
    const synced = { ...CORE_LESSONS[0], title: "1. Home Row Revised", contentText: "fjfj dkdk", attemptsCount: 3 };
    core.recordLessonAttempt.mockResolvedValue({ lesson: synced, passedThisAttempt: false });
    render(<LessonsScreen studentId="stu-1" desktopActive />);
    await listed();
    await user.click(row("lesson-en-01").getByRole("button", { name: "Practice Again" }));
    await user.click(screen.getByRole("button", { name: "1 min" }));
    const before = { title: CORE_LESSONS[0].title, target: loopPassage(EN.contentText, 60) };
    expect(session().dataset).toMatchObject(before);

    run.metrics = metrics(11.5, 96.25);
    await user.click(screen.getByRole("button", { name: "Finish run" }));
    await screen.findByText("Recorded attempt (12 WPM, 96.3%). Reach 12 WPM & 88% to complete.");
    expect(session().dataset).toMatchObject(before);
    expect(screen.getByRole("combobox", { name: "Select lesson exercise" }).textContent).toContain("Home Row Revised");

    // The next run of the lesson, however it is started, is on the new text.
    await user.click(within(session()).getByRole("button", { name: "Practice Again" }));
    expect(session().dataset).toMatchObject({ title: synced.title, target: loopPassage(synced.contentText, 60) });
    expect(screen.getByRole("status")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Finish run" }));
    await user.click(screen.getByRole("button", { name: "Next Exercise" }));
    await user.click(screen.getByRole("button", { name: "Previous Exercise" }));
    expect(session().dataset).toMatchObject({ title: synced.title, target: loopPassage(synced.contentText, 60) });
    core.recordLessonAttempt.mockResolvedValue({ lesson: CORE_LESSONS[0], passedThisAttempt: false });
    await user.click(screen.getByRole("button", { name: "Finish run" }));
    await screen.findByRole("status");
    await user.click(screen.getByRole("button", { name: "2 min" }));
    expect(session().dataset).toMatchObject({ title: CORE_LESSONS[0].title, target: loopPassage(EN.contentText, 120) });

    await user.click(screen.getByRole("button", { name: "Back to Lessons" }));
    expect(row("lesson-en-01").getByTestId("lesson-target").textContent).toBe("Target: 12 WPM • 88% accuracy • Best: 16 WPM (91.3%)");
  });

  it("moves between the visible lessons and back to the list", async () => {
    const user = userEvent.setup({ delay: null });
    core.listLessonsWithProgress.mockResolvedValue(CORE_LESSONS);
    core.recordLessonAttempt.mockResolvedValue({ lesson: CORE_LESSONS[0], passedThisAttempt: false });
    render(<LessonsScreen studentId="stu-1" desktopActive />);
    await listed();
    await user.click(row("lesson-en-01").getByRole("button", { name: "Practice Again" }));

    const select = screen.getByRole("combobox", { name: "Select lesson exercise" }) as HTMLSelectElement;
    expect([...select.options].map((o) => o.textContent)).toEqual([
      "Exercise 1/3: Home Row Keys (ASDF JKL;)",
      "Exercise 2/3: Home Row Finger Alternation",
      "Exercise 3/3: Home Row & Single Quote (')",
    ]);
    const prev = () => screen.getByRole("button", { name: "Previous Exercise" }) as HTMLButtonElement;
    const next = () => screen.getByRole("button", { name: "Next Exercise" }) as HTMLButtonElement;
    expect([prev().disabled, next().disabled]).toEqual([true, false]);

    await user.click(screen.getByRole("button", { name: "Finish run" }));
    await screen.findByRole("status");
    await user.click(next());
    expect(screen.queryByRole("status")).toBeNull();
    expect(session().dataset.title).toBe("2. Home Row Finger Alternation");
    await user.selectOptions(select, "lesson-en-03");
    expect([select.value, prev().disabled, next().disabled]).toEqual(["lesson-en-03", false, true]);
    await user.click(prev());
    expect(select.value).toBe("lesson-en-02");

    await user.click(screen.getByRole("button", { name: "Next Lesson" }));
    expect(select.value).toBe("lesson-en-03");
    await user.click(screen.getByRole("button", { name: "Next Lesson" }));
    expect(screen.queryByTestId("session")).toBeNull();
    expect(screen.getByText("Curriculum Lessons")).toBeTruthy();
  });

  it("runs Hindi lessons on the chosen Hindi layout and stores them under its id", async () => {
    const user = userEvent.setup({ delay: null });
    core.listLessonsWithProgress.mockResolvedValue(CORE_LESSONS);
    core.recordLessonAttempt.mockImplementation(async (input: { lessonId: string }) => ({
      lesson: CORE_LESSONS.find((l) => l.id === input.lessonId),
      passedThisAttempt: true,
    }));
    render(<LessonsScreen studentId="stu-1" desktopActive />);
    await screen.findByText("1 / 3 (33%)");
    await user.click(screen.getByRole("button", { name: "Hindi (Unicode Mangal)" }));
    expect(progress()).toBe("0 / 2 (0%)");
    await user.click(row("lesson-hi-02").getByRole("button", { name: "Start Lesson" }));

    const layouts = within(screen.getByRole("group", { name: "Hindi Layout" })).getAllByRole("button");
    expect(layouts.map((b) => [b.textContent, b.getAttribute("aria-pressed")])).toEqual([
      ["Inscript", "false"],
      ["Remington Gail", "true"],
    ]);
    expect(session().dataset.layout).toBe("hi_remington_gail");
    run.metrics = metrics(20, 99);
    await user.click(screen.getByRole("button", { name: "Finish run" }));
    expect(core.recordLessonAttempt).toHaveBeenLastCalledWith(expect.objectContaining({ layoutId: "layout-hi-remington-gail" }));

    await user.click(screen.getByRole("button", { name: "Inscript" }));
    expect(session().dataset.layout).toBe("hi_inscript");
    await user.click(screen.getByRole("button", { name: "Finish run" }));
    expect(core.recordLessonAttempt).toHaveBeenLastCalledWith(
      expect.objectContaining({ lessonId: "lesson-hi-02", layoutId: "layout-hi-inscript" }),
    );
    await user.click(screen.getByRole("button", { name: "Back to Lessons" }));
    expect(pressed("Inscript")).toBe("true");
    expect(screen.getByText("Hindi (Inscript)")).toBeTruthy();
  });

  it.each([
    ["Next Lesson", true],
    ["Back to Lessons", false],
  ])("keeps a late attempt's message from the lesson opened after %s", async (button, next) => {
    const user = userEvent.setup({ delay: null });
    const attempts = [deferred<LessonAttemptResult>(), deferred<LessonAttemptResult>()];
    core.listLessonsWithProgress.mockResolvedValueOnce(CORE_LESSONS);
    core.recordLessonAttempt.mockReturnValueOnce(attempts[0].promise).mockReturnValueOnce(attempts[1].promise);
    render(<LessonsScreen studentId="stu-1" desktopActive />);
    await listed();
    await user.click(row("lesson-en-02").getByRole("button", { name: /Lesson/ }));
    run.metrics = metrics(40, 99);
    await user.click(screen.getByRole("button", { name: "Finish run" }));
    // A slow save: the student moves on before its reply.
    await user.click(screen.getByRole("button", { name: button }));
    if (!next) await user.click(row("lesson-en-03").getByRole("button", { name: "Start Lesson" }));
    expect(session().dataset.title).toBe(CORE_LESSONS[2].title);
    await act(async () => attempts[0].resolve({ lesson: { ...CORE_LESSONS[1], status: "completed" }, passedThisAttempt: true }));
    expect(screen.queryByTestId("lesson-result")).toBeNull();
    // The next attempt's own message shows.
    await user.click(screen.getByRole("button", { name: "Finish run" }));
    await act(async () => attempts[1].reject("database is locked"));
    expect(screen.getByTestId("lesson-result").textContent).toContain("database is locked");
  });

  it("shows another student none of the last one's progress or runs, and keeps a run being typed", async () => {
    const user = userEvent.setup({ delay: null });
    const attempt = deferred<LessonAttemptResult>();
    const secondLoad = deferred<LessonWithProgress[]>();
    core.listLessonsWithProgress
      .mockRejectedValue("Database mutex poisoned")
      .mockResolvedValueOnce(CORE_LESSONS)
      .mockReturnValueOnce(secondLoad.promise)
      .mockRejectedValueOnce("Database mutex poisoned")
      .mockResolvedValueOnce(CORE_LESSONS);
    core.recordLessonAttempt
      .mockResolvedValue({ lesson: CORE_LESSONS[2], passedThisAttempt: false })
      .mockReturnValueOnce(attempt.promise);
    const view = render(<LessonsScreen studentId="stu-1" desktopActive />);
    await listed();
    await user.click(row("lesson-en-03").getByRole("button", { name: "Start Lesson" }));
    run.metrics = metrics(40, 99);

    // A finished run (its save still on its way) is the last student's: the next one gets a fresh run.
    await user.click(screen.getByRole("button", { name: "Finish run" }));
    const finished = session();
    view.rerender(<LessonsScreen studentId="stu-2" desktopActive />);
    expect(core.listLessonsWithProgress).toHaveBeenLastCalledWith("stu-2");
    expect(session()).not.toBe(finished);
    expect(session().dataset.title).toBe(CORE_LESSONS[2].title);
    await act(async () => secondLoad.resolve(CORE_LESSONS));
    await act(async () => attempt.resolve({ lesson: { ...CORE_LESSONS[2], status: "completed" }, passedThisAttempt: true }));
    // The earlier student's verdict is not read out as this one's.
    expect(screen.queryByTestId("lesson-result")).toBeNull();

    // A run being typed goes on, while the new student's list fails to load too.
    const typing = session();
    view.rerender(<LessonsScreen studentId="stu-3" desktopActive />);
    await act(async () => undefined);
    expect(session()).toBe(typing);

    // A finished run's verdict on screen goes with it; so does the run.
    await user.click(screen.getByRole("button", { name: "Finish run" }));
    await screen.findByTestId("lesson-result");
    view.rerender(<LessonsScreen studentId="stu-4" desktopActive />);
    expect(screen.queryByTestId("lesson-result")).toBeNull();
    expect(session()).not.toBe(typing);
    // A finished mistyped-words drill (which is not recorded) goes the same way.
    await user.click(screen.getByRole("button", { name: "Practice Again" }));
    await user.click(screen.getByRole("button", { name: "Run the mistyped-words drill" }));
    const drilled = session();
    view.rerender(<LessonsScreen studentId="stu-3" desktopActive />);
    expect(session()).not.toBe(drilled);
    view.rerender(<LessonsScreen studentId="stu-4" desktopActive />);
    // After Practice Again the run being typed is kept again.
    await user.click(screen.getByRole("button", { name: "Finish run" }));
    await user.click(screen.getByRole("button", { name: "Practice Again" }));
    const again = session();
    view.rerender(<LessonsScreen studentId="stu-3" desktopActive />);
    expect(session()).toBe(again);

    // A failed load shows none of the earlier student's progress.
    await user.click(screen.getByRole("button", { name: "Back to Lessons" }));
    expect(row("lesson-en-03").getByText("Not Started")).toBeTruthy();
    expect(row("lesson-en-01").getByText("Not Started")).toBeTruthy();
    expect(progress()).toBe("0 / 3 (0%)");
  });

  it("drops the reply of a superseded load", async () => {
    const first = deferred<LessonWithProgress[]>();
    core.listLessonsWithProgress.mockReturnValueOnce(first.promise).mockResolvedValueOnce([CORE_LESSONS[2]]);
    const view = render(<LessonsScreen studentId="stu-1" desktopActive />);
    view.rerender(<LessonsScreen studentId="stu-2" desktopActive />);
    await screen.findByText("0 / 1 (0%)");
    await act(async () => first.resolve(CORE_LESSONS));
    expect(rowIds()).toEqual(["lesson-en-03"]);
  });

  it("never sends the guest placeholder to the core", async () => {
    render(<LessonsScreen studentId="preview-guest" desktopActive />);
    expect(progress()).toBe("0 / 0 (0%)");
    await act(async () => undefined);
    expect(core.listLessonsWithProgress).not.toHaveBeenCalled();
  });

  it("passes over a lesson without text everywhere and runs a lesson on characters the keyboard types", async () => {
    // Lessons from the cloud come as written: one only invisible characters, one with typographic marks.
    const user = userEvent.setup({ delay: null });
    const typographic = lesson({ id: "typographic", title: "3. Quotes", contentText: "It\u2019s \u201Cfine\u201D\u00A0\u2014 go" });
    core.listLessonsWithProgress.mockResolvedValue([
      CORE_LESSONS[0],
      lesson({ id: "blank", title: "2. Blank", contentText: " \u200B\u00A0\n" }),
      typographic,
    ]);
    core.recordLessonAttempt.mockResolvedValue({ lesson: CORE_LESSONS[0], passedThisAttempt: false });
    render(<LessonsScreen studentId="stu-1" desktopActive />);
    await listed();
    expect((row("blank").getByRole("button", { name: "Start Lesson" }) as HTMLButtonElement).disabled).toBe(true);

    await user.click(row("lesson-en-01").getByRole("button", { name: "Practice Again" }));
    const select = screen.getByRole("combobox", { name: "Select lesson exercise" }) as HTMLSelectElement;
    expect([...select.options].map((option) => option.disabled)).toEqual([false, true, false]);
    await user.click(screen.getByRole("button", { name: "Next Exercise" }));
    expect(select.value).toBe("typographic");
    expect(session().dataset.target?.startsWith('It\'s "fine" - go ')).toBe(true);
    await user.click(screen.getByRole("button", { name: "Previous Exercise" }));
    expect(select.value).toBe("lesson-en-01");
    await user.click(screen.getByRole("button", { name: "Next Lesson" }));
    expect(select.value).toBe("typographic");
  });
});
