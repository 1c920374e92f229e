import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { LAYOUT_IDS, LAYOUT_LABELS } from "./layoutIds";
import { SHORTCUTS_TITLE_SUFFIX } from "./sessionTexts";
import {
  ALT_CODE_CHART_TITLE,
  INSCRIPT_ALT_CHART,
  INSCRIPT_ALT_CHART_TITLE,
  REMINGTON_HALF_LETTER_CHART,
  REMINGTON_HALF_LETTER_CHART_TITLE,
  REMINGTON_RULES_CHART,
  REMINGTON_RULES_CHART_TITLE,
} from "./shortcutCharts";
import { ShortcutsModal } from "./ShortcutsModal";

const sections = () => screen.queryAllByRole("heading", { level: 4 }).map((h) => h.textContent);

describe("ShortcutsModal", () => {
  it.each(LAYOUT_IDS)("renders nothing while closed on %s", (layoutId) => {
    const { container } = render(<ShortcutsModal open={false} layoutId={layoutId} onClose={() => undefined} />);
    expect(container.innerHTML).toBe("");
  });

  it("shows only the Inscript section on Inscript", () => {
    render(<ShortcutsModal open layoutId="hi_inscript" onClose={() => undefined} />);
    expect(screen.getByRole("heading", { level: 3 }).textContent).toBe(`Hindi (Inscript)${SHORTCUTS_TITLE_SUFFIX}`);
    expect(sections()).toEqual([INSCRIPT_ALT_CHART_TITLE]);
    expect(screen.getAllByText(INSCRIPT_ALT_CHART[3].keys!)).toHaveLength(1);
    expect(screen.getByText(INSCRIPT_ALT_CHART[3].result).lang).toBe("hi");
    // The chart's body takes the focus to scroll; it is named by the chart's title.
    expect(screen.getByRole("region", { name: `Hindi (Inscript)${SHORTCUTS_TITLE_SUFFIX}` })).toBe(document.activeElement);
  });

  it("shows the same three sections on both typewriter layouts, with their own titles and keys", () => {
    const charts = (["hi_remington_gail", "hi_krutidev_010"] as const).map((layoutId) => {
      const { unmount } = render(<ShortcutsModal open layoutId={layoutId} onClose={() => undefined} />);
      expect(screen.getByRole("heading", { level: 3 }).textContent).toBe(`${LAYOUT_LABELS[layoutId]}${SHORTCUTS_TITLE_SUFFIX}`);
      expect(sections()).toEqual([REMINGTON_HALF_LETTER_CHART_TITLE, REMINGTON_RULES_CHART_TITLE, ALT_CODE_CHART_TITLE]);
      const rows = [...document.querySelectorAll("code")].map((code) => [code.parentElement!.textContent, code.textContent]);
      unmount();
      return rows;
    });
    // Kruti Dev 010 types "!" on Shift+1, nothing on Alt+1, and the virama without Shift on "=".
    const differing = charts[0].flatMap(([row, keys], index) => (charts[1][index][1] === keys ? [] : [[row, charts[1][index][1]]]));
    expect(differing).toEqual([
      ["।Kruti Dev: Shift+1 = !Shift + 1", "Shift + A"],
      ["ह् / द्द / क्तg + Shift+=  /  n + Shift+= + n  /  d + Shift+= + r", "g + =  /  n + = + n  /  d + = + r"],
      ["!Alt + 33 (या Alt + 1)", "Alt + 33 (या Shift + 1)"],
    ]);
  });

  it("shows the rows' texts exactly, notes under their results", () => {
    render(<ShortcutsModal open layoutId="hi_remington_gail" onClose={() => undefined} />);
    const codes = Array.from(document.querySelectorAll("code")).map((c) => c.textContent);
    expect(codes).toContain(REMINGTON_RULES_CHART[2].keys);
    expect(codes.slice(0, REMINGTON_HALF_LETTER_CHART.length)).toEqual(REMINGTON_HALF_LETTER_CHART.map((r) => r.keys));
    const note = screen.getByText(REMINGTON_RULES_CHART[0].note!);
    expect(note.previousElementSibling?.textContent).toBe(REMINGTON_RULES_CHART[0].result);
  });

  it("closes from the backdrop and the Close button, not from inside the panel", () => {
    const onClose = vi.fn();
    render(<ShortcutsModal open layoutId="hi_remington_gail" onClose={onClose} />);
    fireEvent.click(screen.getByText(REMINGTON_HALF_LETTER_CHART[0].result));
    fireEvent.click(screen.getByRole("dialog"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId("shortcuts-backdrop"));
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
