import { Search } from "lucide-react";
import { Card, CardBody } from "../app/kit";
import { ExamEmblem } from "./ExamEmblem";
import { examSections, familyCountLabel, type LanguageFilter, type ListFilters } from "./examList";
import { EXAM_GROUPS, EXAM_PRESETS, languageTag, officialMinutes, type ExamPreset } from "./presets";

const LANGUAGE_CHOICES: readonly [LanguageFilter, string][] = [
  ["all", "All"],
  ["en", "English"],
  ["hi", "Hindi"],
];

function chipClass(on: boolean): string {
  return on
    ? "bg-forest-800 text-white border-forest-800"
    : "bg-white text-gray-700 border-surface-200 hover:bg-surface-100";
}

function PresetCard({ preset, onOpen }: { preset: ExamPreset; onOpen: () => void }) {
  return (
    <button
      type="button"
      onClick={onOpen}
      title={`Open ${preset.name} (${preset.minWpm} WPM • ${preset.minAccuracy}%)`}
      className="flex w-32 cursor-pointer flex-col items-center gap-1.5 rounded-xl border border-surface-200 bg-white p-3 text-center shadow-xs transition hover:border-forest-500 hover:shadow-sm focus-visible:outline-2 focus-visible:outline-forest-700"
      data-preset={preset.id}
    >
      <ExamEmblem emblem={preset.emblem} langTag={languageTag(preset)} />
      <span className="text-xs leading-tight font-semibold text-gray-900">{preset.shortLabel ?? preset.name}</span>
      <span className="text-[11px] text-gray-500 tabular-nums">
        {preset.minWpm} WPM • {officialMinutes(preset)}m
      </span>
      <span className="text-[11px] font-medium text-forest-700">Configure →</span>
    </button>
  );
}

export function ExamListView({
  filters,
  onFilters,
  onOpen,
}: {
  filters: ListFilters;
  onFilters: (filters: ListFilters) => void;
  onOpen: (preset: ExamPreset) => void;
}) {
  const sections = examSections(filters);
  return (
    <div className="flex flex-col gap-4">
      <Card>
        <CardBody className="flex flex-col gap-3 lg:flex-row lg:items-center lg:justify-between">
          <div>
            <h2 className="text-lg font-bold text-gray-900">Competitive Exam Practice Simulator</h2>
            <p className="text-sm text-gray-600">
              Click any exam below to configure Session Length, Passage, and Exam Hall Rules before starting.
            </p>
          </div>
          <div className="flex flex-wrap items-center gap-2">
            <label className="relative">
              <Search size={14} className="absolute top-1/2 left-2.5 -translate-y-1/2 text-gray-400" aria-hidden="true" />
              <input
                type="search"
                value={filters.search}
                onChange={(e) => onFilters({ ...filters, search: e.target.value })}
                placeholder="Search SSC, RRB, Beltron, CPCT..."
                aria-label="Search exams"
                className="w-72 rounded-lg border border-surface-200 py-1.5 pr-3 pl-8 text-sm focus:border-forest-700 focus:outline-none focus:ring-2 focus:ring-forest-700/30"
              />
            </label>
            <div className="flex rounded-lg border border-surface-200 p-0.5" role="group" aria-label="Language">
              {LANGUAGE_CHOICES.map(([value, label]) => (
                <button
                  key={value}
                  type="button"
                  aria-pressed={filters.language === value}
                  onClick={() => onFilters({ ...filters, language: value })}
                  className={`cursor-pointer rounded-md px-3 py-1 text-xs font-medium ${
                    filters.language === value ? "bg-forest-800 text-white" : "text-gray-700 hover:bg-surface-100"
                  }`}
                >
                  {label}
                </button>
              ))}
            </div>
          </div>
        </CardBody>
      </Card>

      <div className="flex flex-wrap gap-2" role="group" aria-label="Exam categories">
        {[{ id: "all", title: `All Exams (${EXAM_PRESETS.length})` }, ...EXAM_GROUPS].map((group) => (
          <button
            key={group.id}
            type="button"
            aria-pressed={filters.category === group.id}
            onClick={() => onFilters({ ...filters, category: group.id })}
            className={`cursor-pointer rounded-full border px-3 py-1 text-xs font-medium ${chipClass(filters.category === group.id)}`}
          >
            {group.title}
          </button>
        ))}
      </div>

      {sections.map(({ group, families }) => (
        <section key={group.id} className="flex flex-col gap-3" aria-label={group.title}>
          <div className="flex items-baseline justify-between gap-3">
            <h3 className="text-base font-bold text-gray-900">{group.title}</h3>
            <span className="text-xs text-gray-500">{familyCountLabel(families.length)}</span>
          </div>
          <div
            className={
              group.id === "common" ? "grid grid-cols-1 gap-3" : "grid grid-cols-1 gap-3 md:grid-cols-2 2xl:grid-cols-3"
            }
          >
            {families.map((family) => (
              <div key={family.name} className="rounded-xl border border-surface-200 bg-surface-50 p-3">
                <p className="mb-2 text-sm font-semibold text-gray-800">{family.name}</p>
                <div className="flex flex-wrap gap-2">
                  {family.presets.map((preset) => (
                    <PresetCard key={preset.id} preset={preset} onOpen={() => onOpen(preset)} />
                  ))}
                </div>
              </div>
            ))}
          </div>
          {group.note !== undefined && <p className="text-xs text-gray-600">{group.note}</p>}
        </section>
      ))}
    </div>
  );
}
