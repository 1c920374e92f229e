// The practice screen in Web Preview: a drill run typed to the end, the weak-key coach and the games,
// at the default window size and a small one.
import { join } from "node:path";
import { expect, expectEqual, openPreview } from "../harness.mjs";

const box = (page) => page.getByRole("textbox", { name: "Typing practice input area" });
const main = (page) => page.locator("main");
const choice = (page, name) => main(page).getByRole("button", { name, exact: true });

export const HOME_ROW_DRILL = "ask dad a fall; a lad had a salad; all falls add a glass; a glad lass asks";

/** The number of units typed, from the status strip. */
async function typedChars(page) {
  const text = await page.getByTestId("status-strip").innerText();
  return Number(/Characters: (\d+)/.exec(text)?.[1]);
}

/**
 * The key the on-screen keyboard marks as next, with Shift when a Shift key is marked. The keyboard follows
 * a key one frame after the text, so the marks are read a few frames after the last key.
 */
export async function hintedKey(page) {
  return page.evaluate(async () => {
    for (let i = 0; i < 3; i++) await new Promise((resolve) => requestAnimationFrame(resolve));
    const expected = document.querySelector('[data-style="expected"]');
    const shift = document.querySelector('[data-style="shift"]');
    return expected ? `${shift ? "Shift+" : ""}${expected.getAttribute("data-code")}` : null;
  });
}

/**
 * Opens the practice screen from the header on the first drill of a layout with a time limit, on a fresh
 * run with the typing box focused; gives the page and its target text.
 */
export async function openPracticeRun(context, baseUrl, { layout = "English (QWERTY)", time = "3 min", viewport } = {}) {
  const opened = await openPreview(context, baseUrl);
  const { page } = opened;
  if (viewport) await page.setViewportSize(viewport);
  await page.locator("header").getByRole("button", { name: "Quick Practice" }).click();
  await main(page).getByText("Recent Practice Sessions", { exact: true }).waitFor();
  await choice(page, "Drills").click();
  await choice(page, layout).click();
  await choice(page, time).click();
  await page.locator("header").getByText(layout).waitFor();
  await box(page).click();
  const target = (await box(page).innerText()).normalize("NFC");
  return { ...opened, target };
}

/**
 * Moves the page's clock forward (Date.now, which the typing view times its runs by), so that a run's time
 * limit passes without waiting for it.
 */
export async function advancePageClock(page, ms) {
  await page.evaluate((step) => {
    if (window.__clockSkew === undefined) {
      const realNow = Date.now.bind(Date);
      window.__clockSkew = 0;
      Date.now = () => realNow() + window.__clockSkew;
    }
    window.__clockSkew += step;
  }, ms);
}

/** The repeated drill text of a looped target: the shortest start that the target repeats. */
export function loopedCopy(target) {
  for (let end = target.indexOf(" "); end > 0; end = target.indexOf(" ", end + 1)) {
    const copy = target.slice(0, end);
    const copies = (target.length + 1) / (copy.length + 1);
    if (Number.isInteger(copies) && Array(copies).fill(copy).join(" ") === target) return copy;
  }
  return target;
}

/** Types the first copy of a looped target and the space after it by the on-screen hints; gives the keys. */
export async function typeFirstCopyByHints(page, target) {
  const copyUnits = Array.from(loopedCopy(target)).length;
  const start = await typedChars(page);
  const keys = [];
  while ((await typedChars(page)) < start + copyUnits + 1) {
    const key = await hintedKey(page);
    expect(key !== null, `no hint after ${keys.join(" ")}`);
    expect(keys.length < 4 * copyUnits, `too many keys for one copy: ${keys.join(" ")}`);
    keys.push(key);
    await page.keyboard.press(key);
  }
  return { keys, units: copyUnits + 1 };
}

/** Ends a timed run by its time limit and waits for the completion card. */
export async function endRunByTime(page, seconds) {
  await advancePageClock(page, (seconds + 1) * 1000);
  await page.getByRole("heading", { name: "Session Complete" }).waitFor();
}

/** Runs a check on a page of its own; the key statistics, streak and scores it wrote are removed after. */
async function onOwnPage(opened, body) {
  try {
    await body(opened);
  } finally {
    await opened.page.evaluate(() => localStorage.clear()).catch(() => undefined);
    await opened.page.close();
  }
}

export default async function practiceSuite({ context, baseUrl, check, artifacts }) {
  await check("practice: a drill run in Web Preview is completed but not stored", async () => {
    await onOwnPage(await openPracticeRun(context, baseUrl, { time: "1 min" }), async ({ page, problems, target }) => {
      // 18 words repeated to 250 words.
      expectEqual(target, Array(14).fill(HOME_ROW_DRILL).join(" "), "target");
      expect(await main(page).getByText("Home Row Rhythm (Beginner)").isVisible(), "drill title");
      await page.keyboard.type(HOME_ROW_DRILL.slice(0, 20));
      await page.screenshot({ path: join(artifacts, "practice-en-running.png") });
      await endRunByTime(page, 60);
      await page.getByText("Session completed (Web Preview: not persisted to SQLite).", { exact: true }).waitFor();
      expect(
        await page.getByText("Complete a drill above to record your first local practice session.").isVisible(),
        "the list stays empty",
      );
      await page.screenshot({ path: join(artifacts, "practice-en-complete.png"), fullPage: true });

      // Next Drill moves on and clears the message; a mode change keeps it.
      await main(page).getByRole("button", { name: "Next Drill" }).click();
      await main(page).getByText("Full Alphabet Flow (Beginner)").waitFor();
      expectEqual(await page.getByText("Session completed (Web Preview").count(), 0, "message after Next Drill");
      expectEqual(problems, [], "problems");
    });
  });

  await check("practice: the weak-key coach drills the weakest keys of the script", async () => {
    await onOwnPage(await openPracticeRun(context, baseUrl), async ({ page, problems }) => {
      await page.evaluate(() =>
        localStorage.setItem("velmoran_key_stats_v1", JSON.stringify({ k: { hits: 10, errors: 6 }, e: { hits: 8, errors: 2 } })),
      );
      await choice(page, "Weak-Key Coach").click();
      await main(page).getByText("AI Weak-Key Coach (Targeted Drill)", { exact: true }).waitFor();
      expectEqual(await main(page).getByRole("group", { name: "Drills" }).count(), 0, "drill buttons in the coach");
      const target = await box(page).innerText();
      expect(target.startsWith("kkk kkk eee eee key keep knowledge"), `coach text ${target.slice(0, 60)}`);
      await page.screenshot({ path: join(artifacts, "practice-coach-en.png") });

      // A Hindi layout writes the Hindi text: no Hindi key has statistics, so the fixed one.
      await choice(page, "Hindi (Inscript)").click();
      await page.locator("header").getByText("Hindi (Inscript)").waitFor();
      const hindi = (await box(page).innerText()).normalize("NFC");
      expect(hindi !== target && /^[\u0900-\u097F]/.test(hindi), `Hindi coach text ${hindi.slice(0, 40)}`);
      await page.screenshot({ path: join(artifacts, "practice-coach-hi.png") });

      await choice(page, "Speed Game").click();
      expectEqual(await box(page).count(), 0, "typing box in the games");
      expect(await main(page).getByRole("button", { name: /^Start \d+s Game$/ }).isVisible(), "the games are shown");
      expectEqual(problems, [], "problems");
    });
  });

  await check("practice: the controls fit a small window in Hindi", async () => {
    const opened = await openPracticeRun(context, baseUrl, { layout: "Hindi (Remington Gail)" });
    await onOwnPage(opened, async ({ page, problems }) => {
      await page.setViewportSize({ width: 960, height: 640 });
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
      expectEqual(overflow, 0, "horizontal overflow");
      const buttons = main(page).getByRole("group", { name: "Drills" }).getByRole("button");
      expectEqual(await buttons.count(), 5, "Hindi drills");
      for (const button of await buttons.all()) {
        const fits = await button.evaluate((el) => el.scrollWidth <= el.clientWidth + 1);
        expect(fits, `drill button clipped: ${await button.innerText()}`);
      }
      await page.screenshot({ path: join(artifacts, "practice-hi-960.png") });
      await page.setViewportSize({ width: 1200, height: 800 });
      expectEqual(problems, [], "problems");
    });
  });
}
