import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { StudentProfile } from "./types";
import { APP_VERSION, DEFAULT_API_BASE_URL } from "./config";
import { dropFocus } from "./testing/dropFocus";
import { result } from "../reports/resultFixture";

// Screens of other features are replaced by stubs that expose the properties the root gives them.
const captured = vi.hoisted(() => ({
  props: {} as Record<string, Record<string, unknown>>,
  // What the progress screen found in local storage as it last drew.
  keyStatsSeen: null as string | null,
}));
vi.mock("../profiles/StudentProfilesScreen", () => ({
  StudentProfilesScreen: (props: Record<string, unknown>) => {
    captured.props.profile = props;
    return <p>profiles screen</p>;
  },
}));
vi.mock("../reports/ProgressScreen", () => ({
  ProgressScreen: (props: Record<string, unknown>) => {
    captured.props.progress = props;
    captured.keyStatsSeen = localStorage.getItem("velmoran_key_stats_v1");
    return <p>progress screen</p>;
  },
}));
vi.mock("../practice/PracticeScreen", () => ({
  PracticeScreen: (props: Record<string, unknown>) => {
    captured.props.practice = props;
    return <p>practice screen</p>;
  },
}));
vi.mock("../settings/SettingsScreen", () => ({
  SettingsScreen: (props: Record<string, unknown>) => {
    captured.props.settings = props;
    return <p>settings screen</p>;
  },
}));
// The typing test keeps its real screen (a test below presses through to it); its properties are recorded too.
vi.mock("../tests/TypingTestScreen", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../tests/TypingTestScreen")>();
  return {
    TypingTestScreen: (props: Parameters<typeof actual.TypingTestScreen>[0]) => {
      captured.props.typingTest = props as unknown as Record<string, unknown>;
      return <actual.TypingTestScreen {...props} />;
    },
  };
});
const updater = vi.hoisted(() => ({ checkSignedUpdate: vi.fn(), restartApp: vi.fn() }));
vi.mock("./frameworkUpdater", () => updater);

const { App } = await import("./App");

const profile = (id: string, displayName: string, isActive = false): StudentProfile => ({
  id,
  userId: null,
  displayName,
  email: "",
  mobileNo: "",
  country: "",
  state: "",
  district: "",
  city: "",
  pinCode: "",
  avatarKey: "default",
  preferredLanguage: "en",
  targetWpm: 35,
  isActive,
  createdAt: "",
  updatedAt: "",
});

const summary = (avgNetWpm: number) => ({
  avgNetWpm,
  bestNetWpm: 0,
  avgAccuracy: 0,
  totalPracticeSeconds: 0,
  lessonsCompleted: 0,
  totalLessons: 64,
  testsPassed: 0,
  totalTests: 0,
  recentTrend: [],
});

const AUTH_OUT = {
  isAuthenticated: false,
  username: null,
  email: null,
  firstName: null,
  studentCode: null,
  deviceId: "d",
  apiBaseUrl: "https://cloud.test",
};
const AUTH_IN = { ...AUTH_OUT, isAuthenticated: true, username: "learner01", firstName: "Demo", studentCode: "DEMO0001" };
const NO_UPDATE = {
  updateAvailable: false,
  currentVersion: APP_VERSION,
  latestVersion: null,
  releaseNotes: null,
  downloadUrl: null,
  message: `You are up to date (v${APP_VERSION}).`,
};
const UPDATE = { ...NO_UPDATE, updateAvailable: true, latestVersion: "0.2.0", message: "Update available: v0.2.0" };

type Handler = (args: Record<string, unknown>) => unknown;

/** A fake desktop shell: each command answers from `handlers` (a function, or a value). */
function installShell(handlers: Record<string, Handler | unknown>) {
  const invoke = vi.fn((cmd: string, args: Record<string, unknown> = {}) => {
    if (!(cmd in handlers)) return Promise.reject(`Command ${cmd} not found`);
    const handler = handlers[cmd];
    try {
      return Promise.resolve(typeof handler === "function" ? (handler as Handler)(args) : handler);
    } catch (error) {
      return Promise.reject(error);
    }
  });
  window.__VELMORAN_IPC__ = { invoke };
  return invoke;
}

const commands = (invoke: ReturnType<typeof vi.fn>) => invoke.mock.calls.map(([cmd]) => cmd as string);

function setOnline(online: boolean) {
  Object.defineProperty(window.navigator, "onLine", { configurable: true, get: () => online });
}

const nav = (label: string) => screen.getByRole("button", { name: label });

beforeEach(() => {
  captured.props = {};
  updater.checkSignedUpdate.mockReset().mockResolvedValue(null);
  setOnline(true);
});
afterEach(() => {
  delete window.__VELMORAN_IPC__;
});

describe("App in Web Preview", () => {
  it("runs on the guest and the empty summary, and manages profiles in memory", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    render(<App />);
    expect(screen.getByText("Web Preview")).toBeTruthy();
    expect(screen.getByText("0 / 10")).toBeTruthy();
    expect(screen.getByRole("heading", { level: 1 }).textContent).toMatch(/, Guest Student$/);

    await userEvent.click(nav("Student Profile"));
    const screenProps = () => captured.props.profile as {
      profiles: StudentProfile[];
      activeProfile: StudentProfile;
      onCreateProfile: (input: unknown) => Promise<void>;
      onDeleteProfile: (id: string) => Promise<void>;
      onSwitchProfile: (id: string) => Promise<void>;
    };
    await act(() => screenProps().onDeleteProfile("preview-guest"));
    expect(screenProps().profiles.map((p) => p.id)).toEqual(["preview-guest"]);

    await act(() => screenProps().onCreateProfile({ displayName: " Asha Verma ", preferredLanguage: "en", targetWpm: 35 }));
    await act(() => screenProps().onCreateProfile({ displayName: "Ravi", preferredLanguage: "hi", targetWpm: 30 }));
    expect(screenProps().profiles.map((p) => [p.id, p.isActive])).toEqual([
      ["preview-2", true],
      ["preview-1", false],
      ["preview-guest", false],
    ]);
    await act(() => screenProps().onDeleteProfile("preview-2"));
    await act(() => screenProps().onCreateProfile({ displayName: "Meera", preferredLanguage: "en", targetWpm: 35 }));
    expect(screenProps().profiles.map((p) => p.id)).toEqual(["preview-3", "preview-1", "preview-guest"]);
    expect(screenProps().activeProfile.displayName).toBe("Meera");
    expect(screen.getByText("Meera", { selector: "aside p" })).toBeTruthy();

    await act(() => screenProps().onSwitchProfile("preview-1"));
    expect(screen.getByText("Asha Verma", { selector: "aside p" })).toBeTruthy();
    open.mockRestore();
  });

  it("resets to the empty summary and wipes the key statistics and streak", async () => {
    localStorage.setItem("velmoran_key_stats_v1", '{"a":{"hits":1,"errors":0}}');
    localStorage.setItem("velmoran_streak_v1", '{"lastDate":"2026-01-01","streakDays":2}');
    render(<App />);
    await userEvent.click(nav("Progress Tracking"));
    await act(() => (captured.props.progress.onResetProgress as () => Promise<void>)());
    expect(localStorage.getItem("velmoran_key_stats_v1")).toBeNull();
    expect(localStorage.getItem("velmoran_streak_v1")).toBeNull();
  });

  it.each([
    ["hi", "en_qwerty", "Hindi (Remington Gail)"],
    ["en", "hi_inscript", "English (QWERTY)"],
  ] as const)("sends a weak-key request for %s to the practice coach", async (language, before, label) => {
    render(<App />);
    await userEvent.click(nav("Practice Mode"));
    act(() => (captured.props.practice.onChangeLayout as (id: string) => void)(before));
    await userEvent.click(nav("Progress Tracking"));
    act(() => (captured.props.progress.onPracticeWeakKeys as (l: string) => void)(language));
    expect(captured.props.practice.initialMode).toBe("weak_keys");
    expect(screen.getByText(label)).toBeTruthy();
    expect(screen.getByText("practice screen")).toBeTruthy();
  });

  it("keeps a chosen Hindi layout for a Hindi weak-key request", async () => {
    render(<App />);
    await userEvent.click(nav("Practice Mode"));
    act(() => (captured.props.practice.onChangeLayout as (id: string) => void)("hi_inscript"));
    await userEvent.click(nav("Progress Tracking"));
    act(() => (captured.props.progress.onPracticeWeakKeys as (l: string) => void)("hi"));
    expect(captured.props.practice.layoutId).toBe("hi_inscript");
  });
});

describe("App inside the shell", () => {
  it("starts up: health, profiles, account, update check against the account's server, sync, reload", async () => {
    let listed = 0;
    const invoke = installShell({
      app_health_check: { appName: "Velmoran Typing Tutor", version: APP_VERSION, status: "ok" },
      list_student_profiles: () => {
        listed += 1;
        return [profile("p1", "Guest Student", true)];
      },
      cloud_auth_status: AUTH_IN,
      // The server names its latest version even when it is the one running: no update to offer.
      check_app_updates: { ...NO_UPDATE, latestVersion: APP_VERSION },
      trigger_sync_now: {},
      get_student_progress_summary: summary(33),
    });
    render(<App />);
    await screen.findByText("33 WPM");
    await waitFor(() => expect(listed).toBe(2));
    expect(screen.getByText("Desktop")).toBeTruthy();
    expect(screen.getByRole("heading", { level: 1 }).textContent).toMatch(/, DEMO \(DEMO0001\)$/);
    expect(screen.getByText("Cloud Online (learner01)")).toBeTruthy();
    expect(invoke).toHaveBeenCalledWith("check_app_updates", { apiBaseUrl: "https://cloud.test" });
    expect(invoke).toHaveBeenCalledWith("get_student_progress_summary", { studentId: "p1" });
    expect(commands(invoke).filter((c) => c === "trigger_sync_now")).toHaveLength(1);

    await userEvent.click(nav("Settings"));
    await waitFor(() => expect(captured.props.settings.health).toMatchObject({ status: "ok" }));
    expect(captured.props.settings.healthError).toBeNull();
    expect(screen.queryByText(/New Software Update Available/)).toBeNull();
  });

  it("runs start-up once under strict mode and still applies its answers", async () => {
    const invoke = installShell({
      app_health_check: {},
      list_student_profiles: [profile("p1", "Asha Verma", true)],
      cloud_auth_status: AUTH_IN,
      check_app_updates: NO_UPDATE,
      trigger_sync_now: {},
      get_student_progress_summary: summary(0),
    });
    render(
      <StrictMode>
        <App />
      </StrictMode>,
    );
    await screen.findByText("Cloud Online (learner01)");
    await waitFor(() => expect(commands(invoke).filter((c) => c === "list_student_profiles")).toHaveLength(2));
    for (const cmd of ["app_health_check", "cloud_auth_status", "trigger_sync_now", "check_app_updates"]) {
      expect(commands(invoke).filter((c) => c === cmd)).toHaveLength(1);
    }
    expect(screen.getByRole("heading", { level: 1 }).textContent).toMatch(/, ASHA \(DEMO0001\)$/);
  });

  it("hands the active profile's own name and target speed to the reports and typing test screens", async () => {
    installShell({
      app_health_check: {},
      list_student_profiles: [{ ...profile("p1", "Asha Verma", true), targetWpm: 20 }],
      cloud_auth_status: AUTH_IN,
      check_app_updates: NO_UPDATE,
      trigger_sync_now: {},
      get_student_progress_summary: summary(0),
      list_typing_test_results: [result("aaaa0001", { studentId: "p1" })],
      list_passages: [],
    });
    render(<App />);
    await waitFor(() =>
      expect(screen.getByRole("heading", { level: 1 }).textContent).toMatch(/, ASHA \(DEMO0001\)$/),
    );

    // A certificate carries the student's full name, not the header's short cloud form.
    await userEvent.click(nav("Reports & Certificates"));
    const certificate = await screen.findByTestId("certificate");
    expect(within(certificate).getByText("Asha Verma")).toBeTruthy();
    expect(certificate.textContent).not.toContain("ASHA (DEMO0001)");

    // The pass bar of a run follows the profile's own target.
    await userEvent.click(nav("Typing Test"));
    expect(captured.props.typingTest).toMatchObject({ studentId: "p1", targetWpm: 20 });
  });

  it.each([
    ["the account's server", "https://a.example", "https://a.example"],
    ["the default server when the account names none", "", DEFAULT_API_BASE_URL],
  ])("signed out and online at start: checks %s for updates and does not sync", async (_, given, checked) => {
    const invoke = installShell({
      app_health_check: {},
      list_student_profiles: [profile("p1", "Asha", true)],
      cloud_auth_status: { ...AUTH_OUT, apiBaseUrl: given },
      check_app_updates: NO_UPDATE,
      trigger_sync_now: {},
      get_student_progress_summary: summary(0),
    });
    render(<App />);
    await waitFor(() => expect(commands(invoke)).toContain("check_app_updates"));
    expect(invoke).toHaveBeenCalledWith("check_app_updates", { apiBaseUrl: checked });
    expect(commands(invoke)).not.toContain("trigger_sync_now");
    expect(screen.getByText("Cloud Not Linked")).toBeTruthy();
  });

  it("checks the default server when the account status fails, shows the health failure, and keeps the guest", async () => {
    const invoke = installShell({
      app_health_check: () => {
        throw "bridge down";
      },
      list_student_profiles: [],
      check_app_updates: NO_UPDATE,
      get_student_progress_summary: summary(0),
    });
    render(<App />);
    await waitFor(() =>
      expect(invoke).toHaveBeenCalledWith("check_app_updates", { apiBaseUrl: "https://api.velmoran.example" }),
    );
    expect(commands(invoke)).not.toContain("trigger_sync_now");
    expect(screen.getByText("Guest Student", { selector: "aside p" })).toBeTruthy();
    await userEvent.click(nav("Settings"));
    expect(captured.props.settings.healthError).toBe("bridge down");
  });

  it("started offline: no update check or sync until the network comes back, then the synced profiles", async () => {
    setOnline(false);
    let profiles = [profile("p1", "Asha", true)];
    const invoke = installShell({
      app_health_check: {},
      list_student_profiles: () => profiles,
      cloud_auth_status: AUTH_IN,
      check_app_updates: UPDATE,
      trigger_sync_now: {},
      get_student_progress_summary: summary(0),
    });
    render(<App />);
    await screen.findByText("Cloud Online (learner01)");
    expect(commands(invoke)).not.toContain("check_app_updates");
    expect(commands(invoke)).not.toContain("trigger_sync_now");
    // The sync brings the profile's new name from the cloud.
    profiles = [profile("p1", "Meera", true)];

    setOnline(true);
    // The sync's listener comes with the effects of the render that shows the cloud user, which may not
    // have run yet: the event is sent until it is heard, as a network that comes and goes sends it again.
    await waitFor(() => {
      window.dispatchEvent(new Event("online"));
      expect(commands(invoke)).toContain("trigger_sync_now");
    });
    await waitFor(() =>
      expect(screen.getByRole("heading", { level: 1 }).textContent).toMatch(/, MEERA \(DEMO0001\)$/),
    );
    await screen.findByText(/New Software Update Available: v0\.2\.0/);

    await userEvent.click(screen.getByRole("button", { name: "Later" }));
    expect(screen.queryByText(/New Software Update Available/)).toBeNull();
    // The page moved up under the pointer: the rest of a double click presses nothing there.
    fireEvent.click(screen.getByRole("button", { name: "Start Typing Test" }), { detail: 2 });
    expect(screen.queryByText("Configure Typing Test")).toBeNull();
    // The focus went on to the screen below with the banner's button gone.
    expect(document.activeElement?.closest("main")).not.toBeNull();
    act(() => {
      window.dispatchEvent(new Event("online"));
    });
    await screen.findByText(/New Software Update Available: v0\.2\.0/);
  });

  it("signs out through the settings screen: the sync listener goes, the update listener stays", async () => {
    const invoke = installShell({
      app_health_check: {},
      list_student_profiles: [profile("p1", "Asha", true)],
      cloud_auth_status: AUTH_IN,
      check_app_updates: NO_UPDATE,
      trigger_sync_now: {},
      get_student_progress_summary: summary(0),
    });
    render(<App />);
    await screen.findByText("Cloud Online (learner01)");
    await waitFor(() => expect(commands(invoke)).toContain("trigger_sync_now"));
    await userEvent.click(nav("Settings"));
    act(() => (captured.props.settings.onAuthChanged as (i: unknown) => void)({ username: null, firstName: null, studentCode: null }));
    expect(screen.getByText("Cloud Not Linked")).toBeTruthy();
    invoke.mockClear();
    act(() => {
      window.dispatchEvent(new Event("online"));
    });
    await waitFor(() => expect(commands(invoke)).toContain("check_app_updates"));
    expect(commands(invoke)).not.toContain("trigger_sync_now");
  });

  it("signs in through the settings screen: the profiles are read again", async () => {
    let profiles = [profile("p1", "Asha", true)];
    const invoke = installShell({
      app_health_check: {},
      list_student_profiles: () => profiles,
      cloud_auth_status: AUTH_OUT,
      check_app_updates: NO_UPDATE,
      get_student_progress_summary: summary(0),
    });
    render(<App />);
    await screen.findByText("Asha", { selector: "aside p" });
    await waitFor(() => expect(commands(invoke)).toContain("check_app_updates"));
    const listed = () => commands(invoke).filter((c) => c === "list_student_profiles").length;
    expect(listed()).toBe(1);
    // Signing in links the profiles to the account, which may rename them.
    profiles = [profile("p1", "Asha Verma", true)];
    await userEvent.click(nav("Settings"));
    act(() =>
      (captured.props.settings.onAuthChanged as (i: unknown) => void)({ username: "learner01", firstName: "Demo", studentCode: null }),
    );
    expect(screen.getByText("Cloud Online (learner01)")).toBeTruthy();
    await screen.findByText("Asha Verma", { selector: "aside p" });
    expect(listed()).toBe(2);
  });

  it("reads the summary on every screen change and drops a late answer for an earlier request", async () => {
    const pending: ((value: unknown) => void)[] = [];
    const asked: unknown[] = [];
    installShell({
      app_health_check: {},
      list_student_profiles: [profile("p1", "Asha", true)],
      cloud_auth_status: AUTH_OUT,
      check_app_updates: NO_UPDATE,
      get_student_progress_summary: ({ studentId }: Record<string, unknown>) => {
        asked.push(studentId);
        return new Promise((resolve) => pending.push(resolve));
      },
    });
    render(<App />);
    // Once for the guest placeholder, again when the listed profile becomes the active one.
    await waitFor(() => expect(asked).toContain("p1"));
    const atStart = pending.length;
    await userEvent.click(nav("Typing Lessons"));
    await userEvent.click(nav("Dashboard"));
    expect(pending.length).toBe(atStart + 2);
    await act(async () => pending.at(-1)!(summary(50)));
    await act(async () => pending[atStart]!(summary(10)));
    expect(screen.getByText("50 WPM")).toBeTruthy();
    expect(screen.queryByText("10 WPM")).toBeNull();
  });

  it("shows no figures of the last student under the next one's name while the next one's summary is read", async () => {
    let profiles = [profile("p1", "Asha", true), profile("p2", "Ravi")];
    const pending: ((value: unknown) => void)[] = [];
    installShell({
      app_health_check: {},
      list_student_profiles: () => profiles,
      cloud_auth_status: AUTH_OUT,
      check_app_updates: NO_UPDATE,
      get_student_progress_summary: ({ studentId }: Record<string, unknown>) =>
        studentId === "p2" ? new Promise((resolve) => pending.push(resolve)) : summary(50),
      set_active_student_profile: ({ profileId }: Record<string, unknown>) => {
        profiles = profiles.map((p) => ({ ...p, isActive: p.id === profileId }));
        return profiles.find((p) => p.id === profileId);
      },
    });
    render(<App />);
    await screen.findByText("50 WPM");
    await userEvent.selectOptions(await screen.findByRole("combobox", { name: "Switch Student Profile" }), "p2");
    await waitFor(() => expect(pending.length).toBe(1));
    expect(screen.queryByText("50 WPM")).toBeNull();
    await act(async () => pending[0](summary(25)));
    expect(screen.getByText("25 WPM")).toBeTruthy();
  });

  it("runs profile operations through the core and reloads; a refused switch from the header is ignored", async () => {
    let profiles = [profile("p1", "Asha", true), profile("p2", "Ravi")];
    const invoke = installShell({
      app_health_check: {},
      list_student_profiles: () => profiles,
      cloud_auth_status: AUTH_OUT,
      check_app_updates: NO_UPDATE,
      get_student_progress_summary: summary(0),
      set_active_student_profile: ({ profileId }: Record<string, unknown>) => {
        if (profileId === "p2") throw "Student profile not found: p2";
        return profiles[0];
      },
      delete_student_profile: ({ profileId }: Record<string, unknown>) => {
        if (profiles.length <= 1) throw "Cannot delete the last remaining student profile.";
        profiles = profiles.filter((p) => p.id !== profileId);
        profiles[0] = { ...profiles[0], isActive: true };
        return null;
      },
    });
    render(<App />);
    const switcher = await screen.findByRole("combobox", { name: "Switch Student Profile" });
    await screen.findByText("Ravi", { selector: "option" });
    await userEvent.selectOptions(switcher, "p2");
    await waitFor(() => expect(invoke).toHaveBeenCalledWith("set_active_student_profile", { profileId: "p2" }));
    expect(screen.getByText("Asha", { selector: "aside p" })).toBeTruthy();

    await userEvent.click(nav("Student Profile"));
    const onDelete = captured.props.profile.onDeleteProfile as (id: string) => Promise<void>;
    await act(() => onDelete("p1"));
    expect((captured.props.profile.profiles as StudentProfile[]).map((p) => p.id)).toEqual(["p2"]);
    await expect(onDelete("p2")).rejects.toBe("Cannot delete the last remaining student profile.");
  });

  it("resets progress through the core: the new summary and cleared stores, or nothing changed on failure", async () => {
    let resetFails = true;
    let reads = 0;
    installShell({
      app_health_check: {},
      list_student_profiles: [profile("p1", "Asha", true)],
      cloud_auth_status: AUTH_OUT,
      check_app_updates: NO_UPDATE,
      get_student_progress_summary: () => summary(++reads === 99 ? 0 : 40),
      reset_student_progress: () => {
        if (resetFails) throw "Failed to clear practice_sessions: disk I/O error";
        reads = 98;
        return null;
      },
    });
    localStorage.setItem("velmoran_key_stats_v1", '{"a":{"hits":1,"errors":0}}');
    render(<App />);
    await userEvent.click(nav("Progress Tracking"));
    await waitFor(() => expect((captured.props.progress.summary as { avgNetWpm: number }).avgNetWpm).toBe(40));
    const reset = () => (captured.props.progress.onResetProgress as () => Promise<void>)();
    await expect(reset()).rejects.toBe("Failed to clear practice_sessions: disk I/O error");
    expect(localStorage.getItem("velmoran_key_stats_v1")).not.toBeNull();
    resetFails = false;
    await act(() => reset());
    expect((captured.props.progress.summary as { avgNetWpm: number }).avgNetWpm).toBe(0);
    expect(localStorage.getItem("velmoran_key_stats_v1")).toBeNull();
  });

  it("drops a reset's summary when the active profile changed before it arrived", async () => {
    let finishReset: () => void = () => undefined;
    let profiles = [profile("p1", "Asha", true), profile("p2", "Ravi")];
    installShell({
      app_health_check: {},
      list_student_profiles: () => profiles,
      cloud_auth_status: AUTH_OUT,
      check_app_updates: NO_UPDATE,
      get_student_progress_summary: ({ studentId }: Record<string, unknown>) => summary(studentId === "p2" ? 25 : 40),
      reset_student_progress: () => new Promise<null>((resolve) => (finishReset = () => resolve(null))),
      set_active_student_profile: ({ profileId }: Record<string, unknown>) => {
        profiles = profiles.map((p) => ({ ...p, isActive: p.id === profileId }));
        return profiles.find((p) => p.id === profileId);
      },
    });
    render(<App />);
    await screen.findByText("Ravi", { selector: "option" });
    await userEvent.click(nav("Progress Tracking"));
    await waitFor(() => expect((captured.props.progress.summary as { avgNetWpm: number }).avgNetWpm).toBe(40));
    const reset = (captured.props.progress.onResetProgress as () => Promise<void>)();
    await userEvent.selectOptions(screen.getByRole("combobox", { name: "Switch Student Profile" }), "p2");
    await waitFor(() => expect((captured.props.progress.summary as { avgNetWpm: number }).avgNetWpm).toBe(25));
    await act(async () => {
      finishReset();
      await reset;
    });
    // The reset's read of Asha's summary (40) arrives while Ravi is active; it must not replace his.
    expect((captured.props.progress.summary as { avgNetWpm: number }).avgNetWpm).toBe(25);
  });

  it("draws the cleared key statistics on a screen opened while the reset ran", async () => {
    let finishReset: () => void = () => undefined;
    installShell({
      app_health_check: {},
      list_student_profiles: [profile("p1", "Asha", true)],
      cloud_auth_status: AUTH_OUT,
      check_app_updates: NO_UPDATE,
      get_student_progress_summary: summary(40),
      reset_student_progress: () => new Promise<null>((resolve) => (finishReset = () => resolve(null))),
    });
    localStorage.setItem("velmoran_key_stats_v1", '{"a":{"hits":1,"errors":0}}');
    render(<App />);
    await userEvent.click(nav("Progress Tracking"));
    await waitFor(() => expect((captured.props.progress.summary as { avgNetWpm: number }).avgNetWpm).toBe(40));
    const reset = (captured.props.progress.onResetProgress as () => Promise<void>)();
    await userEvent.click(nav("Dashboard"));
    await userEvent.click(nav("Progress Tracking"));
    await waitFor(() => expect(captured.keyStatsSeen).not.toBeNull());
    await act(async () => {
      finishReset();
      await reset;
    });
    expect(localStorage.getItem("velmoran_key_stats_v1")).toBeNull();
    expect(captured.keyStatsSeen).toBeNull();
  });

  it("installs a signed update from the banner and shows a failure so it can be retried", async () => {
    let fail: (reason: unknown) => void = () => undefined;
    const install = vi.fn(() => new Promise<void>((_resolve, reject) => (fail = reject)));
    updater.checkSignedUpdate.mockResolvedValue({ version: "0.3.0", body: "Notes <b>bold</b>", downloadAndInstall: install });
    installShell({
      app_health_check: {},
      list_student_profiles: [profile("p1", "Asha", true)],
      cloud_auth_status: AUTH_OUT,
      get_student_progress_summary: summary(0),
    });
    render(<App />);
    await screen.findByText("Notes <b>bold</b>");
    const button = screen.getByRole("button", { name: "Install v0.3.0 & Restart" });
    await userEvent.click(button);
    dropFocus();
    await act(async () => fail("signature mismatch"));
    await screen.findByText("Install failed: signature mismatch");
    expect((button as HTMLButtonElement).disabled).toBe(false);
    await waitFor(() => expect(document.activeElement).toBe(button));
    expect(screen.getByRole("button", { name: "Later" })).toBeTruthy();
  });

  it("shares one install between the banner and the dashboard's update card", async () => {
    let onEvent: (event: unknown) => void = () => undefined;
    let fail: (reason: unknown) => void = () => undefined;
    const install = vi.fn(
      (listener: (event: unknown) => void) =>
        new Promise<void>((_resolve, reject) => {
          onEvent = listener;
          fail = reject;
        }),
    );
    updater.checkSignedUpdate.mockResolvedValue({ version: "0.3.0", body: null, downloadAndInstall: install });
    installShell({
      app_health_check: {},
      list_student_profiles: [profile("p1", "Asha", true)],
      cloud_auth_status: AUTH_OUT,
      get_student_progress_summary: summary(0),
    });
    render(<App />);
    const user = userEvent.setup();
    const banner = await screen.findByRole("status");
    await user.click(within(banner).getByRole("button", { name: "Install v0.3.0 & Restart" }));
    act(() => onEvent({ event: "Started", data: { contentLength: 200 } }));

    // The card finds the same update while the banner's install runs: it shows that install, not a new one.
    await user.click(screen.getByRole("button", { name: "Check Updates" }));
    const cardButton = await screen.findByRole("button", { name: "Downloading signed update (0%)..." });
    expect((cardButton as HTMLButtonElement).disabled).toBe(true);
    expect(within(banner).getByText("Downloading signed update (0%)...")).toBeTruthy();
    act(() => onEvent({ event: "Progress", data: { chunkLength: 50 } }));
    expect(cardButton.textContent).toBe("Downloading signed update (25%)...");
    expect(install).toHaveBeenCalledTimes(1);

    await act(async () => fail("connection reset"));
    expect(within(banner).getByText("Install failed: connection reset")).toBeTruthy();
    const retry = screen.getAllByRole("button", { name: "Install v0.3.0 & Restart" });
    expect(retry).toHaveLength(2);
    expect(retry.every((button) => !(button as HTMLButtonElement).disabled)).toBe(true);
  });

  it.each([
    ["the server's download page when the update names no address", null, "https://cloud.test/downloads/"],
    ["the address the update names", "https://dl.example/v2.exe", "https://dl.example/v2.exe"],
  ])("opens %s", async (_, downloadUrl, opened) => {
    const invoke = installShell({
      app_health_check: {},
      list_student_profiles: [profile("p1", "Asha", true)],
      cloud_auth_status: { ...AUTH_OUT, apiBaseUrl: "https://cloud.test//" },
      check_app_updates: { ...UPDATE, downloadUrl },
      get_student_progress_summary: summary(0),
      open_external_url: null,
    });
    render(<App />);
    await userEvent.click(await screen.findByRole("button", { name: "Download Update" }));
    expect(invoke).toHaveBeenCalledWith("open_external_url", { url: opened });
  });
});
