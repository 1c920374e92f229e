import { describe, expect, it } from "vitest";
import { examSections, familyCountLabel, type ListFilters } from "./examList";

const ALL: ListFilters = { category: "all", language: "all", search: "" };

const shape = (filters: ListFilters) =>
  examSections(filters).map((s) => `${s.group.id}:${s.families.map((f) => f.presets.length).join("+")}`);

describe("examSections", () => {
  it("selects by category, language and search", () => {
    const cases: [Partial<ListFilters>, string[]][] = [
      [{}, ["common:3", "all_india:2+2+2+3+2+3+3+2+2", "bihar:2+2+2+2", "up:3+2", "mp:3+2", "rajasthan:2", "other_states:2", "tools:2+1"]],
      [{ category: "bihar" }, ["bihar:2+2+2+2"]],
      [{ language: "hi", category: "tools" }, []],
      [{ language: "en", category: "mp" }, ["mp:1+1"]],
      // Searched in name, short label, family and authority, trimmed and in any case.
      [{ search: "  BELTRON " }, ["bihar:2"]],
      [{ search: "krutidev font" }, ["common:1", "all_india:1+1+1", "up:1"]],
      [{ search: "Kendriya" }, ["all_india:3"]],
      [{ search: "no such exam" }, []],
    ];
    for (const [change, expected] of cases) expect(shape({ ...ALL, ...change }), JSON.stringify(change)).toEqual(expected);
  });

  it("counts exam groups in the section heading", () => {
    expect([1, 2, 9].map(familyCountLabel)).toEqual(["1 Exam Group", "2 Exam Groups", "9 Exam Groups"]);
  });
});
