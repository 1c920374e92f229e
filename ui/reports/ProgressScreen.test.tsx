import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { EMPTY_PROGRESS_SUMMARY } from "../app/rootModel";
import type { ProgressSummary, TrendPoint } from "../app/types";
import { KEY_STATS_KEY, STREAK_KEY } from "../typing/keyStats";
import { ProgressScreen } from "./ProgressScreen";
import { deferred } from "../app/testing/deferred";

const point = (n: number, netWpm: number, source: TrendPoint["source"]): TrendPoint => ({
  label: `#${n}`,
  netWpm,
  accuracy: 96.5,
  recordedAt: `2026-03-0${n}T10:00:00Z`,
  source,
});

const KEY_STATS = {
  q: { hits: 10, errors: 5 }, // 50 %
  "क": { hits: 10, errors: 1 }, // 90 %
  ";": { hits: 20, errors: 0 }, // 100 %
  z: { hits: 1, errors: 1 }, // one hit: never shown
};

function storeKeyStats() {
  localStorage.setItem(KEY_STATS_KEY, JSON.stringify(KEY_STATS));
}

const keyTiles = () =>
  within(screen.getByRole("list", { name: "Key accuracy" }))
    .getAllByRole("listitem")
    .map((li) => [li.textContent, li.getAttribute("data-tone"), li.getAttribute("title")]);


describe("ProgressScreen", () => {
  it("shows the empty summary: zero tiles, the empty trend and heat map texts, six locked badges", () => {
    render(<ProgressScreen summary={EMPTY_PROGRESS_SUMMARY} onPracticeWeakKeys={vi.fn()} onResetProgress={vi.fn()} />);
    for (const text of ["0 WPM", "Best recorded: 0 WPM", "0.0%", "0 min", "0 seconds logged", "0/10", "0 of 0 tests passed"]) {
      expect(screen.getByText(text)).toBeTruthy();
    }
    expect(screen.getByText("Complete practice drills or typing tests to see your speed progression chart here.")).toBeTruthy();
    expect(
      screen.getByText("Type a few drills or tests to unlock per-key accuracy heatmap and personalized weak-key coaching."),
    ).toBeTruthy();
    expect(screen.getByText("Current Daily Streak: 0 day(s)")).toBeTruthy();
    expect(screen.getByText("0d Streak")).toBeTruthy();
    const badges = within(screen.getByRole("list", { name: "Achievements" })).getAllByRole("listitem");
    expect(badges.map((b) => b.getAttribute("data-earned"))).toEqual(Array(6).fill("false"));
    expect(screen.getAllByText("Locked")).toHaveLength(6);
  });

  it("draws the trend as ten columns scaled against 40 WPM, coloured by source", () => {
    const summary: ProgressSummary = {
      ...EMPTY_PROGRESS_SUMMARY,
      bestNetWpm: 52.5,
      recentTrend: [point(1, 10, "practice"), point(2, 20, "test"), point(3, 30, "practice")],
    };
    render(<ProgressScreen summary={summary} />);
    const chart = screen.getByRole("list", { name: "Trend chart" });
    expect(chart.children).toHaveLength(10);
    const bars = screen.getAllByTestId("trend-bar");
    expect(bars.map((bar) => bar.style.height)).toEqual(["25%", "50%", "75%"]);
    expect(bars.map((bar) => bar.className.includes("bg-[#174934]"))).toEqual([false, true, false]);
    expect(bars[1].getAttribute("title")).toBe("20 WPM • 96.5% accuracy (test)");
    expect(within(chart).getAllByRole("listitem").map((c) => c.textContent)).toEqual(["10#1", "20#2", "30#3"]);
    // The peak is the summary's best, not the chart's.
    expect(screen.getByText("Peak: 53 WPM", { exact: false })).toBeTruthy();
  });

  it("shows the weak keys weakest first, tinted, and filtered by language", async () => {
    storeKeyStats();
    render(<ProgressScreen summary={EMPTY_PROGRESS_SUMMARY} />);
    expect(keyTiles()).toEqual([
      ["Q50%", "red", "10 hits, 5 errors"],
      ["क90%", "amber", "10 hits, 1 errors"],
      [";100%", "green", "20 hits, 0 errors"],
    ]);
    await userEvent.click(screen.getByRole("button", { name: "Hindi" }));
    expect(keyTiles().map(([text]) => text)).toEqual(["क90%"]);
    expect(screen.getByRole("button", { name: "Hindi" }).getAttribute("aria-pressed")).toBe("true");
    await userEvent.click(screen.getByRole("button", { name: "English" }));
    expect(keyTiles().map(([text]) => text)).toEqual(["Q50%", ";100%"]);
  });

  it.each([
    [KEY_STATS, "All", "hi"],
    [{ q: KEY_STATS.q, ";": KEY_STATS[";"] }, "All", "en"],
    [{}, "All", "en"],
    [KEY_STATS, "Hindi", "hi"],
    [KEY_STATS, "English", "en"],
    [{ q: KEY_STATS.q }, "Hindi", "hi"],
  ])("Fix Weak Keys with %j and the filter %s opens the coach for %s", async (stats, filter, language) => {
    localStorage.setItem(KEY_STATS_KEY, JSON.stringify(stats));
    const onPracticeWeakKeys = vi.fn();
    render(<ProgressScreen summary={EMPTY_PROGRESS_SUMMARY} onPracticeWeakKeys={onPracticeWeakKeys} />);
    await userEvent.click(screen.getByRole("button", { name: filter }));
    await userEvent.click(screen.getByRole("button", { name: "Fix Weak Keys" }));
    expect(onPracticeWeakKeys.mock.calls).toEqual([[language]]);
  });

  it("shows a current streak and earns its badge", () => {
    localStorage.setItem(STREAK_KEY, JSON.stringify({ lastDate: new Date().toISOString().slice(0, 10), streakDays: 3 }));
    render(<ProgressScreen summary={EMPTY_PROGRESS_SUMMARY} />);
    expect(screen.getByText("3d Streak")).toBeTruthy();
    expect(screen.getByText("Current Daily Streak: 3 day(s)")).toBeTruthy();
    expect(screen.getByText("Consistent Learner").closest("li")?.getAttribute("data-earned")).toBe("true");
  });

  it("leaves out the coach button and the reset row without their callbacks", () => {
    render(<ProgressScreen summary={EMPTY_PROGRESS_SUMMARY} />);
    expect(screen.queryByRole("button", { name: "Fix Weak Keys" })).toBeNull();
    expect(screen.queryByText("Want to start all lessons and tests fresh?")).toBeNull();
  });

  it.each([
    ["succeeds", true],
    ["fails", false],
  ])("a reset that %s disables the row while it runs and then returns to its first step", async (_, succeeds) => {
    storeKeyStats();
    const pending = deferred();
    const onResetProgress = vi.fn(() =>
      pending.promise.then(() => {
        localStorage.clear(); // as the root does after a successful reset
      }),
    );
    render(<ProgressScreen summary={EMPTY_PROGRESS_SUMMARY} onResetProgress={onResetProgress} />);
    await userEvent.click(screen.getByRole("button", { name: "Reset Student Progress" }));
    // The safe answer has the focus, and the question's button gets it back.
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Cancel" }));
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Reset Student Progress" }));
    expect(onResetProgress).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole("button", { name: "Reset Student Progress" }));
    await userEvent.click(screen.getByRole("button", { name: "Confirm Reset All Progress" }));
    expect(onResetProgress).toHaveBeenCalledTimes(1);
    const running = screen.getByRole("button", { name: "Resetting..." }) as HTMLButtonElement;
    expect([running.disabled, (screen.getByRole("button", { name: "Cancel" }) as HTMLButtonElement).disabled]).toEqual([
      true,
      true,
    ]);
    await act(async () => {
      if (succeeds) pending.resolve();
      else pending.reject("Failed to clear practice_sessions: disk I/O error");
    });
    const button = screen.getByRole("button", { name: "Reset Student Progress" }) as HTMLButtonElement;
    expect(button.disabled).toBe(false);
    expect(screen.queryByRole("button", { name: "Resetting..." })).toBeNull();
    // Cleared storage shows at once; after a failure the keys stay.
    expect(screen.queryByRole("list", { name: "Key accuracy" }) === null).toBe(succeeds);
  });

  it("the second click of a double click on the question does not answer it", async () => {
    const onResetProgress = vi.fn(() => Promise.resolve());
    render(<ProgressScreen summary={EMPTY_PROGRESS_SUMMARY} onResetProgress={onResetProgress} />);
    fireEvent.click(screen.getByRole("button", { name: "Reset Student Progress" }), { detail: 1 });
    fireEvent.click(screen.getByRole("button", { name: "Confirm Reset All Progress" }), { detail: 2 });
    expect(onResetProgress).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole("button", { name: "Confirm Reset All Progress" }));
    expect(onResetProgress).toHaveBeenCalledTimes(1);
  });

  it("drops a confirmation asked for one student when another becomes active", async () => {
    const onResetProgress = vi.fn(() => Promise.resolve());
    const { rerender } = render(
      <ProgressScreen studentId="p1" summary={EMPTY_PROGRESS_SUMMARY} onResetProgress={onResetProgress} />,
    );
    await userEvent.click(screen.getByRole("button", { name: "Reset Student Progress" }));
    expect(screen.getByRole("button", { name: "Confirm Reset All Progress" })).toBeTruthy();
    rerender(<ProgressScreen studentId="p2" summary={EMPTY_PROGRESS_SUMMARY} onResetProgress={onResetProgress} />);
    expect(screen.queryByRole("button", { name: "Confirm Reset All Progress" })).toBeNull();
    // Nor does it come back with the first student.
    rerender(<ProgressScreen studentId="p1" summary={EMPTY_PROGRESS_SUMMARY} onResetProgress={onResetProgress} />);
    expect(screen.queryByRole("button", { name: "Confirm Reset All Progress" })).toBeNull();
    expect(onResetProgress).not.toHaveBeenCalled();
  });

  it("a reset that settles after the screen closed changes nothing and throws nothing", async () => {
    const pending = deferred();
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { unmount } = render(
      <ProgressScreen summary={EMPTY_PROGRESS_SUMMARY} onResetProgress={() => pending.promise} />,
    );
    await userEvent.click(screen.getByRole("button", { name: "Reset Student Progress" }));
    await userEvent.click(screen.getByRole("button", { name: "Confirm Reset All Progress" }));
    unmount();
    await act(async () => pending.reject("late failure"));
    expect(errors).not.toHaveBeenCalled();
    errors.mockRestore();
  });
});
