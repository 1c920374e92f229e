// The built-in courses one language at a time: the list of lessons with the student's progress, and an
// opened lesson run in the typing session. Inside the desktop shell every finished run is recorded as an
// attempt and the core decides the pass; Web Preview runs on two sample lessons and stores nothing.
import { useEffect, useMemo, useRef, useState } from "react";
import { listLessonsWithProgress, recordLessonAttempt } from "../app/commandApi";
import { isGuestProfileId } from "../app/guest";
import { errorText } from "../app/ipc";
import { useReplyTickets } from "../app/replyTickets";
import type { LessonWithProgress } from "../app/types";
import type { TypingSnapshot } from "../typing/engine";
import { bringSessionIntoSight } from "../typing/typingFocus";
import { useFreshRunAfterSwitch } from "../typing/useFreshRunAfterSwitch";
import {
  attemptInput,
  attemptMessage,
  previewVerdict,
  replaceLesson,
  runLayout,
  saveFailedMessage,
  startableNeighbour,
  visibleLessons,
  type HindiLessonLayout,
  type LessonLanguage,
  type ResultMessage,
} from "./lessonFigures";
import { DEFAULT_LESSON_SECONDS, PREVIEW_LESSONS } from "./lessonData";
import { LessonList } from "./LessonList";
import { LessonView } from "./LessonView";

export interface LessonsScreenProps {
  studentId: string;
  desktopActive: boolean;
}

/** The list a screen starts from for a student: the samples in Web Preview, else nothing until loaded. */
const startingList = (desktopActive: boolean): readonly LessonWithProgress[] => (desktopActive ? [] : PREVIEW_LESSONS);

/** The same lessons with nobody's progress, held for a newly active student until their own list comes. */
const withoutProgress = (list: readonly LessonWithProgress[]): readonly LessonWithProgress[] =>
  list.map((lesson) => ({
    ...lesson,
    status: "not_started",
    bestWpm: 0,
    bestAccuracy: 0,
    attemptsCount: 0,
    completedAt: null,
  }));

export function LessonsScreen({ studentId, desktopActive }: LessonsScreenProps) {
  const [lessons, setLessons] = useState<readonly LessonWithProgress[]>(() => startingList(desktopActive));
  const [language, setLanguage] = useState<LessonLanguage>("en");
  const [hindiLayout, setHindiLayout] = useState<HindiLessonLayout>("hi_remington_gail");
  const [timeLimitSec, setTimeLimitSec] = useState<number | null>(DEFAULT_LESSON_SECONDS);
  const [openId, setOpenId] = useState<string | null>(null);
  const [result, setResult] = useState<ResultMessage | null>(null);
  const issue = useReplyTickets([studentId, desktopActive]);

  // Another student's progress must never stay on screen, even when the new load fails. The lessons
  // themselves stay, so a lesson being typed goes on through a switch of student.
  const [listOwner, setListOwner] = useState({ studentId, desktopActive });
  if (listOwner.studentId !== studentId || listOwner.desktopActive !== desktopActive) {
    const keepLessons = listOwner.desktopActive === desktopActive && desktopActive && !isGuestProfileId(studentId);
    setListOwner({ studentId, desktopActive });
    setLessons(keepLessons ? withoutProgress(lessons) : startingList(desktopActive));
  }

  useEffect(() => {
    // The guest placeholder has no row in the core and is never sent there; with no lessons listed for
    // it, no run of it can be recorded either.
    if (!desktopActive || isGuestProfileId(studentId)) return;
    const live = issue("load");
    listLessonsWithProgress(studentId).then(
      (list) => {
        if (live() && Array.isArray(list)) setLessons(list);
      },
      () => undefined,
    );
  }, [studentId, desktopActive, issue]);

  // Opening, changing or closing a lesson starts at the top of the screen, wherever the list was scrolled,
  // with an open lesson's keyboard and finger guide in sight where the window allows.
  const topRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    topRef.current?.scrollIntoView?.({ block: "start" });
    if (openId !== null) bringSessionIntoSight();
  }, [openId]);

  // Back on the list, the closed lesson's button takes the focus: the button that closed the lesson is
  // gone, and a keyboard user goes on from the lesson they left.
  const returnTo = useRef<string | null>(null);
  useEffect(() => {
    const id = returnTo.current;
    returnTo.current = null;
    if (openId !== null || id === null) return;
    const rows = topRef.current?.querySelectorAll<HTMLElement>("li[data-lesson-id]") ?? [];
    [...rows].find((row) => row.dataset.lessonId === id)?.querySelector("button")?.focus();
  }, [openId]);

  const visible = useMemo(() => visibleLessons(lessons, language), [lessons, language]);
  const openLesson = openId === null ? undefined : lessons.find((lesson) => lesson.id === openId);

  /** Drops the message of the last attempt; one still on its way will not land under another lesson. */
  const clearResult = () => {
    issue("result");
    setResult(null);
  };
  const openLessonById = (id: string) => {
    clearResult();
    setOpenId(id);
  };
  const closeLesson = () => {
    returnTo.current = openId;
    clearResult();
    setOpenId(null);
  };

  const handleLessonComplete = (snapshot: TypingSnapshot, startedAt: string) => {
    const lesson = openLesson;
    if (!lesson) return;
    if (!desktopActive) {
      setResult(previewVerdict(snapshot.metrics, lesson));
      return;
    }
    // The list takes the reply while it still shows this student; the message while this attempt's lesson is
    // still open for them.
    const live = issue(`attempt:${lesson.id}`);
    const shown = issue("result");
    recordLessonAttempt(attemptInput(studentId, lesson, runLayout(lesson, hindiLayout), snapshot, startedAt)).then(
      (reply) => {
        if (live()) setLessons((list) => replaceLesson(list, reply.lesson));
        if (shown()) setResult(attemptMessage(reply.passedThisAttempt, reply.lesson, snapshot.metrics, lesson));
      },
      (error: unknown) => {
        if (shown()) setResult(saveFailedMessage(errorText(error)));
      },
    );
  };

  // The last attempt's verdict belongs to the student who typed it, as does a finished run.
  const sessionRuns = useFreshRunAfterSwitch(studentId, clearResult);

  const openNextLesson = () => {
    if (!openLesson) return;
    const next = startableNeighbour(visible, openLesson.id, 1);
    if (next) openLessonById(next.id);
    else closeLesson();
  };

  return (
    <div ref={topRef} className="scroll-mt-4">
      {openLesson ? (
        <LessonView
          key={sessionRuns.sessionKey}
          lesson={openLesson}
          visible={visible}
          hindiLayout={hindiLayout}
          timeLimitSec={timeLimitSec}
          result={result}
          onBack={closeLesson}
          onOpen={openLessonById}
          onChangeHindiLayout={setHindiLayout}
          onChangeTimeLimit={setTimeLimitSec}
          onComplete={handleLessonComplete}
          onNext={openNextLesson}
          onNewRun={sessionRuns.onNewRun}
          onRunEnded={sessionRuns.onRunEnded}
        />
      ) : (
        <LessonList
          visible={visible}
          language={language}
          hindiLayout={hindiLayout}
          onChangeLanguage={setLanguage}
          onChangeHindiLayout={setHindiLayout}
          onOpen={openLessonById}
        />
      )}
    </div>
  );
}
