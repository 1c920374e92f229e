import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { TypingEngine } from "./engine";
import { SessionMetrics } from "./SessionMetrics";

function cardValue(label: string): string {
  const card = screen.getByText(label).closest("[data-metric]");
  return card?.querySelector(".typing-metric-value")?.textContent ?? "";
}

describe("SessionMetrics", () => {
  // The stored figures are rounded to two decimals, and a stored 96.55 is a hair below the half in binary:
  // the cards must round it as every other screen shows the same run.
  it.each([
    { accuracy: 96.55, netWpm: 12.5, grossWpm: 40.5, shown: ["96.6%", "13 WPM", "41WPM"] },
    { accuracy: 93.55, netWpm: 9.49, grossWpm: 0, shown: ["93.6%", "9 WPM", "0WPM"] },
    { accuracy: 100, netWpm: 0, grossWpm: 2.49, shown: ["100.0%", "0 WPM", "2WPM"] },
  ])("shows accuracy $accuracy and speeds $netWpm / $grossWpm halves up", ({ accuracy, netWpm, grossWpm, shown }) => {
    const base = new TypingEngine({ targetText: "abc" }).getSnapshot(0);
    const snapshot = { ...base, metrics: { ...base.metrics, accuracy, netWpm, grossWpm } };
    render(<SessionMetrics snapshot={snapshot} />);
    expect([cardValue("Accuracy"), cardValue("Net Speed"), cardValue("Gross Speed")]).toEqual(shown);
  });
});
