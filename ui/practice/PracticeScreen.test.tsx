import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { GUEST_NOT_SAVED_MESSAGE } from "../app/guest";
import type { PracticeSession } from "../app/types";
import type { TypingSnapshot } from "../typing/engine";
import { KEY_STATS_KEY } from "../typing/keyStats";
import type { LayoutId } from "../typing/layoutIds";
import { loopPassage } from "../typing/loopPassage";
import type { TypingSessionProps } from "../typing/TypingSession";
import { deferred } from "../app/testing/deferred";

// The typing view and the games have their own tests; here they are stubs that expose what the screen
// gives them.
const stubs = vi.hoisted(() => ({
  session: null as TypingSessionProps | null,
  sessionMount: null as object | null,
  arcadeMounts: [] as string[],
}));
vi.mock("../typing/TypingSession", async () => {
  const { useState } = await import("react");
  return {
    TypingSession: (props: TypingSessionProps) => {
      stubs.session = props;
      // A new object only when the session is mounted anew (a new run with nothing of the last one).
      stubs.sessionMount = useState(() => ({}))[0];
      return (
        <>
          <p data-typing-box="" tabIndex={0}>
            typing session: {props.title}
          </p>
          {props.notice}
        </>
      );
    },
  };
});
vi.mock("./TypingArcade", async () => {
  const { useState } = await import("react");
  return {
    TypingArcade: ({ layoutId }: { layoutId: string }) => {
      useState(() => stubs.arcadeMounts.push(layoutId));
      return <p>arcade on {layoutId}</p>;
    },
  };
});
const api = vi.hoisted(() => ({ savePracticeSession: vi.fn(), listRecentPracticeSessions: vi.fn() }));
vi.mock("../app/commandApi", () => api);

const { PracticeScreen, COACH_TITLE, NO_SESSIONS_TEXT, PREVIEW_MESSAGE, SAVED_MESSAGE } = await import("./PracticeScreen");
const { EN_PRACTICE_DRILLS, HI_PRACTICE_DRILLS } = await import("./practiceDrills");
const { buildWeakKeyDrill, getWeakKeys } = await import("./weakKeyCoach");

// क, written as its code point so that no test retypes Devanagari.
const HI_KEY = "\u0915";

type Props = Parameters<typeof PracticeScreen>[0];

const row = (id: string, netWpm: number, accuracy: number, durationSec: number, syncStatus = "pending"): PracticeSession => ({
  id,
  studentId: "s-1",
  lessonId: null,
  layoutId: "layout-en-qwerty",
  startedAt: "2026-03-01T10:00:00.123+00:00",
  durationSec,
  grossWpm: netWpm + 2,
  netWpm,
  accuracy,
  keystrokesTotal: 100,
  errorsUncorrected: 1,
  errorsCorrected: 2,
  syncStatus,
});

function snapshot(metrics: Partial<TypingSnapshot["metrics"]> = {}): TypingSnapshot {
  return {
    phase: "completed",
    cursor: 100,
    totalTargetChars: 100,
    remainingSec: null,
    characters: [],
    metrics: {
      elapsedMs: 30_500,
      elapsedSec: 30,
      typedChars: 100,
      correctChars: 99,
      uncorrectedErrors: 1,
      correctedErrors: 4,
      backspaceCount: 4,
      grossCpm: 196.72,
      netCpm: 186.89,
      grossWpm: 39.34,
      netWpm: 37.38,
      accuracy: 96.25,
      keystrokeAccuracy: 95.19,
      ...metrics,
    },
  };
}

/** The screen inside a small root that owns the layout, as the app's root does. */
function setup(overrides: Partial<Props> = {}) {
  const onChangeLayout = vi.fn();
  const base: Props = {
    studentId: "s-1",
    desktopActive: false,
    layoutId: "en_qwerty",
    onChangeLayout,
    ...overrides,
  };
  const view = render(
    <StrictMode>
      <PracticeScreen {...base} />
    </StrictMode>,
  );
  const rerender = (next: Partial<Props>) => {
    Object.assign(base, next);
    view.rerender(
      <StrictMode>
        <PracticeScreen {...base} />
      </StrictMode>,
    );
  };
  // The layout buttons change the layout through the root.
  onChangeLayout.mockImplementation((layoutId: LayoutId) => rerender({ layoutId }));
  return { ...view, onChangeLayout, rerender, user: userEvent.setup() };
}

const pressed = (name: string) => screen.getByRole("button", { name }).getAttribute("aria-pressed");
const session = () => {
  if (!stubs.session) throw new Error("no typing session shown");
  return stubs.session;
};
const complete = async (metrics?: Partial<TypingSnapshot["metrics"]>, startedAt = "2026-03-01T10:00:00.000Z") => {
  await act(async () => {
    session().onRunEnded?.();
    await session().onComplete?.(snapshot(metrics), startedAt);
  });
};
const drillButtons = () => within(screen.getByRole("group", { name: "Drills" })).getAllByRole("button");
const storeStats = (stats: Record<string, { hits: number; errors: number }>) =>
  localStorage.setItem(KEY_STATS_KEY, JSON.stringify(stats));

// jsdom does not scroll; the elements asked to come into view are kept.
let scrolledTo: Element[] = [];

beforeEach(() => {
  scrolledTo = [];
  Element.prototype.scrollIntoView = function (this: Element) {
    scrolledTo.push(this);
  };
  stubs.session = null;
  stubs.arcadeMounts = [];
  api.savePracticeSession.mockReset();
  api.listRecentPracticeSessions.mockReset();
  api.listRecentPracticeSessions.mockResolvedValue([]);
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe("PracticeScreen", () => {
  it("opens on the first English drill for three minutes with Backspace allowed", () => {
    setup();
    expect(screen.getByText("Keyboard Layout:")).toBeTruthy();
    expect(screen.getByText("Time:")).toBeTruthy();
    expect(pressed("English (QWERTY)")).toBe("true");
    expect(pressed("Hindi (Inscript)")).toBe("false");
    expect(pressed("3 min")).toBe("true");
    expect(pressed("Drills")).toBe("true");
    expect((screen.getByRole("checkbox", { name: "Allow Backspace" }) as HTMLInputElement).checked).toBe(true);
    expect(drillButtons().map((b) => b.textContent)).toEqual(EN_PRACTICE_DRILLS.map((d) => d.title));
    expect(session()).toMatchObject({
      title: "Home Row Rhythm (Beginner)",
      targetText: loopPassage(EN_PRACTICE_DRILLS[0].text, 180),
      layoutId: "en_qwerty",
      allowBackspace: true,
      timeLimitSec: 180,
    });
    // 18 words, 30 copies for 540 words.
    expect(session().targetText.split(" ")).toHaveLength(540);
    expect(session().nextLabel).toBeUndefined();
    screen.getByText("Recent Practice Sessions");
    screen.getByText("Saved locally in SQLite for the active student");
    screen.getByText(NO_SESSIONS_TEXT);
    // Web Preview calls no command.
    expect(api.listRecentPracticeSessions).not.toHaveBeenCalled();
  });

  it.each([
    ["No Limit", null, 540],
    ["1 min", 60, 250],
    ["2 min", 120, 360],
    ["5 min", 300, 900],
    ["10 min", 600, 1800],
  ])("%s sets the time limit and the length of the text", async (label, seconds, words) => {
    const { user } = setup();
    await user.click(screen.getByRole("button", { name: label }));
    expect(pressed(label)).toBe("true");
    expect(pressed("3 min")).toBe("false");
    expect(session().timeLimitSec).toBe(seconds);
    const copies = Math.ceil(words / 18);
    expect(session().targetText).toBe(Array(copies).fill(EN_PRACTICE_DRILLS[0].text).join(" "));
  });

  it("binds Allow Backspace to the run", async () => {
    const { user } = setup();
    await user.click(screen.getByRole("checkbox", { name: "Allow Backspace" }));
    expect(session().allowBackspace).toBe(false);
    await user.click(screen.getByRole("checkbox", { name: "Allow Backspace" }));
    expect(session().allowBackspace).toBe(true);
  });

  it.each(["3 min", "English (QWERTY)", "Home Row Rhythm"])(
    "an option already chosen (%s) starts nothing and hands the keys back to the run",
    async (name) => {
      const { user } = setup();
      const before = session();
      await user.click(screen.getByRole("button", { name }));
      await act(() => new Promise((done) => requestAnimationFrame(() => done(undefined))));
      expect(document.activeElement?.hasAttribute("data-typing-box")).toBe(true);
      expect(session().targetText).toBe(before.targetText);
    },
  );

  it("sets the app-wide layout, returns to the first drill and shows the script's drills", async () => {
    const { user, onChangeLayout } = setup();
    await user.click(drillButtons()[3]);
    expect(session().title).toBe("Numbers & Office Data (Intermediate)");
    await user.click(screen.getByRole("button", { name: "Hindi (Kruti Dev 010)" }));
    expect(onChangeLayout).toHaveBeenLastCalledWith("hi_krutidev_010");
    expect(pressed("Hindi (Kruti Dev 010)")).toBe("true");
    expect(drillButtons().map((b) => b.textContent)).toEqual(HI_PRACTICE_DRILLS.map((d) => d.title));
    expect(session().title).toBe(`${HI_PRACTICE_DRILLS[0].title} (Beginner)`);
    expect(session().layoutId).toBe("hi_krutidev_010");
    // Between two Hindi layouts the text stays, so the view keeps the run.
    const text = session().targetText;
    await user.click(screen.getByRole("button", { name: "Hindi (Remington Gail)" }));
    expect(session().targetText).toBe(text);
    // The current layout's button again: called once more, back on the first drill.
    await user.click(drillButtons()[2]);
    await user.click(screen.getByRole("button", { name: "Hindi (Remington Gail)" }));
    expect(onChangeLayout).toHaveBeenLastCalledWith("hi_remington_gail");
    expect(onChangeLayout).toHaveBeenCalledTimes(3);
    expect(drillButtons()[0].getAttribute("aria-pressed")).toBe("true");
  });

  it("cycles through the drills with Next Drill", async () => {
    const { user } = setup();
    await user.click(drillButtons()[4]);
    expect(session().title).toBe("Fluent Paragraph Drill (Advanced)");
    act(() => session().onNext?.());
    expect(session().title).toBe("Home Row Rhythm (Beginner)");
    act(() => session().onNext?.());
    expect(drillButtons()[1].getAttribute("aria-pressed")).toBe("true");
    expect(session().targetText).toBe(loopPassage(EN_PRACTICE_DRILLS[1].text, 180));
  });

  it("switches between drills, the weak-key coach and the speed game", async () => {
    storeStats({ k: { hits: 10, errors: 5 }, e: { hits: 4, errors: 1 } });
    const { user } = setup();
    await user.click(screen.getByRole("button", { name: "Weak-Key Coach" }));
    expect(pressed("Weak-Key Coach")).toBe("true");
    expect(screen.queryByRole("group", { name: "Drills" })).toBeNull();
    const coachText = buildWeakKeyDrill(getWeakKeys(8, "en"), "en");
    expect(coachText.startsWith("kkk kkk eee eee")).toBe(true);
    expect(session()).toMatchObject({ title: COACH_TITLE, targetText: loopPassage(coachText, 180) });

    await user.click(screen.getByRole("button", { name: "Speed Game" }));
    screen.getByText("arcade on en_qwerty");
    expect(screen.queryByText(/typing session/)).toBeNull();
    expect(screen.getByRole("button", { name: "Speed Game" }).className).toContain("bg-amber-500");
    expect(screen.queryByRole("group", { name: "Drills" })).toBeNull();
    // A new game for each layout.
    const mounts = stubs.arcadeMounts.length;
    await user.click(screen.getByRole("button", { name: "Hindi (Inscript)" }));
    screen.getByText("arcade on hi_inscript");
    expect(stubs.arcadeMounts.slice(mounts)).toContain("hi_inscript");

    await user.click(screen.getByRole("button", { name: "Drills" }));
    expect(session().title).toBe(`${HI_PRACTICE_DRILLS[0].title} (Beginner)`);
    expect(screen.getByRole("button", { name: "Drills" }).className).not.toContain("bg-amber-500");
  });

  it("writes the coach's text on entering it and on a change of script, never while typing", async () => {
    storeStats({ k: { hits: 10, errors: 5 }, [HI_KEY]: { hits: 4, errors: 2 } });
    const { user } = setup({ initialMode: "weak_keys" });
    expect(session().title).toBe(COACH_TITLE);
    const first = session().targetText;
    expect(first.startsWith("kkk kkk")).toBe(true);

    // Keys recorded during the run, a completed run, Next Drill: the text stays.
    storeStats({ q: { hits: 10, errors: 9 }, [HI_KEY]: { hits: 4, errors: 2 } });
    await complete();
    act(() => session().onNext?.());
    await user.click(screen.getByRole("button", { name: "5 min" }));
    await user.click(screen.getByRole("button", { name: "3 min" }));
    expect(session().targetText).toBe(first);

    // A change of script writes it anew; a change between two Hindi layouts does not.
    await user.click(screen.getByRole("button", { name: "Hindi (Inscript)" }));
    const hindi = session().targetText;
    expect(hindi.startsWith(`${HI_KEY.repeat(3)} ${HI_KEY.repeat(3)}`)).toBe(true);
    storeStats({});
    await user.click(screen.getByRole("button", { name: "Hindi (Remington Gail)" }));
    expect(session().targetText).toBe(hindi);

    // Leaving and entering the coach again reads the statistics as they are now.
    await user.click(screen.getByRole("button", { name: "Drills" }));
    await user.click(screen.getByRole("button", { name: "Weak-Key Coach" }));
    expect(session().targetText).toBe(loopPassage(buildWeakKeyDrill([], "hi"), 180));
    // Next Drill in the coach moved the drill index, seen back in the drills.
    await user.click(screen.getByRole("button", { name: "Drills" }));
    expect(session().title).toBe(`${HI_PRACTICE_DRILLS[0].title} (Beginner)`);
  });

  it("leaves out a group the chosen layout cannot type, and keeps a text the next layout can type", async () => {
    const RRA = "\u0931"; // typed on Inscript; the typewriter layouts have no key for it
    const AVAGRAHA = "\u093D"; // no layout has a key for it
    storeStats({
      [AVAGRAHA]: { hits: 4, errors: 3 },
      [RRA]: { hits: 4, errors: 2 },
      [HI_KEY]: { hits: 4, errors: 1 },
    });
    const { user } = setup({ initialMode: "weak_keys", layoutId: "hi_inscript" });
    expect(session().targetText.startsWith(`${RRA.repeat(3)} ${RRA.repeat(3)} ${HI_KEY.repeat(3)}`)).toBe(true);
    expect(session().targetText).not.toContain(AVAGRAHA);
    await user.click(screen.getByRole("button", { name: "Hindi (Remington Gail)" }));
    const typewriter = session().targetText;
    expect(typewriter.startsWith(`${HI_KEY.repeat(3)} ${HI_KEY.repeat(3)}`)).toBe(true);
    expect(typewriter).not.toContain(RRA);
    for (const layout of ["Hindi (Kruti Dev 010)", "Hindi (Inscript)"]) {
      await user.click(screen.getByRole("button", { name: layout }));
      expect(session().targetText).toBe(typewriter);
    }
  });

  it("shows the Web Preview message for a completed run and keeps it across modes", async () => {
    const { user } = setup();
    await complete();
    expect(screen.getByRole("status").textContent).toBe(PREVIEW_MESSAGE);
    expect(api.savePracticeSession).not.toHaveBeenCalled();
    await user.click(screen.getByRole("button", { name: "Speed Game" }));
    expect(screen.getByRole("status").textContent).toBe(PREVIEW_MESSAGE);
    await user.click(screen.getByRole("button", { name: "Drills" }));
    expect(screen.getByRole("status").textContent).toBe(PREVIEW_MESSAGE);
  });

  it.each([
    ["a layout button", () => userEvent.click(screen.getByRole("button", { name: "English (QWERTY)" }))],
    ["a drill button", () => userEvent.click(drillButtons()[1])],
    ["Next Drill", async () => act(() => session().onNext?.())],
  ])("%s clears the message", async (_, action) => {
    setup();
    await complete();
    screen.getByRole("status");
    await action();
    expect(screen.queryByRole("status")).toBeNull();
  });

  it.each([
    ["a layout button", () => userEvent.click(screen.getByRole("button", { name: "English (QWERTY)" }))],
    ["a drill button", () => userEvent.click(drillButtons()[1])],
    ["Next Drill", async () => act(() => session().onNext?.())],
  ])("keeps a slow save's line from the drill opened by %s, and still lists the run", async (_, action) => {
    const save = deferred<PracticeSession>();
    api.savePracticeSession.mockReturnValue(save.promise);
    setup({ desktopActive: true, layoutId: "hi_inscript" });
    await act(async () => {});
    // The save does not answer yet.
    act(() => void session().onComplete?.(snapshot(), "2026-03-01T10:00:00.000Z"));
    await action();
    api.listRecentPracticeSessions.mockResolvedValue([row("r-1", 30, 90, 60)]);
    await act(async () => save.resolve(row("r-1", 30, 90, 60)));
    expect(screen.queryByRole("status")).toBeNull();
    expect(within(screen.getByRole("list", { name: "Recent practice sessions" })).getAllByRole("listitem")).toHaveLength(1);
  });

  it("saves a completed run for the student and lists it", async () => {
    const saved = row("r-1", 37.5, 96.25, 30);
    api.savePracticeSession.mockResolvedValue(saved);
    setup({ desktopActive: true, layoutId: "hi_krutidev_010" });
    await act(async () => {});
    expect(api.listRecentPracticeSessions).toHaveBeenCalledWith("s-1", 5);
    api.listRecentPracticeSessions.mockResolvedValue([saved, row("r-0", 20, 88, 61, "synced")]);

    await complete({}, "2026-03-01T09:59:00.250Z");
    expect(api.savePracticeSession).toHaveBeenCalledWith({
      studentId: "s-1",
      lessonId: null,
      layoutId: "layout-hi-remington-gail",
      startedAt: "2026-03-01T09:59:00.250Z",
      durationSec: 30,
      grossWpm: 39.34,
      netWpm: 37.38,
      accuracy: 96.25,
      keystrokesTotal: 104,
      errorsUncorrected: 1,
      errorsCorrected: 4,
    });
    expect(screen.getByRole("status").textContent).toBe(SAVED_MESSAGE);
    expect(screen.getByRole("status").className).not.toContain("bg-red-50");
    expect(scrolledTo).toContain(screen.getByRole("status"));
    const rows = within(screen.getByRole("list", { name: "Recent practice sessions" })).getAllByRole("listitem");
    expect(rows.map((r) => r.textContent)).toEqual(["38 WPM96.3% accuracy30spending", "20 WPM88.0% accuracy61ssynced"]);

    // A run under one second is stored as one second; backspaces over right letters correct no error.
    await complete({ elapsedSec: 0, typedChars: 3, correctedErrors: 0, backspaceCount: 2 });
    expect(api.savePracticeSession).toHaveBeenLastCalledWith(
      expect.objectContaining({
        durationSec: 1,
        keystrokesTotal: 3,
        errorsCorrected: 0,
        layoutId: "layout-hi-remington-gail",
      }),
    );
  });

  it("shows a failed save with the core's text and does not reload", async () => {
    setup({ desktopActive: true });
    await act(async () => {});
    const loads = api.listRecentPracticeSessions.mock.calls.length;
    api.savePracticeSession.mockRejectedValueOnce("Invalid practice session counters.");
    await complete();
    expect(screen.getByRole("status").textContent).toBe("Save failed: Invalid practice session counters.");
    expect(screen.getByRole("status").className).toContain("bg-red-50");
    expect(api.listRecentPracticeSessions).toHaveBeenCalledTimes(loads);
    // A further completed run is saved anew.
    api.savePracticeSession.mockRejectedValueOnce(new Error("Database mutex poisoned"));
    await complete();
    expect(screen.getByRole("status").textContent).toBe("Save failed: Database mutex poisoned");
  });

  it("saves and lists nothing for the guest placeholder", async () => {
    setup({ desktopActive: true, studentId: "preview-guest" });
    await act(async () => {});
    await complete();
    expect(screen.getByRole("status").textContent).toBe(GUEST_NOT_SAVED_MESSAGE);
    expect(api.savePracticeSession).not.toHaveBeenCalled();
    expect(api.listRecentPracticeSessions).not.toHaveBeenCalled();
  });

  it("follows the active student: the list is emptied and loaded anew, late answers are dropped", async () => {
    api.listRecentPracticeSessions.mockResolvedValue([row("a-1", 30, 90, 60)]);
    const { rerender } = setup({ desktopActive: true });
    await screen.findByText("30 WPM");

    const late = deferred<PracticeSession[]>();
    const failing = deferred<PracticeSession[]>();
    api.listRecentPracticeSessions.mockReturnValueOnce(late.promise).mockReturnValueOnce(failing.promise);
    rerender({ studentId: "s-2" });
    // Another student's rows are never shown, also when the new load fails.
    screen.getByText(NO_SESSIONS_TEXT);
    rerender({ studentId: "s-3" });
    await act(async () => {
      late.resolve([row("b-1", 55, 99, 60)]);
      failing.reject("no such table");
    });
    screen.getByText(NO_SESSIONS_TEXT);
    expect(api.listRecentPracticeSessions).toHaveBeenLastCalledWith("s-3", 5);

    // A run completed now is stored under the new student.
    api.savePracticeSession.mockResolvedValue(row("c-1", 40, 95, 30));
    await complete();
    expect(api.savePracticeSession).toHaveBeenLastCalledWith(expect.objectContaining({ studentId: "s-3" }));
  });

  it.each([
    ["drills", "finished", true],
    ["drills", "running", false],
    ["drills", "finished, then the mistyped-words drill began", false],
    ["drills", "finished, then the mistyped-words drill ran to its end", true],
    ["weak_keys", "finished", true],
    ["weak_keys", "running", false],
  ] as const)("after a switch in %s with a run %s, the save's line goes; a finished run's card too", async (mode, state, cleared) => {
    api.savePracticeSession.mockResolvedValue(row("a-1", 30, 90, 60));
    const { rerender } = setup({ desktopActive: true, initialMode: mode });
    await act(async () => {});
    if (state !== "running") {
      await complete();
      screen.getByText(SAVED_MESSAGE);
    }
    if (state.includes("drill")) act(() => session().onNewRun?.());
    if (state.endsWith("its end")) act(() => session().onRunEnded?.());
    const mounted = stubs.sessionMount;
    rerender({ studentId: "s-2" });
    expect(stubs.sessionMount === mounted).toBe(!cleared);
    expect(screen.queryByText(SAVED_MESSAGE)).toBeNull();

    // The next student's own run stays through the next switch.
    act(() => session().onNewRun?.());
    const next = stubs.sessionMount;
    rerender({ studentId: "s-3" });
    expect(stubs.sessionMount).toBe(next);
  });

  it("keeps the newest list when an older load answers last", async () => {
    const slow = deferred<PracticeSession[]>();
    api.listRecentPracticeSessions.mockReturnValue(slow.promise);
    setup({ desktopActive: true });
    await act(async () => {});
    api.listRecentPracticeSessions.mockResolvedValue([row("n-1", 44, 97, 60)]);
    api.savePracticeSession.mockResolvedValue(row("n-1", 44, 97, 60));
    await complete();
    await screen.findByText("44 WPM");
    await act(async () => slow.resolve([]));
    screen.getByText("44 WPM");
  });

  it("drops a save's answer that arrives after the student changed", async () => {
    const { rerender } = setup({ desktopActive: true });
    await act(async () => {});
    const save = deferred<PracticeSession>();
    api.savePracticeSession.mockReturnValueOnce(save.promise);
    let done: Promise<void> | undefined;
    act(() => {
      done = session().onComplete?.(snapshot(), "2026-03-01T10:00:00.000Z") as unknown as Promise<void>;
    });
    rerender({ studentId: "s-2" });
    const calls = api.listRecentPracticeSessions.mock.calls.length;
    await act(async () => {
      save.resolve(row("x", 1, 1, 1));
      await done;
    });
    expect(screen.queryByRole("status")).toBeNull();
    expect(api.listRecentPracticeSessions).toHaveBeenCalledTimes(calls);
  });
});
