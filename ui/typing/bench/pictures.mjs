// Pictures of the typing session in Chromium, to compare what a student sees between two versions of
// the view (a change made for speed must leave every pixel as it was). A tool, not a test: from ui/,
//
//   node typing/bench/pictures.mjs --out DIR          takes the pictures of this tree into DIR
//   node typing/bench/pictures.mjs --compare A B      compares two such folders picture by picture
//   --compositing off                                 takes them as the desktop app's view paints
//                                                     without compositing (its root marked so)
//
// The page is the latency benchmark's session (typing/bench/latency/) on a fixed clock, so the
// elapsed time and the speeds read the same in every run. Each state is taken at 1200×800 and 960×640,
// as the whole page (the keyboard and the finger guide included), once colour transitions are over.
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { chromium } from "playwright-core";
import { startServer } from "../../e2e/server.mjs";
import { buildBenchPage } from "./buildPage.mjs";

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    out: { type: "string" },
    compare: { type: "boolean", default: false },
    compositing: { type: "string", default: "on" },
  },
});

const SIZES = [
  [1200, 800],
  [960, 640],
];
const START = new Date("2025-03-03T09:00:00Z");
const KEY_GAP_MS = 180;

/** The key the on-screen keyboard asks for next, as Playwright names it. */
function hintedKey(page) {
  return page.evaluate(() => {
    const expected = document.querySelector('[data-style="expected"]');
    const shift = document.querySelector('[data-style="shift"]');
    return expected ? `${shift ? "Shift+" : ""}${expected.getAttribute("data-code")}` : null;
  });
}

// Each state: the page's address parameters, stored preferences, and the keys typed (null: the hinted key).
const STATES = [
  { name: "en-idle", query: "layout=en_qwerty", keys: [] },
  { name: "en-typed", query: "layout=en_qwerty", keys: [..."the quick brown fox jum"] },
  { name: "en-errors", query: "layout=en_qwerty", keys: [..."the quick brw", "x", "Backspace", "Backspace", "o"] },
  { name: "en-dark-errors", query: "layout=en_qwerty", dark: true, keys: [..."the quack"] },
  { name: "hi-remington-idle", query: "layout=hi_remington_gail", keys: [] },
  { name: "hi-remington-typed", query: "layout=hi_remington_gail", keys: Array(24).fill(null) },
  { name: "hi-remington-error", query: "layout=hi_remington_gail", keys: [...Array(9).fill(null), "KeyQ"] },
  { name: "en-no-keyboard", query: "layout=en_qwerty&keyboard=0", keys: [..."the qu"] },
];

async function take(out) {
  mkdirSync(out, { recursive: true });
  const pageDir = mkdtempSync(join(tmpdir(), "velmoran-pictures-"));
  let server;
  let browser;
  try {
    await buildBenchPage(pageDir);
    server = await startServer(pageDir);
    browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox", "--disable-gpu", "--num-raster-threads=1", "--disable-partial-raster", "--disable-skia-runtime-opts"] });
    for (const [width, height] of SIZES) {
      for (const state of STATES) {
        const context = await browser.newContext({ viewport: { width, height } });
        const page = await context.newPage();
        await page.clock.install({ time: START });
        await page.addInitScript((dark) => {
          localStorage.setItem("velmoran_sound", "false");
          if (dark) localStorage.setItem("velmoran_dark_typing", "true");
        }, !!state.dark);
        await page.goto(`${server.url}/?${state.query}&seconds=60`);
        if (values.compositing === "off") await page.evaluate(() => (document.documentElement.dataset.compositing = "off"));
        const box = page.getByRole("textbox", { name: "Typing practice input area" });
        await box.waitFor();
        // From here on the page's time moves only with the keys.
        await page.clock.pauseAt(new Date(START.getTime() + 60_000));
        await box.click();
        await page.mouse.move(0, height - 1);
        for (const key of state.keys) {
          const name = key ?? (await hintedKey(page));
          await page.keyboard.press(name === " " ? "Space" : name);
          await page.clock.runFor(KEY_GAP_MS);
        }
        await page.clock.runFor(1000);
        // Colour transitions run on the real clock.
        await page.waitForTimeout(400);
        await page.screenshot({ path: join(out, `${state.name}-${width}x${height}.png`), fullPage: true });
        await context.close();
      }
    }
  } finally {
    await browser?.close();
    await server?.close();
    rmSync(pageDir, { recursive: true, force: true });
  }
}

function compare(a, b) {
  const names = readdirSync(a).filter((n) => n.endsWith(".png")).sort();
  let differing = 0;
  for (const name of names) {
    let same;
    try {
      same = readFileSync(join(a, name)).equals(readFileSync(join(b, name)));
    } catch {
      same = false;
    }
    if (!same) differing += 1;
    console.log(`${same ? "same     " : "DIFFERENT"} ${name}`);
  }
  console.log(`${names.length - differing} of ${names.length} pictures the same`);
  return differing === 0;
}

if (values.compare) {
  if (positionals.length !== 2) throw new Error("--compare takes two folders");
  process.exit(compare(positionals[0], positionals[1]) ? 0 : 1);
} else if (values.out) {
  await take(values.out);
  writeFileSync(join(values.out, "README"), "Pictures of the typing session; see typing/bench/pictures.mjs.\n");
} else {
  throw new Error("give --out DIR or --compare A B");
}
