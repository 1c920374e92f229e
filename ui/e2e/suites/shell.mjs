// The shell, navigation, the dashboard and the root, in Web Preview and with a stand-in shell bridge.
import { join } from "node:path";
import { expect, expectEqual, navButton, openPreview } from "../harness.mjs";
import { projectVersion } from "../../projectVersion.mjs";

const VERSION = projectVersion();

const ROUTES = [
  ["dashboard", "Dashboard"],
  ["lessons", "Typing Lessons"],
  ["practice", "Practice Mode"],
  ["typing-test", "Typing Test"],
  ["exam-practice", "Exam Practice"],
  ["progress", "Progress Tracking"],
  ["history", "Test History"],
  ["reports", "Reports & Certificates"],
  ["profile", "Student Profile"],
  ["settings", "Settings"],
];

// One text that each route's screen shows on opening in Web Preview. A screen that is not built yet shows
// its placeholder, headed by the route's label, instead.
const LANDMARKS = {
  dashboard: "Start Learning & Practicing",
  lessons: "Curriculum Lessons",
  practice: "Recent Practice Sessions",
  "typing-test": "Configure Typing Test",
  "exam-practice": "Competitive Exam Practice Simulator",
  progress: "Recent Speed & Accuracy Trend",
  history: "Typing Test History",
  reports: "Student Performance Report",
  profile: "Stored locally in SQLite (works offline)",
  settings: "Cloud Account & Device Registration",
};

/** Waits until the route's screen is shown: its landmark text. */
async function waitForScreen(page, id) {
  await page.locator("main").getByText(LANDMARKS[id], { exact: true }).first().waitFor();
}

// A stand-in for the desktop shell's bridge, installed before the page's scripts run. It answers the
// start-up commands with fixed records and remembers every call.
function installFakeShell({ updateNotes, version }) {
  const profiles = [
    {
      id: "p-1", userId: null, displayName: "Asha Verma", email: "", mobileNo: "", country: "", state: "",
      district: "", city: "", pinCode: "", avatarKey: "default", preferredLanguage: "en", targetWpm: 35,
      isActive: true, createdAt: "", updatedAt: "",
    },
    {
      id: "p-2", userId: null, displayName: "Ravi Kumar", email: "", mobileNo: "", country: "", state: "",
      district: "", city: "", pinCode: "", avatarKey: "default", preferredLanguage: "hi", targetWpm: 30,
      isActive: false, createdAt: "", updatedAt: "",
    },
  ];
  const summary = {
    avgNetWpm: 41.6, bestNetWpm: 52.2, avgAccuracy: 96.25, totalPracticeSeconds: 1500, lessonsCompleted: 3,
    totalLessons: 64, testsPassed: 2, totalTests: 4,
    recentTrend: Array.from({ length: 6 }, (_, i) => ({
      label: `#${i + 1}`, netWpm: 30 + i, accuracy: 90 + i / 2, recordedAt: "", source: i % 2 ? "test" : "practice",
    })),
  };
  const calls = [];
  window.__shellCalls = calls;
  const replies = {
    app_health_check: () => ({
      appName: "Velmoran Typing Tutor", version, platform: "linux", arch: "x86_64",
      offlineReady: true, dataDir: "/tmp/x", status: "ok",
    }),
    list_student_profiles: () => profiles,
    cloud_auth_status: () => ({
      isAuthenticated: false, username: null, email: null, firstName: null, studentCode: null,
      deviceId: "d", apiBaseUrl: "https://cloud.test",
    }),
    get_student_progress_summary: () => summary,
    set_active_student_profile: (args) => {
      for (const p of profiles) p.isActive = p.id === args.profileId;
      return profiles.find((p) => p.id === args.profileId);
    },
    check_app_updates: () => ({
      updateAvailable: true, currentVersion: version, latestVersion: "0.2.0", releaseNotes: updateNotes,
      downloadUrl: "https://cloud.test/dl/0.2.0", message: "Update available: v0.2.0",
    }),
  };
  window.__VELMORAN_IPC__ = {
    invoke(cmd, args = {}) {
      calls.push({ cmd, args });
      const reply = replies[cmd];
      return reply ? Promise.resolve(JSON.parse(JSON.stringify(reply(args)))) : Promise.reject(`Command ${cmd} not found`);
    },
  };
}

export default async function shellSuite({ context, baseUrl, check, artifacts }) {
  await check("the shell: sidebar, header and footer in Web Preview", async () => {
    const { page, problems } = await openPreview(context, baseUrl);
    expectEqual(await page.title(), "Velmoran Typing Tutor", "title");
    expectEqual(await page.evaluate(() => "__VELMORAN_IPC__" in window), false, "IPC object present");

    const nav = page.getByRole("navigation", { name: "Main navigation" });
    expectEqual(
      await nav.locator("p").allTextContents(),
      ["Learn & Practice", "Progress & Reports", "Account & System"],
      "group headings",
    );
    expectEqual(
      await nav.getByRole("button").allTextContents(),
      ROUTES.map(([, label]) => label),
      "route buttons",
    );
    const logo = page.getByRole("img", { name: "Velmoran Typing Tutor" });
    expect(await logo.evaluate((img) => img.complete && img.naturalWidth === 1024), "the sidebar logo did not load");

    const aside = page.locator("aside");
    for (const text of ["Guest Student", "Local Profile", "Cloud Not Linked", `v${VERSION}`]) {
      expect(await aside.getByText(text, { exact: true }).isVisible(), `sidebar lacks "${text}"`);
    }
    expect(await aside.getByRole("button", { name: "Cloud Sync Login" }).isVisible(), "sidebar login button");

    const header = page.locator("header");
    expect(await header.getByText("Web Preview", { exact: true }).isVisible(), 'header lacks "Web Preview"');
    expect(await header.getByText("English (QWERTY)", { exact: true }).isVisible(), "header lacks the layout");
    expect(await header.getByRole("button", { name: "Quick Practice" }).isVisible(), "header lacks Quick Practice");
    expectEqual(
      await header.getByRole("combobox", { name: "Switch Student Profile" }).evaluate((s) => s.value),
      "preview-guest",
      "profile switcher value",
    );

    const time = header.getByTestId("clock-time");
    const first = await time.textContent();
    expect(/\d{2}.\d{2}.\d{2}/.test(first ?? ""), `clock shows "${first}"`);
    await page.waitForFunction(
      (before) => document.querySelector('[data-testid="clock-time"]')?.textContent !== before,
      first,
      { timeout: 3000 },
    );

    const footer = page.locator("footer");
    expect(await footer.getByRole("button", { name: "Velmoran Typing Tutor" }).isVisible(), "footer product name");
    expect(await footer.getByText("Powered by").isVisible(), "footer credit");
    expect(await footer.getByRole("img", { name: "Indian Flag" }).isVisible(), "footer flag");

    const selectable = await page.evaluate(() => getComputedStyle(document.body).userSelect);
    expectEqual(selectable, "none", "body text selection");
    expectEqual(problems, [], "problems");
    await page.close();
  });

  await check("navigation through all ten routes", async () => {
    const { page, problems } = await openPreview(context, baseUrl);
    for (const [id, label] of ROUTES) {
      await navButton(page, label).click();
      expectEqual(await navButton(page, label).getAttribute("aria-current"), "page", `${id} highlighted`);
      const current = await page
        .getByRole("navigation", { name: "Main navigation" })
        .locator('[aria-current="page"]')
        .count();
      expectEqual(current, 1, `highlighted buttons on ${id}`);
      await waitForScreen(page, id);
      const quick = await page.locator("header").getByRole("button", { name: "Quick Practice" }).count();
      expectEqual(quick, id === "practice" ? 0 : 1, `Quick Practice on ${id}`);
    }
    expectEqual(problems, [], "problems");
    await page.close();
  });

  await check("shell and dashboard buttons lead to their screens", async () => {
    const { page } = await openPreview(context, baseUrl);
    const steps = [
      [() => page.locator("header").getByRole("button", { name: "Quick Practice" }).click(), "practice"],
      [() => navButton(page, "Dashboard").click(), "dashboard"],
      [() => page.locator("aside").getByRole("button", { name: "Cloud Sync Login" }).click(), "settings"],
      [() => navButton(page, "Dashboard").click(), "dashboard"],
      [() => page.getByRole("button", { name: "Browse Lessons" }).click(), "lessons"],
      [() => navButton(page, "Dashboard").click(), "dashboard"],
      [() => page.getByRole("button", { name: "Start Typing Test" }).click(), "typing-test"],
      [() => navButton(page, "Dashboard").click(), "dashboard"],
      [() => page.locator("main").getByRole("button", { name: "Cloud Sync Login" }).click(), "settings"],
      [() => navButton(page, "Dashboard").click(), "dashboard"],
      [() => page.getByRole("button", { name: /All-India Govt Exam Mode/ }).click(), "exam-practice"],
    ];
    for (const [act, id] of steps) {
      await act();
      await waitForScreen(page, id);
    }
    await page.close();
  });

  await check("the dashboard in Web Preview shows the empty summary", async () => {
    const { page, problems } = await openPreview(context, baseUrl);
    const main = page.locator("main");
    for (const text of [
      "0 WPM",
      "Complete a test to record WPM",
      "--%",
      "0 min",
      "0 / 10",
      "0 typing test(s) passed",
      "No sessions recorded yet",
      "0 / 20 min",
      `Running Velmoran Typing Tutor v${VERSION}. Check for the latest features & fixes.`,
    ]) {
      expect(await main.getByText(text, { exact: true }).isVisible(), `dashboard lacks "${text}"`);
    }
    const heading = await main.getByRole("heading", { level: 1 }).textContent();
    expect(/^Good (Morning|Afternoon|Evening), Guest Student$/.test(heading ?? ""), `greeting "${heading}"`);
    expectEqual(await main.getByRole("button", { name: "Check Updates" }).count(), 0, "Check Updates buttons");
    expectEqual(await main.getByTestId("streak").count(), 0, "streak parts");
    const fill = await main
      .getByRole("progressbar", { name: "Daily Practice Goal" })
      .locator("div")
      .evaluate((bar) => bar.getBoundingClientRect().width);
    expectEqual(fill, 0, "goal bar fill width");
    expectEqual(problems, [], "problems");

    await page.screenshot({ path: join(artifacts, "dashboard-1200x800.png") });
    await page.setViewportSize({ width: 960, height: 640 });
    await page.getByText("Start Learning & Practicing").waitFor();
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    expect(overflow <= 0, `the page is ${overflow}px wider than a 960px window`);
    await page.screenshot({ path: join(artifacts, "dashboard-960x640.png") });
    await page.close();
  });

  await check("the dashboard shows a live streak from local storage", async () => {
    const { page } = await openPreview(context, baseUrl);
    await page.evaluate(() => {
      const today = new Date().toISOString().slice(0, 10);
      localStorage.setItem("velmoran_streak_v1", JSON.stringify({ lastDate: today, streakDays: 3 }));
    });
    await page.reload();
    expectEqual(await page.getByTestId("streak").textContent(), "3d Streak", "streak text");
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });

  await check("any path serves the page, and printing hides the frame", async () => {
    const { page } = await openPreview(context, baseUrl, "/lessons");
    await page.getByText("Start Learning & Practicing").waitFor();
    await page.emulateMedia({ media: "print" });
    expectEqual(await page.locator("aside").isVisible(), false, "sidebar visible in print");
    expectEqual(await page.locator("header").isVisible(), false, "header visible in print");
    await page.close();
  });

  await check("stylesheet rules: compact typing sizes below 850px high, Hindi font, selectable inputs", async () => {
    const { page } = await openPreview(context, baseUrl);
    const probe = () =>
      page.evaluate(() => {
        let host = document.getElementById("style-probe");
        if (!host) {
          host = document.createElement("div");
          host.id = "style-probe";
          host.innerHTML =
            '<div class="typing-workspace"><div class="typing-prompt-box font-hindi">क</div>' +
            '<div class="typing-keyboard-key h-12">a</div></div><input id="probe-input">';
          document.body.append(host);
        }
        const box = host.querySelector(".typing-prompt-box");
        const key = host.querySelector(".typing-keyboard-key");
        return {
          box: getComputedStyle(box).height,
          key: getComputedStyle(key).height,
          font: getComputedStyle(box).fontFamily,
          input: getComputedStyle(host.querySelector("input")).userSelect,
        };
      });
    const compact = await probe();
    expectEqual(
      [compact.box, Math.round(parseFloat(compact.key) * 10) / 10],
      ["102px", 34.4],
      "compact sizes at 800px high (2.15rem keys)",
    );
    expect(compact.font.startsWith("Mangal"), `font-hindi family ${compact.font}`);
    expectEqual(compact.input, "text", "input text selection");
    await page.setViewportSize({ width: 1200, height: 900 });
    const tall = await probe();
    expectEqual(tall.key, "48px", "key height at 900px high");
    await page.close();
  });

  await check("inside the shell: core data, profile switch and the update banner", async () => {
    const page = await context.newPage();
    // A long link in the notes is one word the banner must still wrap; a long changelog must not push the
    // banner's buttons, or the screen under it, out of sight.
    const changes = Array.from({ length: 80 }, (_, i) => `- Change ${i + 1}`).join("\n");
    const notes = `<img src=x onerror="window.__injected=1">Faster lessons ${"https://cloud.test/notes/".repeat(8)}\n${changes}`;
    await page.addInitScript(installFakeShell, { updateNotes: notes, version: VERSION });
    await page.goto(baseUrl);
    const header = page.locator("header");
    await header.getByText("Desktop", { exact: true }).waitFor();
    await page.locator("main").getByRole("heading", { level: 1, name: /Asha Verma$/ }).waitFor();
    await page.getByText("Best speed: 52 WPM").waitFor();
    for (const text of ["42 WPM", "96.3%", "25 min", "3 / 64", "2 typing test(s) passed", "25 / 20 min"]) {
      expect(await page.locator("main").getByText(text, { exact: true }).isVisible(), `dashboard lacks "${text}"`);
    }
    const rows = await page.getByRole("list", { name: "Recent Activity" }).locator("li").allInnerTexts();
    expectEqual(rows.length, 4, "recent activity rows");
    expect(rows[0].startsWith("Test") && rows[0].includes("35 WPM (92.5%)"), `newest row "${rows[0]}"`);

    const banner = page.getByRole("status").filter({ hasText: "New Software Update Available: v0.2.0" });
    await banner.waitFor();
    expect(await banner.getByText(notes, { exact: true }).isVisible(), "release notes not shown as text");
    expectEqual(await page.evaluate(() => window.__injected ?? null), null, "release notes ran as HTML");
    const overflow = await page.evaluate(() => {
      const main = document.querySelector("main");
      return main.scrollWidth - main.clientWidth;
    });
    expectEqual(overflow, 0, "the banner's notes widen the page");
    expect(await banner.getByRole("button", { name: "Download Update" }).isVisible(), "download button");
    const bannerBox = await banner.boundingBox();
    expect(bannerBox.height < 200, `the banner is ${bannerBox.height} px high with a long changelog`);
    const notesScroll = banner.getByText("- Change 80", { exact: false });
    await notesScroll.focus();
    await page.keyboard.press("End");
    // Keyboard scrolling glides: wait for it rather than read the first frame.
    const scrolled = await page
      .waitForFunction((el) => el.scrollTop > 0, await notesScroll.elementHandle(), { timeout: 3000 })
      .then(() => true, () => false);
    expect(scrolled, "the changelog cannot be scrolled from the keyboard");
    await banner.getByRole("button", { name: "Later" }).click();
    expectEqual(await banner.count(), 0, "banner after Later");

    expect(await page.getByRole("button", { name: "Check Updates" }).isVisible(), "Check Updates button");
    await page.getByRole("button", { name: "Check Updates" }).click();
    await page.getByText("Update Available: v0.2.0 — ready to download!").waitFor();
    expect(await page.getByRole("button", { name: "Download v0.2.0" }).isVisible(), "dashboard download button");

    await header.getByRole("combobox", { name: "Switch Student Profile" }).selectOption("p-2");
    await page.locator("main").getByRole("heading", { level: 1, name: /Ravi Kumar$/ }).waitFor();
    const calls = await page.evaluate(() => window.__shellCalls.map((c) => c.cmd));
    for (const cmd of ["app_health_check", "list_student_profiles", "cloud_auth_status", "get_student_progress_summary"]) {
      expect(calls.includes(cmd), `start-up did not call ${cmd}`);
    }
    expect(!calls.includes("trigger_sync_now"), "synced without a signed-in account");
    const updateCalls = await page.evaluate(() =>
      window.__shellCalls.filter((c) => c.cmd === "check_app_updates").map((c) => c.args.apiBaseUrl),
    );
    expect(updateCalls.length >= 1 && updateCalls.every((u) => u === "https://cloud.test"), `update checks ${updateCalls}`);
    await page.close();
  });
}

