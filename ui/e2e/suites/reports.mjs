// The progress and reports screens in Chromium: Web Preview on local storage only, and the reports screen
// with a stand-in shell bridge that lists stored results (certificates, QR code, print layout).
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect, expectEqual, navButton, openPreview } from "../harness.mjs";

const VERIFY_LINK = "https://verify.velmoran.example/verify/?code=";

// A stand-in for the desktop shell's bridge: one student with two stored results, one of them passed.
function installFakeShell({ studentName = "Asha Verma", offerUpdate = false } = {}) {
  const result = (id, passed, code, netWpm, accuracy) => ({
    id, studentId: "p-1", passageId: null, layoutId: "layout-en-qwerty", startedAt: "2026-03-02T09:00:00Z",
    completedAt: "2026-03-02T09:05:00.123+00:00", durationSec: 300, grossWpm: netWpm + 2, netWpm,
    cpm: netWpm * 5, accuracy, charsCorrect: 900, charsIncorrect: 9, backspaceCount: 2, passed,
    certificateCode: code, syncStatus: "pending",
  });
  const replies = {
    app_health_check: () => ({
      appName: "Velmoran Typing Tutor", version: "0.1.66", platform: "linux", arch: "x86_64",
      offlineReady: true, dataDir: "/tmp/x", status: "ok",
    }),
    list_student_profiles: () => [{
      id: "p-1", userId: null, displayName: studentName, email: "", mobileNo: "", country: "", state: "",
      district: "", city: "", pinCode: "", avatarKey: "default", preferredLanguage: "en", targetWpm: 35,
      isActive: true, createdAt: "", updatedAt: "",
    }],
    cloud_auth_status: () => ({
      isAuthenticated: false, username: null, email: null, firstName: null, studentCode: null,
      deviceId: "d", apiBaseUrl: "https://cloud.test",
    }),
    check_app_updates: () => ({
      updateAvailable: offerUpdate, currentVersion: "0.1.66", latestVersion: offerUpdate ? "0.2.0" : null,
      releaseNotes: offerUpdate ? "Faster lessons." : null, downloadUrl: null, message: "",
    }),
    get_student_progress_summary: () => ({
      avgNetWpm: 40.5, bestNetWpm: 42.5, avgAccuracy: 96.25, totalPracticeSeconds: 600, lessonsCompleted: 3,
      totalLessons: 64, testsPassed: 1, totalTests: 2,
      recentTrend: [10, 20, 30, 36, 40].map((netWpm, i) => ({
        label: `#${i + 1}`, netWpm, accuracy: 96, recordedAt: "2026-03-02T09:00:00Z", source: "test",
      })),
    }),
    list_typing_test_results: () => [
      result("a1b2c3d4-0000-4000-8000-000000000001", true, "VLR-2026-A1B2C3D4", 42.5, 97.25),
      result("f0f0f0f0-0000-4000-8000-000000000002", false, null, 20, 85),
    ],
  };
  window.__VELMORAN_IPC__ = {
    invoke(cmd, args = {}) {
      const reply = replies[cmd];
      return reply ? Promise.resolve(reply(args)) : Promise.reject(`Command ${cmd} not found`);
    },
  };
}

async function noHorizontalOverflow(page, what) {
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  expect(overflow <= 0, `${what} is ${overflow}px wider than the window`);
}

export default async function reportsSuite({ context, baseUrl, check, artifacts }) {
  await check("progress in Web Preview: heat map, coach button, streak and a reset that clears both stores", async () => {
    const { page, problems } = await openPreview(context, baseUrl);
    await page.evaluate(() => {
      localStorage.setItem(
        "velmoran_key_stats_v1",
        JSON.stringify({ q: { hits: 10, errors: 4 }, "\u0915": { hits: 8, errors: 1 }, a: { hits: 20, errors: 0 } }),
      );
      const today = new Date().toISOString().slice(0, 10);
      localStorage.setItem("velmoran_streak_v1", JSON.stringify({ lastDate: today, streakDays: 3 }));
    });
    await navButton(page, "Progress Tracking").click();
    const main = page.locator("main");
    await main.getByText("Recent Speed & Accuracy Trend", { exact: true }).waitFor();
    for (const text of ["0 WPM", "0.0%", "0 min", "0/10", "0 of 0 tests passed", "3d Streak"]) {
      expect(await main.getByText(text, { exact: true }).first().isVisible(), `progress lacks "${text}"`);
    }
    const keys = page.getByRole("list", { name: "Key accuracy" }).getByRole("listitem");
    expectEqual(await keys.allInnerTexts(), ["Q\n60%", "\u0915\n88%", "A\n100%"], "heat map tiles");
    const earned = await page.locator('[aria-label="Achievements"] li[data-earned="true"]').allInnerTexts();
    expect(earned.length === 1 && earned[0].startsWith("Consistent Learner"), `earned badges ${earned}`);
    await page.screenshot({ path: join(artifacts, "progress-preview-1200x800.png") });
    await page.setViewportSize({ width: 960, height: 640 });
    await noHorizontalOverflow(page, "the progress screen");
    await page.screenshot({ path: join(artifacts, "progress-preview-960x640.png"), fullPage: true });
    await page.setViewportSize({ width: 1200, height: 800 });

    await main.getByRole("button", { name: "Reset Student Progress" }).click();
    await main.getByRole("button", { name: "Confirm Reset All Progress" }).click();
    await main.getByRole("button", { name: "Reset Student Progress" }).waitFor();
    await main.getByText("Type a few drills or tests to unlock", { exact: false }).waitFor();
    expectEqual(
      await page.evaluate(() => [localStorage.getItem("velmoran_key_stats_v1"), localStorage.getItem("velmoran_streak_v1")]),
      [null, null],
      "stores after the reset",
    );
    expect(await main.getByText("0d Streak", { exact: true }).isVisible(), "the streak is not cleared on screen");

    // The coach opens on the practice screen, on a Hindi layout when a Hindi key is weak.
    await page.evaluate(() =>
      localStorage.setItem("velmoran_key_stats_v1", JSON.stringify({ "\u0915": { hits: 8, errors: 3 } })),
    );
    await navButton(page, "Dashboard").click();
    await navButton(page, "Progress Tracking").click();
    await main.getByRole("button", { name: "Fix Weak Keys" }).click();
    expectEqual(await navButton(page, "Practice Mode").getAttribute("aria-current"), "page", "practice opened");
    expect(
      await page.locator("header").getByText("Hindi (Remington Gail)", { exact: true }).isVisible(),
      "the layout did not switch to Hindi",
    );
    expectEqual(problems, [], "problems");
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });

  await check("reports in Web Preview: the empty summary and no certificates", async () => {
    const { page, problems } = await openPreview(context, baseUrl);
    await navButton(page, "Reports & Certificates").click();
    const main = page.locator("main");
    await main.getByText("Student Performance Report", { exact: true }).waitFor();
    expect(await main.getByText("Summary for Guest Student").isVisible(), "report subtitle");
    expectEqual(await main.locator("dl dd").allInnerTexts(), ["0 WPM", "0 WPM", "0.0%", "0 / 10"], "report figures");
    expect(await main.getByText(/^No certificates earned yet\./).isVisible(), "empty certificates text");
    expectEqual(problems, [], "problems");
    await page.close();
  });

  await check("reports inside the shell: certificate, QR code and the printed page", async () => {
    const page = await context.newPage();
    // An update on offer: its banner belongs to the screen, not to the printed report.
    await page.addInitScript(installFakeShell, { offerUpdate: true });
    await page.goto(baseUrl);
    await page.locator("header").getByText("Desktop", { exact: true }).waitFor();
    await navButton(page, "Reports & Certificates").click();
    const certificate = page.getByTestId("certificate");
    await certificate.waitFor();
    const banner = page.getByRole("status").filter({ hasText: "New Software Update Available" });
    await banner.waitFor();
    expectEqual(
      await page.getByRole("group", { name: "Certificates" }).getByRole("button").allInnerTexts(),
      ["VLR-2026-A1B2C3D4 (43 WPM)"],
      "certificate selector",
    );
    const text = await certificate.innerText();
    expect(text.includes("Asha Verma") && text.includes("43 WPM and 97.3% accuracy."), `certificate text ${text}`);
    const qr = certificate.getByRole("img", { name: "Verify Certificate QR" });
    await qr.waitFor();
    const src = await qr.getAttribute("src");
    const png = join(artifacts, "reports-preview-qr.png");
    writeFileSync(png, Buffer.from(src.split(",")[1], "base64"));
    expectEqual(execFileSync("zbarimg", ["--raw", "-q", png], { stdio: ["ignore", "pipe", "ignore"] }).toString().trim(), `${VERIFY_LINK}VLR-2026-A1B2C3D4`, "QR");
    await page.screenshot({ path: join(artifacts, "reports-preview-1200x800.png") });
    await page.setViewportSize({ width: 960, height: 640 });
    await noHorizontalOverflow(page, "the reports screen");
    await page.screenshot({ path: join(artifacts, "reports-preview-960x640.png"), fullPage: true });
    await page.setViewportSize({ width: 1200, height: 800 });

    await page.emulateMedia({ media: "print" });
    for (const hidden of [
      page.locator("aside"),
      page.getByRole("button", { name: "Print / Save PDF" }),
      page.getByRole("button", { name: "Print / Save Certificate PDF" }),
      page.getByRole("group", { name: "Certificates" }),
      banner,
    ]) {
      expectEqual(await hidden.isVisible(), false, "an element shown in print");
    }
    expect(await certificate.isVisible(), "the certificate is not printed");
    // Colours print as shown: the frame keeps its dark green.
    expectEqual(
      await certificate.evaluate((el) => [getComputedStyle(el).borderTopColor, getComputedStyle(document.documentElement).printColorAdjust]),
      ["rgb(23, 73, 52)", "exact"],
      "print colours",
    );
    const pdf = await page.pdf({ preferCSSPageSize: true });
    writeFileSync(join(artifacts, "reports-preview.pdf"), pdf);
    const pages = /Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [join(artifacts, "reports-preview.pdf")]).toString());
    expectEqual(pages?.[1], "1", "printed pages");
    await page.close();
  });

  await check("inside the shell: trend bars in proportion, a long unbroken name inside the certificate", async () => {
    const page = await context.newPage();
    await page.addInitScript(installFakeShell, {
      studentName: "Venkatanarasimharajuvaripetasubrahmanyamchandrasekharaniyer",
    });
    await page.goto(baseUrl);
    await page.locator("header").getByText("Desktop", { exact: true }).waitFor();
    await navButton(page, "Progress Tracking").click();
    const bars = page.getByTestId("trend-bar");
    await bars.first().waitFor();
    // Each bar's figure sits above it: the bars alone are 25, 50, 75, 90 and 100% of one height.
    const heights = await bars.evaluateAll((els) => els.map((el) => el.getBoundingClientRect().height));
    const tallest = heights[4];
    expectEqual(heights.map((h) => Math.round((h / tallest) * 100)), [25, 50, 75, 90, 100], "bar heights");
    for (const [width, height] of [[1200, 800], [960, 640]]) {
      await page.setViewportSize({ width, height });
      await navButton(page, "Reports & Certificates").click();
      const certificate = page.getByTestId("certificate");
      await certificate.waitFor();
      expectEqual(
        await certificate.evaluate((el) => el.scrollWidth <= el.clientWidth),
        true,
        `the name runs out of the certificate at ${width}x${height}`,
      );
      await noHorizontalOverflow(page, "the reports screen with a long name");
      await navButton(page, "Progress Tracking").click();
    }
    await page.close();
  });
}
