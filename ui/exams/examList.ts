// The exam list: which presets each category shows under the chosen filters, grouped by exam family.
import { EXAM_GROUPS, EXAM_PRESETS, presetCategory, presetFamily, type ExamGroup, type ExamPreset } from "./presets";

export type LanguageFilter = "all" | "en" | "hi";

export interface ListFilters {
  /** "all" or an exam group id. */
  category: string;
  language: LanguageFilter;
  search: string;
}

export interface ExamFamily {
  name: string;
  presets: ExamPreset[];
}

export interface ExamSection {
  group: ExamGroup;
  families: ExamFamily[];
}

function searchText(preset: ExamPreset): string {
  return `${preset.name} ${preset.shortLabel ?? ""} ${preset.group ?? ""} ${preset.authority}`.toLowerCase();
}

/** The sections to draw, in group order; a group without a selected preset draws nothing. */
export function examSections(filters: ListFilters, presets: readonly ExamPreset[] = EXAM_PRESETS): ExamSection[] {
  const needle = filters.search.trim().toLowerCase();
  const sections: ExamSection[] = [];
  for (const group of EXAM_GROUPS) {
    if (filters.category !== "all" && filters.category !== group.id) continue;
    const selected = presets.filter(
      (p) =>
        presetCategory(p) === group.id &&
        (filters.language === "all" || p.language === filters.language) &&
        (needle === "" || searchText(p).includes(needle)),
    );
    if (selected.length === 0) continue;
    const families = new Map<string, ExamPreset[]>();
    for (const preset of selected) {
      const name = presetFamily(preset);
      families.set(name, [...(families.get(name) ?? []), preset]);
    }
    sections.push({ group, families: [...families].map(([name, members]) => ({ name, presets: members })) });
  }
  return sections;
}

export function familyCountLabel(n: number): string {
  return `${n} Exam Group${n > 1 ? "s" : ""}`;
}
