import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { SignedUpdate } from "./frameworkUpdater";
import { EMPTY_PROGRESS_SUMMARY } from "./rootModel";
import type { ProgressSummary, TrendPoint } from "./types";
import { APP_VERSION } from "./config";
import { deferred } from "./testing/deferred";
import { dropFocus } from "./testing/dropFocus";

const helpers = vi.hoisted(() => ({ checkForUpdate: vi.fn(), installSignedUpdate: vi.fn() }));
vi.mock("./updates", async (importOriginal) => ({ ...(await importOriginal<object>()), ...helpers }));

const { Dashboard } = await import("./Dashboard");

const summaryWith = (changes: Partial<ProgressSummary>): ProgressSummary => ({ ...EMPTY_PROGRESS_SUMMARY, ...changes });

function renderDashboard(summary: ProgressSummary = EMPTY_PROGRESS_SUMMARY, cloudUsername: string | null = null) {
  const onNavigate = vi.fn();
  render(<Dashboard studentName="Asha" summary={summary} cloudUsername={cloudUsername} onNavigate={onNavigate} />);
  return onNavigate;
}

const progressFill = () => screen.getByRole("progressbar", { name: "Daily Practice Goal" }).firstElementChild as HTMLElement;

afterEach(() => {
  delete window.__VELMORAN_IPC__;
  vi.useRealTimers();
});

describe("Dashboard figures", () => {
  it("shows the empty summary of Web Preview", () => {
    renderDashboard();
    for (const text of [
      "0 WPM",
      "Complete a test to record WPM",
      "--%",
      "0 min",
      "0 / 10",
      "0 typing test(s) passed",
      "No sessions recorded yet",
      "0 / 20 min",
    ]) {
      expect(screen.getByText(text)).toBeTruthy();
    }
    expect(progressFill().style.width).toBe("0%");
    expect(screen.queryByRole("button", { name: "Check Updates" })).toBeNull();
    expect(screen.queryByText(/Streak/)).toBeNull();
  });

  it("rounds speeds, shows accuracy with one decimal and caps the goal bar", () => {
    renderDashboard(
      summaryWith({
        avgNetWpm: 41.5,
        bestNetWpm: 52.49,
        avgAccuracy: 96.25,
        totalPracticeSeconds: 1500,
        lessonsCompleted: 3,
        totalLessons: 0,
        testsPassed: 2,
      }),
    );
    for (const text of ["42 WPM", "Best speed: 52 WPM", "96.3%", "25 min", "25 / 20 min", "3 / 10", "2 typing test(s) passed"]) {
      expect(screen.getByText(text)).toBeTruthy();
    }
    expect(progressFill().style.width).toBe("100%");
  });

  it("lists the four newest trend points, newest first", () => {
    const trend: TrendPoint[] = Array.from({ length: 10 }, (_, i) => ({
      label: `#${i + 1}`,
      netWpm: 20 + i + 0.4,
      accuracy: 90 + i / 4,
      recordedAt: "",
      source: i % 2 === 0 ? "practice" : "test",
    }));
    renderDashboard(summaryWith({ recentTrend: trend, totalPracticeSeconds: 89 }));
    const rows = within(screen.getByRole("list", { name: "Recent Activity" })).getAllByRole("listitem");
    expect(rows.map((row) => row.textContent)).toEqual([
      "Test29 WPM (92.3%)",
      "Practice28 WPM (92.0%)",
      "Test27 WPM (91.8%)",
      "Practice26 WPM (91.5%)",
    ]);
    expect(screen.getByText("1 / 20 min")).toBeTruthy();
    expect(progressFill().style.width).toBe("5%");
  });

  it("shows a live streak and hides cloud login once a cloud user is known", () => {
    localStorage.setItem(
      "velmoran_streak_v1",
      JSON.stringify({ lastDate: new Date().toISOString().slice(0, 10), streakDays: 3 }),
    );
    renderDashboard(EMPTY_PROGRESS_SUMMARY, "learner01");
    expect(screen.getByText("3d Streak")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Cloud Sync Login" })).toBeNull();
  });

  it("navigates from its buttons and modules", async () => {
    const onNavigate = renderDashboard();
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Cloud Sync Login" }));
    await user.click(screen.getByRole("button", { name: "Browse Lessons" }));
    await user.click(screen.getByRole("button", { name: "Start Typing Test" }));
    for (const title of [
      "64 Structured Lessons (EN & HI)",
      "Practice, Weak-Key Coach & Games",
      "34+ Passages, Letters & Stories",
      "All-India Govt Exam Mode",
    ]) {
      await user.click(screen.getByRole("button", { name: new RegExp(title.replace(/[()+]/g, "\\$&")) }));
    }
    expect(onNavigate.mock.calls.map(([route]) => route)).toEqual([
      "settings",
      "lessons",
      "typing-test",
      "lessons",
      "practice",
      "typing-test",
      "exam-practice",
    ]);
  });

  it("lets a streak lapse as the UTC day turns while it stays open, also after the computer slept", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2027-01-02T23:59:50Z"));
    localStorage.setItem("velmoran_streak_v1", JSON.stringify({ lastDate: "2027-01-01", streakDays: 5 }));
    const { unmount } = render(<Dashboard studentName="Asha" summary={EMPTY_PROGRESS_SUMMARY} onNavigate={vi.fn()} />);
    expect(screen.getByText("5d Streak")).toBeTruthy();
    act(() => vi.advanceTimersByTime(15_000));
    expect(screen.queryByText("5d Streak")).toBeNull();
    unmount();

    // Asleep from before midnight to the next morning: the timers waited while the clock moved on.
    vi.setSystemTime(new Date("2027-01-02T22:00:00Z"));
    render(<Dashboard studentName="Asha" summary={EMPTY_PROGRESS_SUMMARY} onNavigate={vi.fn()} />);
    expect(screen.getByText("5d Streak")).toBeTruthy();
    vi.setSystemTime(new Date("2027-01-03T09:00:00Z"));
    act(() => vi.advanceTimersByTime(3_600_000));
    expect(screen.queryByText("5d Streak")).toBeNull();
    localStorage.removeItem("velmoran_streak_v1");
  });

  it("keeps the greeting it was created with", () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2026, 2, 1, 11, 59));
    const { rerender } = render(<Dashboard studentName="Asha" summary={EMPTY_PROGRESS_SUMMARY} onNavigate={vi.fn()} />);
    vi.setSystemTime(new Date(2026, 2, 1, 12, 30));
    rerender(<Dashboard studentName="Asha" summary={EMPTY_PROGRESS_SUMMARY} onNavigate={vi.fn()} />);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Good Morning, Asha");
  });
});

describe("Dashboard update card (inside the shell)", () => {
  let invoke: Mock<VelmoranIpc["invoke"]>;
  beforeEach(() => {
    invoke = vi.fn<VelmoranIpc["invoke"]>().mockResolvedValue(null);
    window.__VELMORAN_IPC__ = { invoke };
    helpers.checkForUpdate.mockReset();
    helpers.installSignedUpdate.mockReset();
  });

  const checkButton = () => screen.getByRole("button", { name: /Check Updates|Checking\.\.\./ });

  it("shows the check's message when there is no update, and a failed check's text", async () => {
    helpers.checkForUpdate.mockResolvedValueOnce({
      result: {
        updateAvailable: false,
        currentVersion: APP_VERSION,
        latestVersion: null,
        releaseNotes: null,
        downloadUrl: null,
        message: `You are up to date (v${APP_VERSION}).`,
      },
      signedUpdate: null,
    });
    renderDashboard();
    const user = userEvent.setup();
    await user.click(checkButton());
    expect(await screen.findByText(`You are up to date (v${APP_VERSION}).`)).toBeTruthy();
    expect(helpers.checkForUpdate).toHaveBeenCalledWith("https://api.velmoran.example", APP_VERSION);
    expect(screen.queryByRole("button", { name: /Download v|Install v/ })).toBeNull();

    helpers.checkForUpdate.mockRejectedValueOnce("Command check_app_updates not found");
    await user.click(checkButton());
    expect(await screen.findByText("Command check_app_updates not found")).toBeTruthy();
    expect(checkButton().textContent).toBe("Check Updates");
  });

  it("offers a download in the browser when no signed package is held", async () => {
    helpers.checkForUpdate.mockResolvedValue({
      result: {
        updateAvailable: true,
        currentVersion: APP_VERSION,
        latestVersion: "0.2.0",
        releaseNotes: null,
        downloadUrl: "https://cloud.test/dl/0.2.0",
        message: "Update available: v0.2.0",
      },
      signedUpdate: null,
    });
    renderDashboard();
    const user = userEvent.setup();
    await user.click(checkButton());
    expect(await screen.findByText("Update Available: v0.2.0 — ready to download!")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Download v0.2.0" }));
    expect(invoke).toHaveBeenCalledWith("open_external_url", { url: "https://cloud.test/dl/0.2.0" });
  });

  const update = { version: "0.3.0" } as SignedUpdate;
  const SIGNED_OFFER = {
    result: {
      updateAvailable: true,
      currentVersion: APP_VERSION,
      latestVersion: "0.3.0",
      releaseNotes: null,
      downloadUrl: null,
      message: "Signed update v0.3.0 is ready to install.",
    },
    signedUpdate: update,
  };

  it("installs a signed package, showing progress, and allows a retry after a failure", async () => {
    helpers.checkForUpdate.mockResolvedValue(SIGNED_OFFER);
    let report: (status: string) => void = () => undefined;
    let fail: (reason: unknown) => void = () => undefined;
    helpers.installSignedUpdate.mockImplementation((_update, setStatus) => {
      report = setStatus;
      return new Promise((_resolve, reject) => (fail = reject));
    });
    renderDashboard();
    const user = userEvent.setup();
    await user.click(checkButton());
    const install = await screen.findByRole("button", { name: "Install v0.3.0 & Restart" });
    await user.click(install);
    expect(helpers.installSignedUpdate).toHaveBeenCalledWith(update, expect.any(Function));
    expect(install.textContent).toBe("Installing...");
    expect((install as HTMLButtonElement).disabled).toBe(true);
    act(() => report("Downloading signed update (40%)..."));
    expect(install.textContent).toBe("Downloading signed update (40%)...");
    await act(async () => fail(new Error("signature mismatch")));
    expect(install.textContent).toBe("Install v0.3.0 & Restart");
    expect((install as HTMLButtonElement).disabled).toBe(false);
    expect(screen.getByText("Install failed: signature mismatch")).toBeTruthy();
  });

  it("gives the focus back to Check Updates and to Install once each has run", async () => {
    const checked = deferred<unknown>();
    helpers.checkForUpdate.mockReturnValue(checked.promise);
    let fail: (reason: unknown) => void = () => undefined;
    helpers.installSignedUpdate.mockImplementation(() => new Promise((_resolve, reject) => (fail = reject)));
    renderDashboard();
    const user = userEvent.setup();
    await user.click(checkButton());
    dropFocus();
    await act(async () => checked.resolve(SIGNED_OFFER));
    await waitFor(() => expect(document.activeElement).toBe(checkButton()));

    const install = screen.getByRole("button", { name: "Install v0.3.0 & Restart" });
    await user.click(install);
    dropFocus();
    await act(async () => fail(new Error("signature mismatch")));
    await waitFor(() => expect(document.activeElement).toBe(install));
  });
});
