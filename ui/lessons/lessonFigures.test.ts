import { describe, expect, it } from "vitest";
import type { LessonWithProgress } from "../app/types";
import type { TypingMetrics } from "../typing/metrics";
import { metricsWith } from "../typing/testing/metrics";
import { PREVIEW_LESSONS } from "./lessonData";
import {
  attemptInput,
  attemptMessage,
  bestFigures,
  canStart,
  courseBadge,
  courseProgress,
  exerciseLabel,
  previewVerdict,
  progressCaption,
  replaceLesson,
  runLayout,
  startableNeighbour,
  statusView,
  targetLine,
  visibleLessons,
} from "./lessonFigures";

const EN = PREVIEW_LESSONS[0];
const HI_LESSON = PREVIEW_LESSONS[1];
const lesson = (changes: Partial<LessonWithProgress>): LessonWithProgress => ({ ...EN, ...changes });

const metrics = (changes: Partial<TypingMetrics>): TypingMetrics =>
  metricsWith({ accuracy: 0, keystrokeAccuracy: 0, ...changes });

describe("course figures", () => {
  const course = (completed: number, total: number) =>
    Array.from({ length: total }, (_, i) => lesson({ id: `l-${i}`, status: i < completed ? "completed" : "in_progress" }));

  it.each([
    [1, 32, "1 / 32 (3%)"],
    [31, 32, "31 / 32 (97%)"],
    [32, 32, "32 / 32 (100%)"],
    [1, 8, "1 / 8 (13%)"],
    [0, 0, "0 / 0 (0%)"],
  ])("%i of %i completed reads %s", (completed, total, caption) => {
    expect(progressCaption(courseProgress(course(completed, total)))).toBe(caption);
  });

  it("lists every lesson of the chosen language in list order, whatever its course", () => {
    const list = [
      lesson({ id: "a", language: "en" }),
      lesson({ id: "b", language: "hi" }),
      lesson({ id: "c", language: "en", courseId: "course-cloud" }),
      lesson({ id: "d", language: "fr" }),
    ];
    expect(visibleLessons(list, "en").map((l) => l.id)).toEqual(["a", "c"]);
    expect(visibleLessons(list, "hi").map((l) => l.id)).toEqual(["b"]);
  });

  it.each([
    ["en", "hi_remington_gail", "English (QWERTY)"],
    ["hi", "hi_remington_gail", "Hindi (Remington Gail)"],
    ["hi", "hi_inscript", "Hindi (Inscript)"],
  ] as const)("the %s course with %s is badged %s", (language, layout, badge) => {
    expect(courseBadge(language, layout)).toBe(badge);
  });
});

describe("lesson rows", () => {
  it.each<[Partial<LessonWithProgress>, string, string | null]>([
    [{}, "Target: 12 WPM • 88% accuracy", null],
    [{ attemptsCount: 2, bestWpm: 15.5, bestAccuracy: 91.25 }, "Target: 12 WPM • 88% accuracy", "16 91.3"],
    [{ minWpm: 20, minAccuracy: 88.5, attemptsCount: 1, bestWpm: 0, bestAccuracy: 92 }, "Target: 20 WPM • 88.5% accuracy", "0 92.0"],
    [{ attemptsCount: 1, bestWpm: 14.49, bestAccuracy: 96.35 }, "Target: 12 WPM • 88% accuracy", "14 96.4"],
  ])("%j", (changes, target, best) => {
    const shown = lesson(changes);
    expect(targetLine(shown)).toBe(target);
    const figures = bestFigures(shown);
    expect(figures && `${figures.wpm} ${figures.accuracy}`).toBe(best);
  });

  it.each([
    ["completed", "circle-check", "Completed", "emerald", "Practice Again", "outline"],
    ["in_progress", "circle-play", "In Progress", "amber", "Start Lesson", "primary"],
    ["not_started", "circle", "Not Started", "neutral", "Start Lesson", "primary"],
    ["something_else", "circle", "Not Started", "neutral", "Start Lesson", "primary"],
  ])("status %s", (status, icon, badge, tone, action, variant) => {
    expect(statusView(status)).toEqual({ icon, badge, tone, action, variant });
  });

  it.each([
    [1, 32, "1. Home Row Keys (ASDF JKL;)", "Exercise 1/32: Home Row Keys (ASDF JKL;)"],
    [12, 32, "12.   Numbers 1. to 5.", "Exercise 12/32: Numbers 1. to 5."],
    [3, 4, "Review", "Exercise 3/4: Review"],
    [2, 2, "2 Words", "Exercise 2/2: 2 Words"],
  ])("exercise %i of %i titled %j", (position, count, title, label) => {
    expect(exerciseLabel(position, count, title)).toBe(label);
  });

  it("refuses to start a lesson without text", () => {
    const texts = ["", " \n\t ", "\u200B\u00A0\uFEFF"];
    expect([canStart(EN), ...texts.map((contentText) => canStart(lesson({ contentText })))]).toEqual([true, false, false, false]);
  });

  it("finds the nearest lesson that can be started on either side", () => {
    const list = [lesson({ id: "a" }), lesson({ id: "blank-1", contentText: " " }), lesson({ id: "b" }), lesson({ id: "blank-2", contentText: "" })];
    const near = (id: string, step: 1 | -1) => startableNeighbour(list, id, step)?.id;
    expect([near("a", 1), near("b", -1), near("b", 1), near("a", -1), near("blank-1", 1), near("gone", 1)]).toEqual([
      "b",
      "a",
      undefined,
      undefined,
      "b",
      undefined,
    ]);
  });
});

describe("attempts", () => {
  it("records a run's metrics under the layout's stored id", () => {
    const snapshot = {
      metrics: metrics({ elapsedSec: 0, grossWpm: 41.5, netWpm: 40.25, accuracy: 97.5, typedChars: 120, correctedErrors: 3, uncorrectedErrors: 2 }),
    };
    expect(attemptInput("stu-1", HI_LESSON, runLayout(HI_LESSON, "hi_inscript"), snapshot, "2025-01-02T03:04:05.678Z")).toEqual({
      studentId: "stu-1",
      lessonId: "lesson-hi-01",
      layoutId: "layout-hi-inscript",
      startedAt: "2025-01-02T03:04:05.678Z",
      durationSec: 1,
      grossWpm: 41.5,
      netWpm: 40.25,
      accuracy: 97.5,
      keystrokesTotal: 123,
      errorsUncorrected: 2,
      errorsCorrected: 3,
    });
    expect(attemptInput("s", EN, runLayout(EN, "hi_inscript"), { metrics: metrics({ elapsedSec: 75 }) }, "t")).toMatchObject({
      layoutId: "layout-en-qwerty",
      durationSec: 75,
    });
    expect(runLayout(HI_LESSON, "hi_remington_gail")).toBe("hi_remington_gail");
  });

  it.each<[boolean, Partial<LessonWithProgress>, Partial<TypingMetrics>, string]>([
    [true, { bestWpm: 30.5, bestAccuracy: 95 }, { netWpm: 30.5, accuracy: 95 }, "Lesson passed and saved! Best: 31 WPM, 95.0% accuracy."],
    [
      false,
      { bestWpm: 30.5, bestAccuracy: 95, status: "completed" },
      { netWpm: 11.5, accuracy: 96.25 },
      "Recorded attempt (12 WPM, 96.3%). Reach 12 WPM & 88% to complete.",
    ],
  ])("passed %s gives its message", (passed, stored, run, text) => {
    expect(attemptMessage(passed, lesson(stored), metrics(run), EN)).toEqual({ passed, message: text });
  });

  it.each<[number, number, boolean]>([
    [12, 88, true],
    [11.99, 100, false],
    [50, 87.99, false],
  ])("Web Preview judges %d WPM at %d%%", (netWpm, accuracy, passed) => {
    expect(previewVerdict(metrics({ netWpm, accuracy }), EN)).toEqual(
      passed
        ? { passed: true, message: "Lesson passed! (Web Preview)" }
        : { passed: false, message: "Target: 12 WPM & 88% accuracy. Try again!" },
    );
  });

  it("replaces only the entry with the reply's id", () => {
    const updated = { ...HI_LESSON, status: "completed" };
    expect(replaceLesson(PREVIEW_LESSONS, updated)).toEqual([EN, updated]);
  });
});
