// The list view of the lessons screen: language tabs, the course card and one row per lesson.
import { Circle, CircleCheck, CirclePlay, type LucideIcon } from "lucide-react";
import { Badge, Button, Card, CardBody, CardHeader } from "../app/kit";
import { ChoiceButtons, type Choice } from "./ChoiceButtons";
import type { LessonWithProgress } from "../app/types";
import { SignText } from "../typing/SignText";
import {
  COURSE_HEADINGS,
  bestFigures,
  canStart,
  courseBadge,
  courseProgress,
  progressCaption,
  statusView,
  targetLine,
  type HindiLessonLayout,
  type LessonLanguage,
  type StatusIcon,
} from "./lessonFigures";

const LANGUAGE_TABS: readonly Choice<LessonLanguage>[] = [
  { value: "en", label: "English (QWERTY)" },
  { value: "hi", label: "Hindi (Unicode Mangal)" },
];

const LIST_HINDI_LAYOUTS: readonly Choice<HindiLessonLayout>[] = [
  { value: "hi_remington_gail", label: "Remington Gail" },
  { value: "hi_inscript", label: "Inscript" },
];

const STATUS_ICONS: Record<StatusIcon, { icon: LucideIcon; className: string }> = {
  "circle-check": { icon: CircleCheck, className: "text-emerald-600" },
  "circle-play": { icon: CirclePlay, className: "text-amber-500" },
  circle: { icon: Circle, className: "text-gray-400" },
};

const ROW_TINTS = ["bg-sky-50/70", "bg-orange-50/70", "bg-emerald-50/70"] as const;

export interface LessonListProps {
  visible: readonly LessonWithProgress[];
  language: LessonLanguage;
  hindiLayout: HindiLessonLayout;
  onChangeLanguage: (language: LessonLanguage) => void;
  onChangeHindiLayout: (layout: HindiLessonLayout) => void;
  onOpen: (lessonId: string) => void;
}

export function LessonList({
  visible,
  language,
  hindiLayout,
  onChangeLanguage,
  onChangeHindiLayout,
  onOpen,
}: LessonListProps) {
  const progress = courseProgress(visible);
  return (
    <div className="space-y-4">
      <div className="flex flex-wrap items-center gap-x-4 gap-y-2">
        <ChoiceButtons
          name="Course language"
          size="md"
          choices={LANGUAGE_TABS}
          chosen={language}
          onChoose={onChangeLanguage}
        />
        {language === "hi" && (
          <ChoiceButtons
            name="Hindi Layout"
            caption="Hindi Layout:"
            choices={LIST_HINDI_LAYOUTS}
            chosen={hindiLayout}
            onChoose={onChangeHindiLayout}
          />
        )}
      </div>

      <Card>
        <CardBody className="flex flex-col md:flex-row md:items-center md:justify-between gap-4">
          <div className="min-w-0">
            <Badge tone="forest">{courseBadge(language, hindiLayout)}</Badge>
            <h2 className="mt-2 text-lg font-bold text-gray-900">{COURSE_HEADINGS[language]}</h2>
            <p className="mt-0.5 text-sm text-gray-600">
              Complete each lesson by meeting its minimum speed and accuracy targets.
            </p>
          </div>
          <div className="w-full md:w-64 shrink-0">
            <div className="flex items-center justify-between text-xs">
              <span className="font-semibold text-gray-700">Course Progress</span>
              <span className="tabular-nums text-gray-600" data-testid="course-progress">
                {progressCaption(progress)}
              </span>
            </div>
            <div
              className="mt-1.5 h-2.5 w-full rounded-full bg-surface-200 overflow-hidden"
              role="progressbar"
              aria-label="Course Progress"
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={progress.percent}
            >
              <div
                className="h-full rounded-full bg-gradient-to-r from-emerald-500 to-forest-700 transition-all"
                style={{ width: `${progress.percent}%` }}
              />
            </div>
          </div>
        </CardBody>
      </Card>

      <Card>
        <CardHeader
          title="Curriculum Lessons"
          subtitle="Select a lesson to start guided practice with the finger guide"
        />
        <ul className="divide-y divide-surface-200" aria-label="Curriculum Lessons">
          {visible.map((lesson, index) => (
            <LessonRow key={lesson.id} lesson={lesson} tint={ROW_TINTS[index % ROW_TINTS.length]} onOpen={onOpen} />
          ))}
        </ul>
      </Card>
    </div>
  );
}

function LessonRow({
  lesson,
  tint,
  onOpen,
}: {
  lesson: LessonWithProgress;
  tint: string;
  onOpen: (lessonId: string) => void;
}) {
  const view = statusView(lesson.status);
  const { icon: Icon, className: iconClass } = STATUS_ICONS[view.icon];
  const best = bestFigures(lesson);
  return (
    <li
      className={`px-5 py-3 flex flex-col sm:flex-row sm:items-center gap-3 last:rounded-b-xl ${tint}`}
      data-lesson-id={lesson.id}
    >
      <div className="flex items-start gap-3 min-w-0 flex-1">
        <Icon size={20} aria-hidden="true" className={`mt-0.5 shrink-0 ${iconClass}`} />
        <div className="min-w-0">
          <div className="flex flex-wrap items-center gap-2">
            <p
              lang={lesson.language === "hi" ? "hi" : undefined}
              className={`text-sm font-semibold text-gray-900 break-words ${lesson.language === "hi" ? "font-hindi" : ""}`}
            >
              <SignText text={lesson.title} />
            </p>
            <Badge tone={view.tone}>{view.badge}</Badge>
          </div>
          <p className="mt-0.5 text-xs text-gray-600" data-testid="lesson-target">
            {targetLine(lesson)}
            {best && (
              <>
                {" • Best: "}
                <strong className="font-semibold text-gray-900">{best.wpm}</strong>
                {` WPM (${best.accuracy}%)`}
              </>
            )}
          </p>
        </div>
      </div>
      <Button
        variant={view.variant}
        size="sm"
        className="shrink-0 self-end sm:self-center"
        disabled={!canStart(lesson)}
        onClick={() => onOpen(lesson.id)}
      >
        {view.action}
      </Button>
    </li>
  );
}
