import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CloudAuthStatus, DbStatus, HealthStatus, SyncResult, UpdateCheckResult } from "../app/types";
import { forgetFinishedInstall } from "../app/updateInstall";
import { SettingsScreen } from "./SettingsScreen";
import { deferred } from "../app/testing/deferred";
import { APP_VERSION, DEFAULT_API_BASE_URL } from "../app/config";

const HEALTH: HealthStatus = {
  appName: "Velmoran Typing Tutor",
  version: APP_VERSION,
  platform: "linux",
  arch: "x86_64",
  offlineReady: true,
  dataDir: "/home/asha/.local/share/com.velmoran.typingtutor",
  status: "ok",
};
const DB: DbStatus = {
  dbPath: "/data/velmoran.db",
  journalMode: "wal",
  schemaVersion: 7,
  fileSizeBytes: 229376,
  studentCount: 2,
  layoutCount: 4,
  pendingSyncCount: 3,
};
const SIGNED_OUT: CloudAuthStatus = {
  isAuthenticated: false,
  username: null,
  email: null,
  firstName: null,
  studentCode: null,
  deviceId: "5d2c9a1e-0000-4000-8000-000000000001",
  apiBaseUrl: "http://127.0.0.1:8765",
};
const SIGNED_IN: CloudAuthStatus = {
  ...SIGNED_OUT,
  isAuthenticated: true,
  username: "ASHA3210",
  email: "asha@example.com",
  firstName: "Asha",
  studentCode: "STU-1001",
};
const SYNCED: SyncResult = {
  pushedCount: 3,
  duplicateCount: 0,
  failedCount: 0,
  pendingRemaining: 0,
  lastSyncAt: "2026-01-01T00:00:00Z",
  message: "Synced 3 item(s).",
};
const UP_TO_DATE: UpdateCheckResult = {
  updateAvailable: false,
  currentVersion: APP_VERSION,
  latestVersion: APP_VERSION,
  releaseNotes: null,
  downloadUrl: null,
  message: `You are up to date (v${APP_VERSION}).`,
};

type Handler = (args: Record<string, unknown>) => unknown;

/**
 * A fake desktop shell: each command answers from `handlers` (a function, or a value; a function may
 * throw to fail the command). The updater's install sends `events` through its channel.
 */
function installShell(handlers: Record<string, Handler | unknown>, events: unknown[] = []) {
  const channels = new Map<number, (message: unknown) => void>();
  const invoke = vi.fn(async (cmd: string, args: Record<string, unknown> = {}) => {
    if (!(cmd in handlers)) throw `Command ${cmd} not found`;
    if (cmd === "plugin:updater|download_and_install") {
      for (const event of events) channels.get(args.onEvent as number)?.(event);
    }
    const handler = handlers[cmd];
    return typeof handler === "function" ? await (handler as Handler)(args) : handler;
  });
  window.__VELMORAN_IPC__ = {
    invoke,
    channel: (onMessage) => {
      channels.set(channels.size + 1, onMessage);
      return channels.size;
    },
    closeChannel: (id) => {
      channels.delete(id);
    },
  };
  return invoke;
}

const commands = (invoke: ReturnType<typeof vi.fn>) => invoke.mock.calls.map(([cmd]) => cmd as string);

function renderSettings(props: { desktopActive?: boolean; health?: HealthStatus | null; healthError?: string | null } = {}) {
  const onAuthChanged = vi.fn();
  const view = render(
    <SettingsScreen
      desktopActive={props.desktopActive ?? true}
      health={props.health === undefined ? HEALTH : props.health}
      healthError={props.healthError ?? null}
      onAuthChanged={onAuthChanged}
    />,
  );
  return { ...view, onAuthChanged, user: userEvent.setup() };
}

const field = (label: string | RegExp) => screen.getByLabelText(label) as HTMLInputElement;
const button = (name: string | RegExp) => screen.getByRole("button", { name }) as HTMLButtonElement;
const TILES = ["Journal Mode", "Schema Version", "Profiles / Layouts", "Pending Sync"];
const tile = (label: string) => screen.getByText(label).nextElementSibling?.textContent;
const signedInLine = async () => (await screen.findByText(/^Signed in as/)).textContent;
/** The live regions' texts: each outcome a line of its own added to a region that was there before. */
const announced = (regions: HTMLElement[]) =>
  regions.map((region) => region.firstElementChild?.textContent ?? "").filter((text) => text !== "");
const card = (title: string) => screen.getByRole("heading", { name: title }).closest(".rounded-xl") as HTMLElement;
/** After a sign-out: signs in through the form and waits for the signed-in panel. */
async function signInAgain(user: ReturnType<typeof userEvent.setup>) {
  await screen.findByRole("button", { name: "Sign In & Register Device" });
  await user.clear(field("Username"));
  await user.type(field("Username"), "ALICE");
  await user.type(field("Password"), "secret1");
  await user.click(button("Sign In & Register Device"));
  await screen.findByRole("button", { name: "Sync Now" });
}

beforeEach(() => {
  localStorage.clear();
  forgetFinishedInstall();
});
afterEach(() => {
  delete window.__VELMORAN_IPC__;
});

describe("opening the settings screen", () => {
  it("reads the database and the account, shows the device and takes the account's server address", async () => {
    const invoke = installShell({ db_status: DB, cloud_auth_status: SIGNED_OUT });
    renderSettings();
    expect(await screen.findByText(SIGNED_OUT.deviceId)).toBeTruthy();
    expect(field("Cloud Server URL").value).toBe("http://127.0.0.1:8765");
    expect(commands(invoke).sort()).toEqual(["cloud_auth_status", "db_status"]);
    expect(within(card("Cloud Account & Device Registration")).getByText("Offline Mode")).toBeTruthy();
    expect(TILES.map(tile)).toEqual(["WAL", "v7", "2 / 4", "3"]);
    expect(screen.getByTestId("db-path").parentElement?.textContent).toBe("/data/velmoran.db (229376 bytes)");
  });

  it("keeps a server address the user typed before the account status arrived", async () => {
    const status = deferred<CloudAuthStatus>();
    installShell({ db_status: DB, cloud_auth_status: () => status.promise });
    const { user } = renderSettings();
    await user.clear(field("Cloud Server URL"));
    await user.type(field("Cloud Server URL"), "https://mine.test");
    await act(async () => status.resolve(SIGNED_OUT));
    expect(screen.getByText(SIGNED_OUT.deviceId)).toBeTruthy();
    expect(field("Cloud Server URL").value).toBe("https://mine.test");
  });

  it("shows the form without a device id when the account status fails, and the first database error", async () => {
    installShell({
      db_status: () => {
        throw "Database mutex poisoned";
      },
      cloud_auth_status: () => {
        throw "keyring locked";
      },
    });
    renderSettings();
    expect(await screen.findByText("Database Error: Database mutex poisoned")).toBeTruthy();
    expect(screen.queryByText(/Registered Device ID/)).toBeNull();
    expect(screen.queryByText("Loading database status...")).toBeNull();
    expect(field("Cloud Server URL").value).toBe("https://api.velmoran.example");
  });

  it("in Web Preview calls nothing and shows its notes; the home-row guide still works", async () => {
    const invoke = installShell({});
    const { user } = renderSettings({ desktopActive: false, health: null });
    for (const text of [
      "Cloud authentication uses the Secret Service inside the desktop app.",
      "Offline Mode",
      "Update checks run inside the desktop application.",
      "Web Preview Mode",
      "Database diagnostics are available inside the desktop shell.",
      `Current version: v${APP_VERSION}`,
    ]) {
      expect(screen.getByText(text)).toBeTruthy();
    }
    expect(screen.queryByRole("button", { name: /Check for Updates|Create Backup Now|Sign In/ })).toBeNull();
    // The second click of a double click on a button above that moved the options up chooses nothing.
    fireEvent.click(button(/Traditional \/ Shifted Style/), { detail: 2 });
    expect(localStorage.getItem("velmoran.homeRowMode")).toBeNull();
    await user.click(button(/Traditional \/ Shifted Style/));
    expect(localStorage.getItem("velmoran.homeRowMode")).toBe("shifted_gk");
    expect(invoke).not.toHaveBeenCalled();
  });
});

describe("the cloud account card", () => {
  it("signs in with the values as typed, tells the root and empties only the password", async () => {
    const invoke = installShell({ db_status: DB, cloud_auth_status: SIGNED_OUT, cloud_login: SIGNED_IN, cloud_logout: SIGNED_OUT });
    const { user, onAuthChanged } = renderSettings();
    await screen.findByText(SIGNED_OUT.deviceId);
    await user.type(field("Username"), " ASHA3210 ");
    await user.type(field("Password"), "secret1 ");
    await user.click(button("Sign In & Register Device"));
    expect(await signedInLine()).toBe("Signed in as ASHA (STU-1001)");
    expect(invoke).toHaveBeenCalledWith("cloud_login", {
      apiBaseUrl: "http://127.0.0.1:8765",
      username: " ASHA3210 ",
      password: "secret1 ",
    });
    expect(onAuthChanged).toHaveBeenCalledExactlyOnceWith({ username: "ASHA3210", firstName: "Asha", studentCode: "STU-1001" });
    expect(within(card("Cloud Account & Device Registration")).getByText("Signed In")).toBeTruthy();
    expect(screen.getByText("http://127.0.0.1:8765").parentElement?.textContent).toBe("Server: http://127.0.0.1:8765");

    await user.click(button("Sign Out"));
    await screen.findByRole("button", { name: "Sign In & Register Device" });
    expect(onAuthChanged).toHaveBeenLastCalledWith({ username: null, firstName: null, studentCode: null });
    expect([field("Cloud Server URL").value, field("Username").value, field("Password").value]).toEqual([
      "http://127.0.0.1:8765",
      " ASHA3210 ",
      "",
    ]);
  });

  it.each([
    [{ firstName: "Asha", studentCode: "STU-1001" }, "Signed in as ASHA (STU-1001)"],
    [{ firstName: "Asha", studentCode: null }, "Signed in as ASHA"],
    [{ firstName: null, studentCode: "STU-1001" }, "Signed in as ASHA3210"],
  ])("names the account %j as %j", async (names, shown) => {
    installShell({ db_status: DB, cloud_auth_status: { ...SIGNED_IN, ...names } });
    renderSettings();
    expect(await signedInLine()).toBe(shown);
  });

  it("registers with the generated username, the e-mail, the password and the mobile number", async () => {
    const invoke = installShell({
      db_status: DB,
      cloud_auth_status: SIGNED_OUT,
      cloud_register: { ...SIGNED_IN, firstName: null, studentCode: null },
    });
    const { user, onAuthChanged } = renderSettings();
    await screen.findByText(SIGNED_OUT.deviceId);
    await user.click(button("Create Cloud Account"));
    await user.type(field("Full Name"), "Asha Verma");
    await user.type(field("Email"), "asha@example.com");
    await user.type(field("Mobile Number"), "98765 43210");
    await user.type(field("Password"), "secret1");
    await user.click(button("Register & Link Device"));
    expect(await signedInLine()).toBe("Signed in as ASHA3210");
    expect(invoke).toHaveBeenCalledWith("cloud_register", {
      apiBaseUrl: "http://127.0.0.1:8765",
      username: "ASHA3210",
      email: "asha@example.com",
      mobileNo: "98765 43210",
      password: "secret1",
    });
    expect(onAuthChanged).toHaveBeenCalledWith({ username: "ASHA3210", firstName: null, studentCode: null });
  });

  it.each([
    ["cloud_login", "Login failed (HTTP 401 Unauthorized)"],
    ["cloud_login", "Cloud server URL must use HTTPS (HTTP is only allowed for localhost/127.0.0.1)."],
    ["cloud_login", "Could not reach cloud server: error sending request for url (http://127.0.0.1:9/api/v1/auth/login/)"],
    ["cloud_login", "Invalid /auth/me response: error decoding response body"],
    ["cloud_login", "Failed to register device: error sending request for url (http://127.0.0.1:9/api/v1/devices/register/)"],
    ["cloud_register", "Registration failed (HTTP 400 Bad Request)"],
    ["cloud_register", "Invalid registration response: error decoding response body"],
  ])("shows the core's failure of %s as the form error: %s", async (command, message) => {
    installShell({
      db_status: DB,
      cloud_auth_status: SIGNED_OUT,
      [command]: () => {
        throw message;
      },
    });
    const { user, onAuthChanged } = renderSettings();
    await screen.findByText(SIGNED_OUT.deviceId);
    if (command === "cloud_register") {
      await user.click(button("Create Cloud Account"));
      await user.type(field("Full Name"), "Asha");
      await user.type(field("Email"), "asha@example.com");
      await user.type(field("Mobile Number"), "12");
    } else {
      await user.type(field(/^Username/), "asha");
    }
    await user.type(field("Password"), "secret1");
    await user.click(button(/Sign In & Register Device|Register & Link Device/));
    expect((await screen.findByRole("alert")).textContent).toBe(message);
    expect(field("Password").value).toBe("secret1");
    expect(button(/Sign In & Register Device|Register & Link Device/).disabled).toBe(false);
    expect(onAuthChanged).not.toHaveBeenCalled();
  });

  it("shows the account signed in when the sign-in failed after storing its token", async () => {
    installShell({
      db_status: DB,
      cloud_auth_status: vi.fn().mockResolvedValueOnce(SIGNED_OUT).mockResolvedValueOnce(SIGNED_IN),
      cloud_login: () => {
        throw "Failed to clear cached user: database is locked";
      },
    });
    const { user, onAuthChanged } = renderSettings();
    await screen.findByText(SIGNED_OUT.deviceId);
    await user.type(field("Username"), "asha");
    await user.type(field("Password"), "secret1");
    await user.click(button("Sign In & Register Device"));
    expect(await signedInLine()).toBe("Signed in as ASHA (STU-1001)");
    expect(onAuthChanged).toHaveBeenCalledExactlyOnceWith({ username: "ASHA3210", firstName: "Asha", studentCode: "STU-1001" });
  });

  it("replaces the core's failure with the web view's message when its checks block the next sign-in", async () => {
    const invoke = installShell({
      db_status: DB,
      cloud_auth_status: SIGNED_OUT,
      cloud_login: vi.fn().mockRejectedValueOnce("Login failed (HTTP 401 Unauthorized)").mockResolvedValueOnce(SIGNED_IN),
    });
    const { user } = renderSettings();
    await screen.findByText(SIGNED_OUT.deviceId);
    await user.type(field("Username"), "asha");
    await user.type(field("Password"), "wrong-pass");
    await user.click(button("Sign In & Register Device"));
    expect((await screen.findByRole("alert")).textContent).toBe("Login failed (HTTP 401 Unauthorized)");

    await user.clear(field("Username"));
    await user.click(button("Sign In & Register Device"));
    expect(screen.getByRole("alert").textContent).toBe(field("Username").validationMessage);
    expect(field("Username").validationMessage).not.toBe("");
    expect(commands(invoke).filter((cmd) => cmd === "cloud_login")).toHaveLength(1);

    await user.type(field("Username"), "asha");
    await user.click(button("Sign In & Register Device"));
    expect(await signedInLine()).toBe("Signed in as ASHA (STU-1001)");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("tells the root three nulls when the core answers a sign-in with no account", async () => {
    installShell({ db_status: DB, cloud_auth_status: SIGNED_OUT, cloud_login: SIGNED_OUT });
    const { user, onAuthChanged } = renderSettings();
    await screen.findByText(SIGNED_OUT.deviceId);
    await user.type(field("Username"), "asha");
    await user.type(field("Password"), "secret1");
    await user.click(button("Sign In & Register Device"));
    await waitFor(() => expect(onAuthChanged).toHaveBeenCalledWith({ username: null, firstName: null, studentCode: null }));
    expect(field("Password").value).toBe("");
  });

  it("changes nothing when signing out fails", async () => {
    installShell({
      db_status: DB,
      cloud_auth_status: SIGNED_IN,
      cloud_logout: () => {
        throw "Secret Service unavailable";
      },
    });
    const { user, onAuthChanged } = renderSettings();
    await user.click(await screen.findByRole("button", { name: "Sign Out" }));
    await waitFor(() => expect(button("Sign Out").disabled).toBe(false));
    expect(await signedInLine()).toBe("Signed in as ASHA (STU-1001)");
    expect(screen.queryByText(/Secret Service unavailable/)).toBeNull();
    expect(onAuthChanged).not.toHaveBeenCalled();
  });
});

describe("Sync Now", () => {
  it("shows the pass's message and pending count, then reads the database status again", async () => {
    const sync = deferred<SyncResult>();
    let dbReads = 0;
    const invoke = installShell({
      db_status: () => (++dbReads === 1 ? DB : { ...DB, pendingSyncCount: 0 }),
      cloud_auth_status: SIGNED_IN,
      trigger_sync_now: () => sync.promise,
    });
    const { user } = renderSettings();
    await user.click(await screen.findByRole("button", { name: "Sync Now" }));
    const regions = screen.getAllByRole("status");
    expect(button("Syncing...").disabled).toBe(true);
    expect(button("Sign Out").disabled).toBe(false);
    await act(async () => sync.resolve({ ...SYNCED, message: "All local records are already synchronized." }));
    expect(screen.getByTestId("sync-result").textContent).toBe(
      "All local records are already synchronized. (Pending remaining: 0)",
    );
    expect(announced(regions)).toEqual(["All local records are already synchronized. (Pending remaining: 0)"]);
    await waitFor(() => expect(tile("Pending Sync")).toBe("0"));
    expect(commands(invoke).filter((c) => c === "db_status")).toHaveLength(2);
    expect(button("Sync Now").disabled).toBe(false);
  });

  it.each([
    ["the pass fails", "Sync failed: not signed in", 3],
    ["the pass fails before any database status", "Database mutex poisoned", 0],
  ])("when %s shows the error with the last pending count", async (_case, message, pending) => {
    installShell({
      db_status: () => {
        if (pending === 0) throw "Database mutex poisoned";
        return DB;
      },
      cloud_auth_status: SIGNED_IN,
      trigger_sync_now: () => {
        throw message;
      },
    });
    const { user } = renderSettings();
    if (pending > 0) await screen.findByText("(229376 bytes)", { exact: false });
    await user.click(await screen.findByRole("button", { name: "Sync Now" }));
    const regions = screen.getAllByRole("status");
    expect((await screen.findByTestId("sync-result")).textContent).toBe(`${message} (Pending remaining: ${pending})`);
    expect(announced(regions)).toEqual([`${message} (Pending remaining: ${pending})`]);
    expect(button("Sync Now").disabled).toBe(false);
  });

  it("forgets the last pass at sign-out, so the next account does not show it", async () => {
    installShell({
      db_status: DB,
      cloud_auth_status: SIGNED_IN,
      trigger_sync_now: () => {
        throw "Sync failed with HTTP 500 Internal Server Error";
      },
      cloud_logout: SIGNED_OUT,
      cloud_login: SIGNED_IN,
    });
    const { user } = renderSettings();
    await user.click(await screen.findByRole("button", { name: "Sync Now" }));
    await screen.findByTestId("sync-result");
    await user.click(button("Sign Out"));
    await signInAgain(user);
    expect(screen.queryByTestId("sync-result")).toBeNull();
  });

  it("drops a pass that answers after the sign-out did", async () => {
    const logout = deferred<CloudAuthStatus>();
    const sync = deferred<SyncResult>();
    installShell({
      db_status: DB,
      cloud_auth_status: SIGNED_IN,
      trigger_sync_now: () => sync.promise,
      cloud_logout: () => logout.promise,
      cloud_login: SIGNED_IN,
    });
    const { user } = renderSettings();
    await screen.findByRole("button", { name: "Sync Now" });
    await user.click(button("Sign Out"));
    await user.click(button("Sync Now"));
    await act(async () => logout.resolve(SIGNED_OUT));
    await act(async () =>
      sync.resolve({ ...SYNCED, message: "Offline / Not signed in \u2014 local data preserved." }),
    );
    await signInAgain(user);
    expect(screen.queryByTestId("sync-result")).toBeNull();
  });

  it("keeps a successful pass shown as such when only the database read after it fails", async () => {
    let dbReads = 0;
    installShell({
      db_status: () => {
        if (++dbReads > 1) throw "disk I/O error";
        return DB;
      },
      cloud_auth_status: SIGNED_IN,
      trigger_sync_now: SYNCED,
    });
    const { user } = renderSettings();
    await screen.findByText("(229376 bytes)", { exact: false });
    await user.click(await screen.findByRole("button", { name: "Sync Now" }));
    await waitFor(() => expect(dbReads).toBe(2));
    expect(screen.getByTestId("sync-result").textContent).toBe("Synced 3 item(s). (Pending remaining: 0)");
    expect(screen.queryByText(/disk I\/O error/)).toBeNull();
    expect(tile("Pending Sync")).toBe("3");
  });
});

describe("the update card", () => {
  const SIGNED_HANDLE = { rid: 4, version: "0.1.67", body: "<b>Faster drills</b>", currentVersion: APP_VERSION, rawJson: {} };

  it.each([
    [
      "a signed update",
      { "plugin:updater|check": SIGNED_HANDLE },
      "Signed update v0.1.67 is ready to install.",
      "Install v0.1.67 & Restart",
    ],
    ["no update", { "plugin:updater|check": null, check_app_updates: UP_TO_DATE }, `You are up to date (v${APP_VERSION}).`, null],
    [
      "a framework failure, then the core's update",
      {
        "plugin:updater|check": () => {
          throw "updater endpoint unreachable";
        },
        check_app_updates: { ...UP_TO_DATE, updateAvailable: true, latestVersion: "0.2.0", message: "Update available: v0.2.0" },
      },
      "Update available: v0.2.0",
      "Download Update",
    ],
    [
      "a failing core check",
      {
        "plugin:updater|check": null,
        check_app_updates: () => {
          throw "Command check_app_updates not found";
        },
      },
      "Command check_app_updates not found",
      null,
    ],
  ])("shows %s", async (_case, handlers, message, offered) => {
    const invoke = installShell({ db_status: DB, cloud_auth_status: SIGNED_OUT, ...handlers });
    const { user } = renderSettings({ health: HEALTH });
    await screen.findByText(SIGNED_OUT.deviceId);
    expect(screen.getByText("Signed update manifests are fetched from your configured Velmoran server when online.")).toBeTruthy();
    const regions = screen.getAllByRole("status");
    await user.click(button("Check for Updates"));
    expect((await screen.findByTestId("update-message")).textContent).toBe(message);
    expect(announced(regions)).toEqual([message]);
    // The same outcome again is a new line, so it is read out again.
    const line = regions.find((region) => region.firstElementChild)!.firstElementChild;
    await user.click(button("Check for Updates"));
    await waitFor(() => expect(announced(regions)).toEqual([message]));
    expect(regions.find((region) => region.firstElementChild)!.firstElementChild).not.toBe(line);
    expect(button("Check for Updates").disabled).toBe(false);
    const offers = screen.queryAllByRole("button", { name: /^Install v|^Download Update$/ }).map((b) => b.textContent);
    expect(offers).toEqual(offered ? [offered] : []);
    if (commands(invoke).includes("check_app_updates")) {
      expect(invoke).toHaveBeenCalledWith("check_app_updates", { apiBaseUrl: "http://127.0.0.1:8765" });
    }
  });

  // Commands run in turn: behind a slow sync, the status read at opening can answer after the press.
  it.each<[string, "answers" | "fails", string | null, string | null, string]>([
    ["the account's server once the opening status answers", "answers", null, null, "http://127.0.0.1:8765"],
    ["a typed server even so", "answers", "https://typed.test", null, "https://typed.test"],
    ["the default server when the opening status fails", "fails", null, null, DEFAULT_API_BASE_URL],
    ["the account's server though an address is typed while the status comes", "answers", null, "https://later.test", "http://127.0.0.1:8765"],
  ])("checks %s", async (_case, outcome, typed, typedLater, expected) => {
    const opening = deferred<CloudAuthStatus>();
    const invoke = installShell({
      db_status: DB,
      cloud_auth_status: () => opening.promise,
      "plugin:updater|check": null,
      check_app_updates: UP_TO_DATE,
    });
    const { user } = renderSettings();
    if (typed !== null) {
      await user.clear(field("Cloud Server URL"));
      await user.type(field("Cloud Server URL"), typed);
    }
    await user.click(button("Check for Updates"));
    expect(commands(invoke)).not.toContain("check_app_updates");
    if (typedLater !== null) {
      await user.clear(field("Cloud Server URL"));
      await user.type(field("Cloud Server URL"), typedLater);
    }
    await act(async () => (outcome === "answers" ? opening.resolve(SIGNED_IN) : opening.reject("busy")));
    await screen.findByTestId("update-message");
    expect(invoke).toHaveBeenCalledWith("check_app_updates", { apiBaseUrl: expected });
  });

  it("shows release notes as text", async () => {
    installShell({ db_status: DB, cloud_auth_status: SIGNED_OUT, "plugin:updater|check": SIGNED_HANDLE });
    const { user } = renderSettings();
    await user.click(button("Check for Updates"));
    expect(await screen.findByText("<b>Faster drills</b>")).toBeTruthy();
  });

  it.each([
    ["the result's address", "https://dl.test/velmoran-0.2.0.tar.gz", SIGNED_OUT, "https://dl.test/velmoran-0.2.0.tar.gz"],
    ["the account's server page", null, { ...SIGNED_IN, apiBaseUrl: "https://cloud.test//" }, "https://cloud.test/downloads/"],
  ])("downloads from %s", async (_case, downloadUrl, status, opened) => {
    const invoke = installShell({
      db_status: DB,
      cloud_auth_status: status,
      "plugin:updater|check": null,
      check_app_updates: { ...UP_TO_DATE, updateAvailable: true, latestVersion: "0.2.0", downloadUrl, message: "Update available: v0.2.0" },
      open_external_url: () => {
        throw "no browser";
      },
    });
    const { user } = renderSettings();
    await screen.findByText(status.deviceId);
    await user.click(button("Check for Updates"));
    await user.click(await screen.findByRole("button", { name: "Download Update" }));
    expect(invoke).toHaveBeenCalledWith("open_external_url", { url: opened });
  });

  it.each([
    [
      "with a length",
      [
        { event: "Started", data: { contentLength: 300 } },
        { event: "Progress", data: { chunkLength: 100 } },
        { event: "Progress", data: { chunkLength: 250 } },
      ],
      "Downloading signed update (100%)...",
    ],
    [
      "without a length",
      [{ event: "Started", data: {} }, { event: "Progress", data: { chunkLength: 100 } }],
      "Downloading signed update (0%)...",
    ],
  ])("installs a signed update %s, shows its progress and restarts", async (_case, events, lastProgress) => {
    const install = deferred<null>();
    const invoke = installShell(
      {
        db_status: DB,
        cloud_auth_status: SIGNED_OUT,
        "plugin:updater|check": SIGNED_HANDLE,
        "plugin:updater|download_and_install": () => install.promise,
        "plugin:process|restart": null,
      },
      events,
    );
    const { user } = renderSettings();
    await user.click(button("Check for Updates"));
    await user.click(await screen.findByRole("button", { name: "Install v0.1.67 & Restart" }));
    expect(button("Installing...").disabled).toBe(true);
    expect(screen.getByTestId("install-status").textContent).toBe(lastProgress);
    expect(invoke).toHaveBeenCalledWith("plugin:updater|download_and_install", { rid: 4, onEvent: 1 });
    await act(async () => install.resolve(null));
    expect(commands(invoke)).toContain("plugin:process|restart");
  });

  it("shows a failed install and lets it be pressed again; a new check clears the failure", async () => {
    installShell(
      {
        db_status: DB,
        cloud_auth_status: SIGNED_OUT,
        "plugin:updater|check": SIGNED_HANDLE,
        "plugin:updater|download_and_install": () => {
          throw "The update package does not match its signature";
        },
      },
      [{ event: "Started", data: { contentLength: 10 } }, { event: "Progress", data: { chunkLength: 5 } }],
    );
    const { user } = renderSettings();
    await user.click(button("Check for Updates"));
    await user.click(await screen.findByRole("button", { name: "Install v0.1.67 & Restart" }));
    await waitFor(() =>
      expect(screen.getByTestId("install-status").textContent).toBe(
        "Install failed: The update package does not match its signature",
      ),
    );
    expect(button("Install v0.1.67 & Restart").disabled).toBe(false);
    await user.click(button("Check for Updates"));
    await screen.findByRole("button", { name: "Install v0.1.67 & Restart" });
    expect(screen.queryByTestId("install-status")).toBeNull();
  });
});

describe("the home-row guide", () => {
  it("stores the chosen mode, announces it, and shows it chosen on the next opening", async () => {
    const heard = vi.fn();
    window.addEventListener("velmoran-home-row-change", heard);
    const { user, unmount } = renderSettings({ desktopActive: false });
    const standard = () => button(/Standard Touch Typing \(F & J\)/);
    const shifted = () => button(/Traditional \/ Shifted Style \(G & K\)/);
    expect([standard().getAttribute("aria-pressed"), shifted().getAttribute("aria-pressed")]).toEqual(["true", "false"]);
    expect(within(standard()).getByText("Active")).toBeTruthy();
    expect(standard().textContent).toContain(
      "Left hand on A S D F (index on F) • Right hand on J K L ; (index on J). Recommended for English, Inscript, and SSC/CPCT standards.",
    );

    await user.click(shifted());
    expect(localStorage.getItem("velmoran.homeRowMode")).toBe("shifted_gk");
    expect(heard).toHaveBeenCalledTimes(1);
    expect(within(shifted()).getByText("Active")).toBeTruthy();
    expect(shifted().textContent).toContain(
      "Left hand on S D F G (index on G) • Right hand on K L ; ' (index on K). Ideal for institutes teaching Kruti Dev / Remington shifted hand placement.",
    );
    unmount();
    renderSettings({ desktopActive: false });
    expect(shifted().getAttribute("aria-pressed")).toBe("true");
    expect(standard().getAttribute("aria-pressed")).toBe("false");
    window.removeEventListener("velmoran-home-row-change", heard);
  });
});

describe("the runtime and database cards", () => {
  it.each([
    [{ health: HEALTH, healthError: null }, ["OK", APP_VERSION, "linux (x86_64)", "Yes", HEALTH.dataDir]],
    [{ health: { ...HEALTH, offlineReady: false, status: "degraded" }, healthError: null }, ["DEGRADED", "No"]],
    [{ health: null, healthError: "Command app_health_check not found" }, ["IPC Error: Command app_health_check not found"]],
    [{ health: null, healthError: null }, ["Checking runtime...", "Resolved at run time by the desktop shell."]],
  ])("shows the root's health report %#", async (props, texts) => {
    installShell({ db_status: DB, cloud_auth_status: SIGNED_OUT });
    renderSettings(props);
    const runtime = card("Desktop Runtime & Local Storage");
    for (const text of texts) expect(within(runtime).getByText(text)).toBeTruthy();
    expect(within(runtime).getByText("Connected to the native core")).toBeTruthy();
    await screen.findByText(SIGNED_OUT.deviceId);
  });

  it("makes a backup and shows its path, or the failure; a backup does not read the status again", async () => {
    let backups = 0;
    const second = deferred<string>();
    const invoke = installShell({
      db_status: DB,
      cloud_auth_status: SIGNED_OUT,
      create_db_backup: () => (++backups === 2 ? second.promise : "/data/backups/velmoran-20260101-000000.db"),
    });
    const { user } = renderSettings();
    await screen.findByText("/data/velmoran.db");
    const regions = screen.getAllByRole("status");
    await user.click(button("Create Backup Now"));
    expect((await screen.findByTestId("backup-message")).textContent).toBe(
      "Backup saved: /data/backups/velmoran-20260101-000000.db",
    );
    expect(screen.queryByRole("alert")).toBeNull();
    expect(announced(regions)).toEqual(["Backup saved: /data/backups/velmoran-20260101-000000.db"]);
    await user.click(button("Create Backup Now"));
    // While the next one runs, the last message keeps its room but is neither seen nor read out.
    expect(screen.getByTestId("backup-message").className).toContain("invisible");
    expect(screen.getByTestId("backup-message").getAttribute("aria-hidden")).toBe("true");
    await act(async () => second.reject("Failed to create backup: disk full"));
    await waitFor(() => expect(screen.getByTestId("backup-message").textContent).toBe("Failed to create backup: disk full"));
    expect(screen.getByTestId("backup-message").className).not.toContain("invisible");
    // The failure reads as one, not in the saved backup's colours.
    expect(screen.getByRole("alert")).toBe(screen.getByTestId("backup-message"));
    expect(screen.getByTestId("backup-message").className).toContain("text-red-700");
    expect(button("Create Backup Now").disabled).toBe(false);
    expect(commands(invoke).filter((c) => c === "db_status")).toHaveLength(1);
  });

  it("shows the backup line only with a database status, and each card's button waits only for its own call", async () => {
    const backup = deferred<string>();
    const sync = deferred<SyncResult>();
    installShell({
      db_status: () => {
        throw "disk I/O error";
      },
      cloud_auth_status: SIGNED_IN,
      create_db_backup: () => backup.promise,
      trigger_sync_now: () => sync.promise,
    });
    const { user } = renderSettings();
    await screen.findByText("Database Error: disk I/O error");
    await user.click(button("Create Backup Now"));
    await user.click(button("Sync Now"));
    expect([button("Creating Backup...").disabled, button("Syncing...").disabled]).toEqual([true, true]);
    expect([button("Check for Updates").disabled, button("Sign Out").disabled]).toEqual([false, false]);
    await act(async () => backup.resolve("/data/backups/b.db"));
    expect(button("Create Backup Now").disabled).toBe(false);
    expect(screen.queryByTestId("backup-message")).toBeNull();
    await act(async () => sync.resolve(SYNCED));
  });
});

describe("the focus after an action", () => {
  // The web view drops the focus of a button while it is disabled; jsdom keeps it there. A stand-in that
  // takes the focus and goes away leaves it on the page's body, as the web view does.
  const dropFocus = () => {
    const standIn = document.body.appendChild(document.createElement("input"));
    standIn.focus();
    standIn.remove();
    expect(document.activeElement).toBe(document.body);
  };

  it.each([
    ["Sync Now", "trigger_sync_now", SYNCED, "Sync Now"],
    ["Check for Updates", "check_app_updates", UP_TO_DATE, "Check for Updates"],
    ["Create Backup Now", "create_db_backup", "/data/backups/b.db", "Create Backup Now"],
    ["Sign Out", "cloud_logout", SIGNED_OUT, "Sign In"],
  ])("after %s it goes back to the button, or to the form that took its place", async (name, command, reply, focused) => {
    const answer = deferred<unknown>();
    installShell({
      db_status: DB,
      cloud_auth_status: SIGNED_IN,
      "plugin:updater|check": null,
      [command]: () => answer.promise,
    });
    const { user } = renderSettings();
    await screen.findByText("(229376 bytes)", { exact: false });
    await user.click(button(name));
    dropFocus();
    await act(async () => answer.resolve(reply));
    await waitFor(() => expect(document.activeElement?.textContent).toBe(focused));
  });

  it("goes to Sync Now once signed in, and stays where the user went meanwhile", async () => {
    const login = deferred<CloudAuthStatus>();
    installShell({ db_status: DB, cloud_auth_status: SIGNED_OUT, cloud_login: () => login.promise });
    const { user } = renderSettings();
    await screen.findByText(SIGNED_OUT.deviceId);
    await user.type(field("Username"), "asha");
    await user.type(field("Password"), "secret1{Enter}");
    dropFocus();
    await act(async () => login.resolve(SIGNED_IN));
    await waitFor(() => expect(document.activeElement).toBe(button("Sync Now")));

    const logout = deferred<CloudAuthStatus>();
    installShell({ db_status: DB, cloud_logout: () => logout.promise });
    await user.click(button("Sign Out"));
    await user.click(button(/Traditional \/ Shifted Style/));
    await act(async () => logout.resolve(SIGNED_OUT));
    expect(document.activeElement).toBe(button(/Traditional \/ Shifted Style/));
  });
});
