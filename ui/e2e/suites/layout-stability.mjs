// What stays put and what fits, checked on screen: the typing session's toolbar and typing box do not
// move when a run starts, pauses, a badge or a control comes and goes (pixels of the same places compared before
// and after), and the font size's label sits on its buttons' line; the session fits the starting window
// with its keyboard and finger guide; callers' colours win over the kit's; the shortcuts chart shows its
// texts as written; the frame fits the smallest window.
import { join } from "node:path";
import { expect, expectEqual, openPreview } from "../harness.mjs";
import { endRunByTime, openPracticeRun } from "./practice.mjs";

const SIZES = [
  [1200, 800],
  [960, 640],
];
const box = (page) => page.getByRole("textbox", { name: "Typing practice input area" });
const toolbar = (page) => page.getByRole("toolbar", { name: "Typing session tools" });

const LAYOUT_NAMES = {
  en_qwerty: "English (QWERTY)",
  hi_inscript: "Hindi (Inscript)",
  hi_remington_gail: "Hindi (Remington Gail)",
};

/** A drill run on the practice screen, with the typing box focused and the session scrolled into view. */
/** Stored preferences of an earlier check (sound off, say) would change the toolbar. */
async function forgetPreferences(context, baseUrl) {
  const page = await context.newPage();
  await page.goto(baseUrl);
  await page.evaluate(() => localStorage.clear());
  await page.close();
}

async function openSession(context, baseUrl, [width, height], layoutId, time = "3 min") {
  await forgetPreferences(context, baseUrl);
  const opened = await openPracticeRun(context, baseUrl, { layout: LAYOUT_NAMES[layoutId], time });
  await opened.page.setViewportSize({ width, height });
  await opened.page.locator(".typing-workspace").evaluate((el) => el.scrollIntoView({ block: "start" }));
  // The pointer rests away from every control, so no hover look differs between two pictures.
  await opened.page.mouse.move(0, height - 1);
  await transitionsOver(opened.page);
  return opened;
}

/** The places to compare: each toolbar control, and a band along the typing box's lower edge. */
async function places(page) {
  const controls = await toolbar(page).evaluate((bar) =>
    [...bar.children].map((child, index) => {
      const r = child.getBoundingClientRect();
      return { name: `${index}:${child.textContent.trim() || child.tagName}`, x: r.x, y: r.y, width: r.width, height: r.height };
    }),
  );
  const b = await box(page).boundingBox();
  // The border and the focus ring outside it (inside, a pause lays a blurred layer over the text).
  return [...controls, { name: "typing box border", x: b.x - 3, y: b.y + b.height - 1, width: b.width + 6, height: 4 }];
}

const pictures = (page, rects) => Promise.all(rects.map((clip) => page.screenshot({ clip })));

/**
 * Waits until every transition of the page has ended (the controls change colour over 150 ms, and a
 * picture taken in between differs) and the frame after them is drawn. Waiting on the animations, not
 * a fixed time, holds when a busy machine runs the page's frames late. Endless animations (the footer's
 * flag) never end and are left out.
 */
async function transitionsOver(page) {
  await page.waitForFunction(() =>
    document.getAnimations().every((a) => a.playState !== "running" || a.effect?.getComputedTiming().endTime === Infinity),
  );
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

/** Fails when any place moved, or when its picture changed (except the places named in `changing`). */
async function expectUnmoved(page, before, beforePictures, changing, what) {
  await transitionsOver(page);
  const after = await places(page);
  expectEqual(
    after.map((p) => [p.x, p.y, p.width, p.height]),
    before.map((p) => [p.x, p.y, p.width, p.height]),
    `${what}: toolbar controls and typing box`,
  );
  const afterPictures = await pictures(page, before);
  // The native select's drawing varies between frames in headless Chromium: only its place is compared.
  const compared = (p) => !changing.some((c) => p.name.includes(c)) && !p.name.includes("SELECT") && !p.name.includes("Mangal");
  const moved = [];
  for (const [i, p] of before.entries()) {
    if (compared(p) && (await picturesDiffer(page, beforePictures[i], afterPictures[i]))) moved.push(p.name);
  }
  expectEqual(moved, [], `${what}: places whose pixels changed`);
}

/**
 * Whether two pictures of the same place differ by more than the rasteriser's own noise. Chromium now
 * and then draws an antialiased corner one colour level apart between two frames of the same page; a
 * control that moves or changes changes pixels by far more than a few levels.
 */
async function picturesDiffer(page, a, b) {
  if (a.equals(b)) return false;
  return page.evaluate(
    async ([first, second]) => {
      const pixels = async (bytes) => {
        const bitmap = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: "image/png" }));
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext("2d");
        context.drawImage(bitmap, 0, 0);
        return context.getImageData(0, 0, bitmap.width, bitmap.height).data;
      };
      const [x, y] = await Promise.all([pixels(first), pixels(second)]);
      return x.length !== y.length || x.some((value, i) => Math.abs(value - y[i]) > 8);
    },
    [[...a], [...b]],
  );
}

/** The font size's label sits on the line of the A- and A+ buttons: the middles of their texts agree. */
async function expectFontSizeOnButtonsLine(page, what) {
  const middles = await toolbar(page).evaluate((bar) => {
    const textMiddle = (el) => {
      const range = document.createRange();
      range.selectNodeContents(el);
      const r = range.getBoundingClientRect();
      return r.y + r.height / 2;
    };
    const button = (title) => bar.querySelector(`button[title="${title}"]`);
    return [button("Decrease font size"), bar.querySelector('[data-testid="font-size"]'), button("Increase font size")].map(textMiddle);
  });
  expect(Math.max(...middles) - Math.min(...middles) <= 1, `${what}: middles of A-, the size and A+ at ${middles.join(", ")}`);
}

async function computed(page, locator, properties) {
  return locator.evaluate((el, names) => {
    const style = getComputedStyle(el);
    return Object.fromEntries(names.map((name) => [name, style.getPropertyValue(name)]));
  }, properties);
}

/** Computed colours of a probe element with the given classes, to compare with. */
async function probeColours(page, classes, properties) {
  return page.evaluate(
    ([className, names]) => {
      const probe = document.createElement("div");
      probe.className = className;
      document.body.append(probe);
      const style = getComputedStyle(probe);
      const out = Object.fromEntries(names.map((name) => [name, style.getPropertyValue(name)]));
      probe.remove();
      return out;
    },
    [classes, properties],
  );
}

export default async function layoutStabilitySuite(args) {
  try {
    await checks(args);
  } finally {
    // Runs typed here leave key statistics and a streak behind; the suites after this one start clean.
    const page = await args.context.newPage();
    await page.goto(args.baseUrl);
    await page.evaluate(() => localStorage.clear());
    await page.close();
  }
}

async function checks({ context, baseUrl, check, artifacts }) {
  for (const size of SIZES) {
    for (const layoutId of ["en_qwerty", "hi_remington_gail"]) {
      const name = `${size.join("x")} ${layoutId}`;
      await check(`layout: ${name}: the first key, a pause and sound off move nothing in the toolbar or the box`, async () => {
        const { page, problems } = await openSession(context, baseUrl, size, layoutId);
        await expectFontSizeOnButtonsLine(page, name);
        const before = await places(page);
        const beforePictures = await pictures(page, before);
        await page.screenshot({ path: join(artifacts, `layout-${name}-before.png`) });

        // The first key (a wrong one is fine): the run starts and the pause button appears in its place.
        await page.keyboard.press("Space");
        await page.getByRole("button", { name: "Pause" }).waitFor();
        await page.screenshot({ path: join(artifacts, `layout-${name}-running.png`) });
        await expectUnmoved(page, before, beforePictures, ["Pause"], "after the first key");

        await page.getByRole("button", { name: "Pause" }).click();
        const resume = page.getByRole("button", { name: "Resume", exact: true });
        await resume.waitFor();
        await page.mouse.move(0, size[1] - 1);
        // The pause lays a blurred layer over the box, which shades its edge: only its place is compared.
        await expectUnmoved(page, before, beforePictures, ["Pause", "typing box"], "while paused");
        await resume.click();

        await page.getByRole("button", { name: "Sound On" }).click();
        await page.getByRole("button", { name: "Sound Off" }).waitFor();
        await page.mouse.move(0, size[1] - 1);
        await expectUnmoved(page, before, beforePictures, ["Pause", "Sound", "Med"], "with sound off");

        // The toolbar handed the focus back: the next key is typed without a click into the box.
        await page.keyboard.press("Backspace");
        const strip = await page.getByTestId("status-strip").innerText();
        expect(/Characters: 0 /.test(strip) && /Backspaces: 1/.test(strip), `a key after the toolbar: ${strip}`);
        if (layoutId === "hi_remington_gail") {
          // The short-i waits for its consonant under a badge that must not push the box down.
          await page.keyboard.press("f");
          await page.getByText("Pending: ि").waitFor();
          await expectUnmoved(page, before, beforePictures, ["Pause", "Sound", "Med"], "with the short-i pending");
        }
        expectEqual(problems, [], "problems");
        await page.close();
      });
    }

    await check(`layout: ${size.join("x")}: beside a long title, the first key moves neither the toolbar nor the box`, async () => {
      const { page, problems } = await openSession(context, baseUrl, size, "en_qwerty");
      // A title just too wide to leave room beside it for "Start typing to begin", though wide enough for "In Progress".
      await page.locator(".typing-card-body h2").evaluate((title) => {
        const column = title.parentElement.getBoundingClientRect().width;
        title.style.display = "inline-block";
        title.style.width = `${column - title.nextElementSibling.getBoundingClientRect().width}px`;
      });
      await transitionsOver(page);
      const before = await places(page);
      const beforePictures = await pictures(page, before);
      await page.keyboard.press("Space");
      await page.getByRole("button", { name: "Pause" }).waitFor();
      await expectUnmoved(page, before, beforePictures, ["Pause"], "after the first key, beside a long title");
      expectEqual(problems, [], "problems");
      await page.close();
    });

    await check(`layout: ${size.join("x")}: the focus hint comes and goes without moving the keyboard`, async () => {
      const { page } = await openSession(context, baseUrl, size, "en_qwerty");
      const keyboard = page.getByLabel("On-screen keyboard visualization");
      await keyboard.evaluate((el) => el.scrollIntoView({ block: "start" }));
      const rect = await keyboard.boundingBox();
      const edge = { x: rect.x, y: rect.y - 2, width: rect.width, height: 12 };
      const picture = await page.screenshot({ clip: edge });
      // Another window takes the keys (a blur to nothing inside this one hands them back to the box).
      await box(page).evaluate((el) => {
        document.hasFocus = () => false;
        el.blur();
      });
      await page.getByText("Click inside the typing box above to focus and start typing.").waitFor();
      expectEqual(await keyboard.boundingBox(), rect, "keyboard with the hint shown");
      expect((await page.screenshot({ clip: edge })).equals(picture), "the keyboard's top edge moved");
      await page.close();
    });
  }

  for (const [width, height] of [[1200, 800], [1366, 768]]) {
    for (const layoutId of ["en_qwerty", "hi_inscript"]) {
      await check(`layout: at ${width}x${height} the ${layoutId} session opens with its keyboard and finger guide in sight`, async () => {
        // The screen's own controls sit above the session; a run opened by a choice scrolls into sight.
        await forgetPreferences(context, baseUrl);
        const viewport = { width, height };
        const { page } = await openPracticeRun(context, baseUrl, { layout: LAYOUT_NAMES[layoutId], time: "10 min", viewport });
        const main = await page.locator("main").evaluate((el) => el.getBoundingClientRect().bottom);
        const workspace = await page.locator(".typing-workspace").boundingBox();
        const guide = await page.locator(".typing-finger-guide").boundingBox();
        expect(workspace.y >= 72, `the session starts at ${workspace.y}, under the header`);
        expect(guide.y + guide.height <= main + 0.5, `finger guide ends at ${guide.y + guide.height}, view at ${main}`);
        await page.screenshot({ path: join(artifacts, `layout-fit-${width}x${height}-${layoutId}.png`) });
        await page.close();
      });
    }
  }

  await check("styles: the completion card is forest and the dashboard's update card keeps its colours", async () => {
    const { page, problems } = await openSession(context, baseUrl, [1200, 800], "en_qwerty", "1 min");
    await page.keyboard.type("ask");
    await endRunByTime(page, 60);
    const card = page.getByRole("heading", { name: "Session Complete" }).locator("xpath=ancestor::div[contains(@class,'rounded-xl')][1]");
    const colours = ["border-top-color", "background-color"];
    expectEqual(await computed(page, card, colours), { "border-top-color": "rgb(198, 227, 212)", "background-color": "rgb(243, 250, 246)" }, "completion card");
    await page.screenshot({ path: join(artifacts, "layout-completion-card.png") });

    await page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: "Dashboard" }).click();
    const update = page.getByRole("heading", { name: "Application Updates" }).locator("xpath=ancestor::div[contains(@class,'rounded-xl')][1]");
    const properties = ["border-top-color", "border-left-color", "border-left-width", "background-image"];
    const expected = await probeColours(page, "border border-sky-200/80 border-l-4 border-l-sky-600 bg-gradient-to-r from-sky-50/50 via-white to-emerald-50/30", properties);
    expectEqual(await computed(page, update, properties), expected, "update card");
    expectEqual(problems, [], "problems");
    await page.close();
  });

  for (const layoutId of ["hi_remington_gail", "hi_inscript"]) {
    await check(`shortcuts chart (${layoutId}): texts keep their spaces and case, key sequences stay on one line`, async () => {
      const { page } = await openSession(context, baseUrl, [960, 640], layoutId);
      await page.getByRole("button", { name: "Shortcuts" }).click();
      const dialog = page.getByRole("dialog");
      await dialog.waitFor();
      const codes = await dialog.locator("code").evaluateAll((els) => els.map((el) => ({ text: el.innerText, lines: el.getClientRects().length })));
      expectEqual(codes.filter((c) => c.lines !== 1).map((c) => c.text), [], "key sequences on more than one line");
      const headings = await dialog.locator("h4").allInnerTexts();
      if (layoutId === "hi_remington_gail") {
        expect(codes.some((c) => c.text === "\\  /  Shift + \\"), `double spaces: ${codes.map((c) => c.text).join(" | ")}`);
        expect(headings.some((h) => h.includes("+ k ")), `headings: ${headings.join(" | ")}`);
      } else {
        expectEqual(headings, ["Inscript Alt / AltGr Shortcuts"], "headings");
      }
      await page.screenshot({ path: join(artifacts, `layout-shortcuts-${layoutId}-960x640.png`) });
      await page.close();
    });
  }

  for (const [width, height] of [[1200, 800], [1280, 800], [960, 640]]) {
    await check(`layout: at ${width}x${height} the dashboard's line above the greeting never ends in a "•"`, async () => {
      const { page } = await openPreview(context, baseUrl);
      await page.evaluate(() =>
        localStorage.setItem("velmoran_streak_v1", JSON.stringify({ lastDate: new Date().toISOString().slice(0, 10), streakDays: 12 })),
      );
      await page.setViewportSize({ width, height });
      await page.reload();
      const parted = await page.getByTestId("streak").evaluate((streak) =>
        [...streak.closest("p").querySelectorAll("span[aria-hidden=true]")]
          .filter((dot) => dot.textContent === "•")
          .map((dot) => [dot.getBoundingClientRect().top, dot.nextElementSibling.getBoundingClientRect().top])
          .filter(([dot, next]) => Math.abs(dot - next) > 2),
      );
      expectEqual(parted, [], "a separator on another line than the words after it");
      await page.evaluate(() => localStorage.clear());
      await page.close();
    });
  }

  // DejaVu Sans is what a system without Noto Sans draws the interface in, and it runs wider.
  for (const face of [null, "DejaVu Sans"]) {
    await check(`layout: at 960x640 ${face ? `in ${face} ` : ""}the header keeps one line, the sidebar shows every entry in full and the greeting its width`, async () => {
      const { page, problems } = await openPreview(context, baseUrl);
      await page.setViewportSize({ width: 960, height: 640 });
      if (face) await page.addStyleTag({ content: `body { font-family: "${face}"; }` });
      const header = await page.locator("header").evaluate((el) => ({
        overflows: el.scrollWidth > el.clientWidth,
        tallest: Math.max(...[...el.querySelectorAll("button, span, time, label")].map((c) => c.getBoundingClientRect().height)),
      }));
      expect(!header.overflows && header.tallest <= 40, `header: ${JSON.stringify(header)}`);
      const nav = await page.getByRole("navigation", { name: "Main navigation" }).evaluate((el) => el.scrollHeight <= el.clientHeight);
      expect(nav, "the sidebar's entries need scrolling");
      const cut = await page.locator("aside nav button span").evaluateAll((spans) =>
        spans.filter((span) => span.scrollWidth > span.clientWidth).map((span) => span.textContent),
      );
      expectEqual(cut, [], "sidebar labels cut short");
      const band = await page.locator("section").first().evaluate((el) => [el.clientWidth, el.firstElementChild.getBoundingClientRect().width]);
      expect(band[1] >= band[0] * 0.8, `greeting ${band[1]} of ${band[0]} pixels`);
      await page.screenshot({ path: join(artifacts, `layout-dashboard-960x640${face ? `-${face.replaceAll(" ", "-")}` : ""}.png`) });
      expectEqual(problems, [], "problems");
      await page.close();
    });
  }
}
