// The settings screen in Chromium: its Web Preview notes and home-row guide, and, with a stand-in shell
// bridge, the browser's own form checks, sign-in, Sync Now, the update card and the backup line.
import { join } from "node:path";
import { expect, expectEqual, navButton, openPreview } from "../harness.mjs";

const main = (page) => page.locator("main");

// A stand-in for the desktop shell's bridge, installed before the page's scripts run: an account server
// with one account, an outbox of `pending` items and a core update check that offers a download.
function installFakeShell({ notes }) {
  const calls = [];
  window.__shellCalls = calls;
  let signedIn = false;
  let pending = 4;
  const status = () => ({
    isAuthenticated: signedIn,
    username: signedIn ? "ASHA3210" : null,
    email: signedIn ? "asha@example.com" : null,
    firstName: signedIn ? "Asha" : null,
    studentCode: signedIn ? "STU-1001" : null,
    deviceId: "5d2c9a1e-0000-4000-8000-000000000001",
    apiBaseUrl: "http://127.0.0.1:8765",
  });
  const replies = {
    app_health_check: () => ({
      appName: "Velmoran Typing Tutor", version: "0.1.66", platform: "linux", arch: "x86_64",
      offlineReady: true, dataDir: "/home/asha/.local/share/com.velmoran.typingtutor", status: "ok",
    }),
    list_student_profiles: () => [],
    get_student_progress_summary: () => ({
      avgNetWpm: 0, bestNetWpm: 0, avgAccuracy: 0, totalPracticeSeconds: 0, lessonsCompleted: 0, totalLessons: 64,
      testsPassed: 0, totalTests: 0, recentTrend: [],
    }),
    db_status: () => ({
      dbPath: "/home/asha/.local/share/com.velmoran.typingtutor/data/velmoran.db", journalMode: "wal",
      schemaVersion: 3, fileSizeBytes: 229376, studentCount: 1, layoutCount: 3, pendingSyncCount: pending,
    }),
    cloud_auth_status: status,
    cloud_login: ({ username, password }) => {
      if (username !== "ASHA3210" || password !== "secret1") throw "Login failed (HTTP 401 Unauthorized)";
      signedIn = true;
      return status();
    },
    cloud_logout: () => {
      signedIn = false;
      return status();
    },
    trigger_sync_now: () => {
      const pushed = pending;
      pending = 0;
      return {
        pushedCount: pushed, duplicateCount: 0, failedCount: 0, pendingRemaining: 0,
        lastSyncAt: "2026-01-01T00:00:00Z", message: `Synced ${pushed} new, 0 already synced, 0 failed.`,
      };
    },
    "plugin:updater|check": () => null,
    check_app_updates: () => ({
      updateAvailable: true, currentVersion: "0.1.66", latestVersion: "0.2.0", releaseNotes: notes,
      downloadUrl: null, message: "Update available: v0.2.0",
    }),
    open_external_url: () => null,
    create_db_backup: () => "/home/asha/.local/share/com.velmoran.typingtutor/backups/velmoran-backup-1.db",
  };
  window.__VELMORAN_IPC__ = {
    invoke(cmd, args = {}) {
      calls.push({ cmd, args });
      const reply = replies[cmd];
      if (!reply) return Promise.reject(`Command ${cmd} not found`);
      try {
        return Promise.resolve(JSON.parse(JSON.stringify(reply(args) ?? null)));
      } catch (error) {
        return Promise.reject(error);
      }
    },
  };
}

async function expectNoSidewaysOverflow(page, what) {
  const overflow = await page.evaluate(() => {
    const m = document.querySelector("main");
    return m.scrollWidth - m.clientWidth;
  });
  expect(overflow <= 0, `${what}: main is ${overflow}px wider than its box`);
}

export default async function settingsSuite({ context, baseUrl, check, artifacts }) {
  await check("settings in Web Preview: notes instead of live content, and the home-row guide", async () => {
    const { page, problems } = await openPreview(context, baseUrl);
    await navButton(page, "Settings").click();
    await main(page).getByText("Cloud Account & Device Registration", { exact: true }).waitFor();
    for (const text of [
      "Cloud authentication uses the Secret Service inside the desktop app.",
      "Offline Mode",
      "Current version: v0.1.66",
      "Update checks run inside the desktop application.",
      "Web Preview Mode",
      "Database diagnostics are available inside the desktop shell.",
    ]) {
      expect(await main(page).getByText(text, { exact: true }).isVisible(), `settings lack "${text}"`);
    }
    expectEqual(
      await main(page).getByRole("button", { name: /Check for Updates|Create Backup Now|Sign In/ }).count(),
      0,
      "desktop-only buttons",
    );

    const shifted = main(page).getByRole("button", { name: /Traditional \/ Shifted Style/ });
    await shifted.click();
    expectEqual(await shifted.getAttribute("aria-pressed"), "true", "shifted chosen");
    await page.reload();
    await navButton(page, "Settings").click();
    expectEqual(await shifted.getAttribute("aria-pressed"), "true", "shifted chosen after a reload");
    expectEqual(
      await page.evaluate(() => localStorage.getItem("velmoran.homeRowMode")),
      "shifted_gk",
      "stored home-row mode",
    );
    await page.screenshot({ path: join(artifacts, "settings-preview-1200x800.png"), fullPage: true });
    await page.setViewportSize({ width: 960, height: 640 });
    await expectNoSidewaysOverflow(page, "Web Preview at 960x640");
    await page.screenshot({ path: join(artifacts, "settings-preview-960x640.png") });
    await main(page).getByRole("button", { name: /Standard Touch Typing/ }).click();
    expectEqual(problems, [], "problems");
    await page.close();
  });

  await check("settings inside the shell: form checks, sign-in, Sync Now, updates and backup", async () => {
    const page = await context.newPage();
    const notes = '<img src=x onerror="window.__injected=1">Faster drills';
    await page.addInitScript(installFakeShell, { notes });
    await page.goto(baseUrl);
    await navButton(page, "Settings").click();
    await main(page).getByText("5d2c9a1e-0000-4000-8000-000000000001", { exact: true }).waitFor();
    const form = main(page).getByRole("form", { name: "Cloud account" });
    const calls = () => page.evaluate(() => window.__shellCalls.map((c) => c.cmd));

    // The browser refuses a malformed address and a short password itself; nothing is sent. Its message also
    // stands in the error line, where some web views show nothing else, and the field it blames keeps the focus.
    const server = form.getByLabel("Cloud Server URL");
    const password = form.getByLabel("Password");
    const expectBlockedBy = async (field, what) => {
      const [message, focused] = await field.evaluate((el) => [el.validationMessage, el === document.activeElement]);
      expect(message !== "", `${what}: no message`);
      expectEqual(await form.getByRole("alert").textContent(), message, `${what}: error line`);
      expect(focused, `${what}: the field lost the focus`);
    };
    expectEqual(await server.inputValue(), "http://127.0.0.1:8765", "server address from the account status");
    await form.getByLabel("Username").fill("ASHA3210");
    await password.fill("abc");
    await form.getByRole("button", { name: "Sign In & Register Device" }).click();
    expect(await password.evaluate((el) => el.validity.tooShort), "short password accepted");
    await expectBlockedBy(password, "short password");
    await server.fill("cloud.example");
    await password.fill("secret1");
    await form.getByRole("button", { name: "Sign In & Register Device" }).click();
    expect(await server.evaluate((el) => el.validity.typeMismatch), "malformed address accepted");
    await expectBlockedBy(server, "malformed address");
    expect(!(await calls()).includes("cloud_login"), "the form was sent despite the browser's checks");

    await server.fill("http://127.0.0.1:8765");
    await password.fill("wrong-pass");
    await password.press("Enter");
    expectEqual(await form.getByRole("alert").textContent(), "Login failed (HTTP 401 Unauthorized)", "form error");
    await password.fill("abcde");
    await password.press("Enter");
    await expectBlockedBy(password, "short password after a failed sign-in");
    await password.fill("secret1");
    await password.press("Enter");
    await main(page).getByText("ASHA (STU-1001)", { exact: true }).waitFor();
    await page.locator("aside").getByText(/ASHA3210/).first().waitFor();

    await main(page).getByRole("button", { name: "Sync Now" }).click();
    // Each outcome is also in a live region for screen readers: the visible lines are checked here.
    const visibleLine = async (testId, text) => {
      const line = main(page).getByTestId(testId);
      await line.filter({ hasText: text }).waitFor();
      expectEqual(await line.textContent(), text, testId);
    };
    await visibleLine("sync-result", "Synced 4 new, 0 already synced, 0 failed. (Pending remaining: 0)");
    const pendingTile = main(page).getByText("Pending Sync", { exact: true }).locator("xpath=following-sibling::p");
    expectEqual(await pendingTile.textContent(), "0", "pending tile after the sync");

    // The root's banner shows the same update above the screen; the card is what is checked here.
    const updates = main(page)
      .getByRole("heading", { name: "Application Updates", exact: true })
      .locator("xpath=ancestor::div[contains(@class, 'rounded-xl')][1]");
    await updates.getByRole("button", { name: "Check for Updates" }).click();
    await visibleLine("update-message", "Update available: v0.2.0");
    expect(await updates.getByText(notes, { exact: true }).isVisible(), "release notes not shown as text");
    expectEqual(await page.evaluate(() => window.__injected ?? null), null, "release notes ran as HTML");
    await updates.getByRole("button", { name: "Download Update" }).click();
    await page.waitForFunction(() => window.__shellCalls.some((c) => c.cmd === "open_external_url"));
    const opened = await page.evaluate(() => window.__shellCalls.find((c) => c.cmd === "open_external_url").args.url);
    expectEqual(opened, "http://127.0.0.1:8765/downloads/", "download page");

    await main(page).getByRole("button", { name: "Create Backup Now" }).click();
    await visibleLine("backup-message", "Backup saved: /home/asha/.local/share/com.velmoran.typingtutor/backups/velmoran-backup-1.db");

    for (const [width, height] of [
      [1200, 800],
      [960, 640],
    ]) {
      await page.setViewportSize({ width, height });
      await expectNoSidewaysOverflow(page, `signed in at ${width}x${height}`);
      // Only the screen scrolls, under the header; the page itself never does.
      const pageScroll = await page.evaluate(() => document.scrollingElement.scrollHeight - document.scrollingElement.clientHeight);
      expectEqual(pageScroll, 0, `pixels the page itself scrolls at ${width}x${height}`);
      const cut = await page.locator("aside").evaluate((aside) =>
        [...aside.querySelectorAll("p, span")]
          .filter((el) => /ASHA|Guest/.test(el.textContent) && el.children.length === 0)
          .filter((el) => el.scrollWidth > el.clientWidth || el.scrollHeight > el.clientHeight + 1)
          .map((el) => el.textContent),
      );
      expectEqual(cut, [], `sidebar texts cut at ${width}x${height}`);
      await page.screenshot({ path: join(artifacts, `settings-shell-${width}x${height}.png`), fullPage: true });
    }

    await main(page).getByRole("button", { name: "Sign Out" }).click();
    await form.getByRole("button", { name: "Sign In & Register Device" }).waitFor();
    expectEqual(await form.getByLabel("Password").inputValue(), "", "password after signing out");
    expectEqual(await form.getByLabel("Username").inputValue(), "ASHA3210", "username after signing out");
    await page.close();
  });
}
