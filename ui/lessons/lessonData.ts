// Fixed data of the lessons screen: the default time of a run and the two sample lessons that Web Preview
// runs on (they differ from the built-in lessons of the same ids).
import type { LessonWithProgress } from "../app/types";

export const DEFAULT_LESSON_SECONDS = 180;

export const PREVIEW_LESSONS: readonly LessonWithProgress[] = [
  {
    id: "lesson-en-01",
    courseId: "course-en-foundation",
    courseTitle: "English Touch Typing Foundation",
    language: "en",
    title: "1. Home Row Foundation (ASDF JKL;)",
    lessonType: "drill",
    targetKeys: ["A", "S", "D", "F", "J", "K", "L", ";"],
    contentText: "asdf jkl; asdf jkl; fjdk slaj fjdk slaj ask dad fall lad; all salad asks;",
    minAccuracy: 88,
    minWpm: 12,
    sortOrder: 1,
    status: "not_started",
    bestWpm: 0,
    bestAccuracy: 0,
    attemptsCount: 0,
    completedAt: null,
  },
  {
    id: "lesson-hi-01",
    courseId: "course-hi-foundation",
    courseTitle: "Hindi Unicode (Mangal) Foundation",
    language: "hi",
    title: "1. मूल व्यंजन अभ्यास (Core Consonants)",
    lessonType: "drill",
    targetKeys: ["क", "र", "त", "प", "ह"],
    contentText: "क र त प ह ज द ग म न व ल स क र त प म न व ल स",
    minAccuracy: 85,
    minWpm: 10,
    sortOrder: 1,
    status: "not_started",
    bestWpm: 0,
    bestAccuracy: 0,
    attemptsCount: 0,
    completedAt: null,
  },
];
