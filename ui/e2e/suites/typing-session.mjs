// The typing session view in Chromium: the first copy of a one-minute practice drill typed with real key
// presses on English QWERTY and on Remington GAIL, the run then ended by its time limit, checked on screen.
import { join } from "node:path";
import { expect, expectEqual } from "../harness.mjs";
import { HOME_ROW_DRILL, endRunByTime, hintedKey, openPracticeRun, typeFirstCopyByHints } from "./practice.mjs";

const box = (page) => page.getByRole("textbox", { name: "Typing practice input area" });

async function strip(page) {
  const text = await page.getByTestId("status-strip").innerText();
  const figure = (label) => Number(new RegExp(`${label}: (\\d+)`).exec(text)?.[1]);
  return { chars: figure("Characters"), errors: figure("Errors"), backspaces: figure("Backspaces"), text };
}

/** Reads the completion line into its figures. */
async function completion(page) {
  const line = await page.getByTestId("completion-line").innerText();
  const m = /Net Speed: ([\d.]+) WPM \(([\d.]+) CPM\) • Accuracy: ([\d.]+)% \(Keystroke: ([\d.]+)%\) • Corrected Errors: (\d+)/.exec(
    line,
  );
  expect(m, `completion line: ${line}`);
  return { netWpm: Number(m[1]), netCpm: Number(m[2]), accuracy: Number(m[3]), keystroke: Number(m[4]), corrected: Number(m[5]) };
}

export default async function typingSessionSuite({ context, baseUrl, check, artifacts }) {
  await check("typing session: an English run typed on the keyboard", async () => {
    const { page, problems, target } = await openPracticeRun(context, baseUrl, { time: "1 min" });
    expectEqual(target, Array(14).fill(HOME_ROW_DRILL).join(" "), "target");
    expectEqual(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Typing practice input area", "focus");
    expectEqual(await hintedKey(page), "KeyA", "first hinted key");
    // The window is 800 pixels high: the stylesheet's compact rules win over the box's own height.
    expectEqual(await box(page).evaluate((el) => el.getBoundingClientRect().height), 102, "compact box height");

    await page.keyboard.type("ask daj");
    expectEqual(await hintedKey(page), "Space", "hint after a wrong key");
    expect((await box(page).locator(".bg-red-100").count()) === 1, "the wrong letter is marked");
    let figures = await strip(page);
    expectEqual([figures.chars, figures.errors, figures.backspaces], [7, 1, 0], "strip after the wrong key");
    expect(figures.text.includes("Words: 2 / 252"), `words: ${figures.text}`);
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Shift+KeyA");
    expect(await page.getByText("In Progress").isVisible(), "run in progress");
    await page.keyboard.press("Backspace");
    // The first copy of the drill and the space after it; the time limit ends the run.
    await page.keyboard.type(`${HOME_ROW_DRILL.slice(6)} `);
    await page.screenshot({ path: join(artifacts, "typing-session-en-running.png") });
    const typed = HOME_ROW_DRILL.length + 1;
    await endRunByTime(page, 60);

    figures = await strip(page);
    expectEqual([figures.chars, figures.errors, figures.backspaces], [typed, 0, 2], "strip at the end");
    const result = await completion(page);
    // Every unit typed right once, and two wrong keys taken back.
    const keystroke = Math.round((typed / (typed + 2)) * 10000) / 100;
    expectEqual([result.accuracy, result.keystroke, result.corrected], [100, keystroke, 2], "accuracy and corrections");
    expect(result.netWpm > 0 && Math.abs(result.netCpm - result.netWpm * 5) < 0.05, `speeds ${JSON.stringify(result)}`);
    const errorsCard = await page.locator('[data-metric="Errors"]').innerText();
    expect(/0\s*\(2 bs\)/.test(errorsCard), `errors card: ${errorsCard}`);
    const netCard = await page.locator('[data-metric="Net Speed"]').innerText();
    expect(netCard.includes(`${Math.round(result.netWpm)} WPM`), `net card ${netCard} for ${result.netWpm}`);
    expectEqual(await box(page).locator(".bg-red-100").count(), 0, "no wrong segment left");
    expectEqual(await page.getByLabel("On-screen keyboard visualization").count(), 0, "keyboard hidden at the end");

    // Keys after the end change nothing.
    await box(page).click();
    await page.keyboard.type("xyz");
    expectEqual((await strip(page)).chars, typed, "characters after the end");
    await page.screenshot({ path: join(artifacts, "typing-session-en-complete.png") });
    expectEqual(problems, [], "problems");
    await page.close();
  });

  await check("typing session: a Remington GAIL run typed by the on-screen hints", async () => {
    const { page, problems, target } = await openPracticeRun(context, baseUrl, {
      layout: "Hindi (Remington Gail)",
      time: "1 min",
    });
    const units = Array.from(target).length;
    expectEqual((await strip(page)).chars, 0, "nothing typed");
    expect((await strip(page)).text.includes(`/ ${units}`), "target length in code points");

    // One wrong key first, taken back with Backspace.
    await page.keyboard.press("KeyQ");
    expectEqual((await strip(page)).errors, 1, "the wrong key counts");
    await page.screenshot({ path: join(artifacts, "typing-session-remington-running.png") });
    await page.keyboard.press("Backspace");

    const { keys, units: typed } = await typeFirstCopyByHints(page, target);
    await endRunByTime(page, 60);
    const figures = await strip(page);
    expectEqual([figures.chars, figures.errors, figures.backspaces], [typed, 0, 1], "strip at the end");
    const result = await completion(page);
    expectEqual([result.accuracy, result.corrected], [100, 1], "accuracy and corrections");
    expect(result.keystroke < 100 && result.keystroke > 90, `keystroke accuracy ${result.keystroke}`);
    expectEqual((await box(page).innerText()).normalize("NFC"), target, "the text shown");
    expectEqual(await box(page).locator(".bg-red-100").count(), 0, "no wrong segment");
    expect(keys.length > typed / 2, `keys for one copy: ${keys.length}`);
    await page.screenshot({ path: join(artifacts, "typing-session-remington-complete.png") });
    expectEqual(problems, [], "problems");
    await page.close();
  });

  await check("typing session: pause, shortcuts chart and full screen in the browser", async () => {
    const { page, problems } = await openPracticeRun(context, baseUrl, { layout: "Hindi (Inscript)" });
    await page.keyboard.press(await hintedKey(page));
    await page.getByRole("button", { name: "Shortcuts" }).click();
    await page.getByRole("dialog").waitFor();
    const backdrop = await page.getByTestId("shortcuts-backdrop").evaluate((el) => [el.getBoundingClientRect().bottom, window.innerHeight]);
    expectEqual(backdrop[0], backdrop[1], "the chart's backdrop reaches the bottom edge");
    expect(await page.getByText("Paused", { exact: true }).isVisible(), "opening the chart pauses");
    await page.keyboard.press("KeyK");
    await page.getByRole("button", { name: "Close" }).click();
    expectEqual((await strip(page)).chars, 1, "keys ignored while the chart was open");
    await page.getByRole("button", { name: "Paused — Click to Resume" }).click();
    await page.getByText("In Progress").waitFor();
    expectEqual(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Typing practice input area", "focus after resume");

    const inertBefore = await page.locator("[inert]").count();
    await page.getByRole("button", { name: "Full Screen" }).click();
    await page.getByTestId("typing-full-screen").waitFor();
    // The layer covers the whole window, whatever spacing the screen gives the session.
    const layer = await page.getByTestId("typing-full-screen").evaluate((el) => {
      const r = el.getBoundingClientRect();
      return [r.top, r.bottom, window.innerHeight];
    });
    expectEqual([layer[0], layer[1]], [0, layer[2]], "full screen layer from top to bottom");
    // The page under the layer is out of the keyboard's reach: Tab and Shift+Tab stay in the layer.
    for (const key of [...Array(12).fill("Tab"), ...Array(12).fill("Shift+Tab")]) {
      await page.keyboard.press(key);
      const where = await page.evaluate(() => {
        const active = document.activeElement;
        return active === document.body || !!active?.closest('[data-testid="typing-full-screen"]');
      });
      expect(where, `${key} reached the page under the full screen layer`);
    }
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "Full Screen" }).waitFor();
    expectEqual(await page.getByTestId("typing-full-screen").count(), 0, "full screen left");
    expectEqual(await page.locator("[inert]").count(), inertBefore, "inert left behind after full screen");
    expectEqual(problems, [], "problems");
    await page.close();
  });

  await check("typing session: the box keeps its place through a pause with a new font size, and through full screen", async () => {
    const { page, problems, target } = await openPracticeRun(context, baseUrl);
    await page.keyboard.type(target.slice(0, 130));
    const cursorInSight = () =>
      page.evaluate(
        () =>
          new Promise((done) =>
            requestAnimationFrame(() =>
              requestAnimationFrame(() => {
                const box = document.querySelector('[aria-label="Typing practice input area"]').getBoundingClientRect();
                const cursor = document.querySelector("[data-cursor]").getBoundingClientRect();
                done(cursor.top >= box.top && cursor.bottom <= box.bottom);
              }),
            ),
          ),
      );
    expect(await cursorInSight(), "the cursor in sight while typing");
    // A display change while paused: the pause's layer moves the text while it lies over it.
    await page.getByRole("button", { name: "Pause", exact: true }).click();
    await page.getByRole("button", { name: "A+", exact: true }).click();
    await page.getByRole("button", { name: "Paused — Click to Resume" }).click();
    await page.getByText("In Progress").waitFor();
    await page.waitForTimeout(400);
    expect(await cursorInSight(), "the cursor in sight after the resume");

    // With Auto Scroll off nothing scrolls the box for the student: full screen keeps the box itself, scrolled
    // as far as its new height allows, instead of a new one at the top of the text.
    await page.getByRole("checkbox", { name: "Auto Scroll" }).uncheck();
    await box(page).evaluate((el) => (el.dataset.marked = "yes"));
    const scrolled = () => box(page).evaluate((el) => [el.dataset.marked, el.scrollTop > 0]);
    expectEqual(await scrolled(), ["yes", true], "the box before full screen");
    await page.getByRole("button", { name: "Full Screen" }).click();
    await page.getByTestId("typing-full-screen").waitFor();
    expectEqual(await scrolled(), ["yes", true], "the box in full screen");
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "Full Screen" }).waitFor();
    expectEqual(await scrolled(), ["yes", true], "the box after full screen");
    expectEqual(problems, [], "problems");
    await page.close();
  });

  await check("typing session: the shortcuts chart takes the focus and scrolls from the keyboard", async () => {
    const { page, problems } = await openPracticeRun(context, baseUrl, { layout: "Hindi (Remington Gail)" });
    // The toolbar keeps inert stand-ins of its own.
    const inertBefore = await page.locator("[inert]").count();
    await page.getByRole("button", { name: "Shortcuts" }).click();
    const body = page.getByRole("dialog").locator(".overflow-y-auto");
    await body.waitFor();
    const inDialog = () => page.evaluate(() => !!document.activeElement?.closest('[role="dialog"]'));
    expect(await inDialog(), "the chart did not take the focus");
    expect(await body.evaluate((el) => el.scrollHeight > el.clientHeight), "the chart needs no scrolling");
    expectEqual(await page.evaluate(() => document.activeElement?.className.includes("overflow-y-auto")), true, "focus on the chart's body");
    await page.keyboard.press("PageDown");
    // Key scrolling may be animated.
    await page.waitForFunction(() => document.querySelector('[role="dialog"] .overflow-y-auto').scrollTop > 0, null, { timeout: 3000 });
    // Past its last control the focus may leave the page (the browser's own controls), never for the page.
    for (const key of ["Tab", "Tab", "Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab"]) {
      await page.keyboard.press(key);
      const where = await page.evaluate(() => document.activeElement === document.body || !!document.activeElement?.closest('[role="dialog"]'));
      expect(where, `${key} reached the page under the chart`);
    }
    await page.keyboard.press("Escape");
    await page.getByRole("dialog").waitFor({ state: "detached" });
    expectEqual(await page.locator("[inert]").count(), inertBefore, "inert left behind after the chart");
    // The box takes the focus back in the next frame.
    await page.waitForFunction(
      () => document.activeElement?.getAttribute("aria-label") === "Typing practice input area",
      null,
      { timeout: 3000 },
    );
    expectEqual(problems, [], "problems");
    await page.close();
  });
}
