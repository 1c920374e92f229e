import { describe, expect, it } from "vitest";
import { result } from "./testing/fixtures";
import { HISTORY_FILTERS, filterResults, historyFilterLabel, historyRow, layoutLabelForDbId } from "./history";

describe("history filters", () => {
  const list = [result("a", true), result("b", false), result("c", false), result("d", true)];

  it.each([
    ["all", ["a", "b", "c", "d"]],
    ["passed", ["a", "d"]],
    ["retry", ["b", "c"]],
  ] as const)("%s keeps the list's order", (filter, ids) => {
    expect(filterResults(list, filter).map((r) => r.id)).toEqual(ids);
  });

  it("labels its buttons with a capital first letter", () => {
    expect(HISTORY_FILTERS.map(historyFilterLabel)).toEqual(["All", "Passed", "Retry"]);
  });
});

describe("history rows", () => {
  it.each([
    ["layout-hi-inscript", "Hindi (Inscript)"],
    ["layout-hi-remington-gail", "Hindi (Remington Gail)"],
    ["layout-en-qwerty", "English (QWERTY)"],
    ["layout-unknown", "English (QWERTY)"],
  ])("names the stored layout %s", (id, label) => {
    expect(layoutLabelForDbId(id)).toBe(label);
  });

  it("shows the figures rounded, the code, and the date in local form", () => {
    const seen: string[] = [];
    const row = historyRow(result("3f9a0c2b", true, { netWpm: 41.5, accuracy: 96.35 }), (d) => {
      seen.push(d.toISOString());
      return "local date";
    });
    expect(row).toEqual({
      id: "3f9a0c2b",
      date: "local date",
      layout: "English (QWERTY)",
      netWpm: "42 WPM",
      accuracy: "96.4%",
      duration: "60s",
      certificate: "VLR-2026-3F9A0C2B",
      passed: true,
    });
    expect(seen).toEqual(["2026-12-14T10:01:00.123Z"]);
  });

  it.each(["garbled", "", "2026-02-30T10:00:00Z"])("shows a date that does not read (%j) as stored", (text) => {
    const row = historyRow(result("x", false, { completedAt: text }), () => "formatted");
    expect(row.date).toBe(text);
    expect(row.certificate).toBeNull();
  });
});
