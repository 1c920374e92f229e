// Keystroke-to-paint latency of the typing session in Chromium, on a ten-minute looped target
// (about 10,000 units). A benchmark, not a test: run it by hand from ui/:
//
//   node typing/bench/latency.mjs [--layout en_qwerty|hi_inscript|hi_remington_gail] [--keys N] [--seconds 600]
//
// It builds the bench page (typing/bench/latency/) in production mode, serves it on 127.0.0.1, and
// presses the keys that the on-screen keyboard asks for, one per frame, with real key events. For
// every key it reports these figures:
//   delivery  key event's time stamp to the page's first listener (the browser's input queue)
//   view      the view's own handling: key pipeline, React render and commit
//   handled   key event to the end of the view's handling (React has committed the new state)
//   painted   key event to the end of the next frame's paint (includes the wait for that frame)
//   work      handled plus the frame's own style, layout and paint time (no wait for the frame)
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { chromium } from "playwright-core";
import { startServer } from "../../e2e/server.mjs";
import { buildBenchPage } from "./buildPage.mjs";

const { values } = parseArgs({
  options: {
    layout: { type: "string", default: "en_qwerty" },
    keys: { type: "string", default: "0" },
    seconds: { type: "string", default: "600" },
    profile: { type: "boolean", default: false },
    trace: { type: "boolean", default: false },
    // For comparisons: start without the on-screen keyboard (keys then come from the target text).
    "no-keyboard": { type: "boolean", default: false },
    "no-autoscroll": { type: "boolean", default: false },
    // The floor of this machine and browser: a page whose key handler only redraws a counter.
    baseline: { type: "boolean", default: false },
    // Only build the page into this folder (for the same measurement in the desktop app).
    out: { type: "string" },
  },
});

const CHROMIUM_FLAGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

function percentile(sorted, p) {
  if (sorted.length === 0) return NaN;
  const index = Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1);
  return sorted[Math.max(0, index)];
}

function summary(name, samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const f = (v) => v.toFixed(2).padStart(7);
  return `${name.padEnd(8)} p50 ${f(percentile(sorted, 50))}  p95 ${f(percentile(sorted, 95))}  p99 ${f(percentile(sorted, 99))}  max ${f(sorted[sorted.length - 1] ?? NaN)}  ms`;
}

/** The key the on-screen keyboard asks for next (it follows a key one frame after the text). */
function hintedKey(page) {
  return page.evaluate(async () => {
    for (let i = 0; i < 3; i++) await new Promise((resolve) => requestAnimationFrame(resolve));
    const expected = document.querySelector('[data-style="expected"]');
    const shift = document.querySelector('[data-style="shift"]');
    return expected ? `${shift ? "Shift+" : ""}${expected.getAttribute("data-code")}` : null;
  });
}

/** Without the keyboard (English only): the next character of the target, as a key name. */
function nextTextKey(target, index) {
  const ch = target[index];
  if (ch === undefined) return null;
  if (ch === " ") return "Space";
  return ch;
}

/** Where the renderer's main thread spent its time, per key, with --trace. */
async function startTrace(page) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on("Tracing.dataCollected", ({ value }) => events.push(...value));
  await cdp.send("Tracing.start", { categories: "devtools.timeline", transferMode: "ReportEvents" });
  return {
    async stopAndPrint(keys) {
      const done = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
      await cdp.send("Tracing.end");
      await done;
      const main = events.find((e) => e.name === "thread_name" && e.args?.name === "CrRendererMain");
      const totals = new Map();
      for (const e of events) {
        if (e.ph !== "X" || !main || e.pid !== main.pid || e.tid !== main.tid) continue;
        totals.set(e.name, (totals.get(e.name) ?? 0) + (e.dur ?? 0) / 1000);
      }
      console.log("renderer main thread, ms per key (events overlap: nested ones are counted again):");
      for (const [name, ms] of [...totals].sort((a, b) => b[1] - a[1]).slice(0, 15)) {
        console.log(`  ${(ms / keys).toFixed(2).padStart(7)}  ${name}`);
      }
    },
  };
}

/** The functions that took the most time themselves, with --profile (an unminified build). */
function printProfile(profile) {
  const self = new Map();
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const counts = new Map();
  for (const id of profile.samples) counts.set(id, (counts.get(id) ?? 0) + 1);
  const total = profile.samples.length;
  for (const [id, count] of counts) {
    const { functionName, url, lineNumber } = byId.get(id).callFrame;
    const name = `${functionName || "(anonymous)"} ${url.split("/").pop()}:${lineNumber + 1}`;
    self.set(name, (self.get(name) ?? 0) + count);
  }
  console.log("self time, top 25:");
  for (const [name, count] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 25)) {
    console.log(`  ${((100 * count) / total).toFixed(1).padStart(5)}%  ${name}`);
  }
}

if (values.out) {
  await buildBenchPage(values.out, { minify: !values.profile });
  process.exit(0);
}

const outDir = mkdtempSync(join(tmpdir(), "velmoran-latency-"));
const profileDir = mkdtempSync(join(tmpdir(), "velmoran-latency-profile-"));
let server;
let context;
try {
  await buildBenchPage(outDir, { minify: !values.profile });
  server = await startServer(outDir);
  context = await chromium.launchPersistentContext(profileDir, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: CHROMIUM_FLAGS,
    viewport: { width: 1280, height: 800 },
  });
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  await page.goto(
    `${server.url}/typing/bench/latency/index.html?layout=${values.layout}&seconds=${values.seconds}` +
      `&keyboard=${values["no-keyboard"] ? 0 : 1}&autoscroll=${values["no-autoscroll"] ? 0 : 1}` +
      `&baseline=${values.baseline ? 1 : 0}`,
  );
  const box = page.getByRole("textbox", { name: "Typing practice input area" });
  await box.waitFor();
  await box.click();
  const total = await page.evaluate(() => {
    const strip = document.querySelector('[data-testid="status-strip"]')?.textContent ?? "";
    return Number(/Characters: \d+ \/ (\d+)/.exec(strip)?.[1]);
  });
  const target = await box.innerText();
  if (values["no-keyboard"] && values.layout !== "en_qwerty") throw new Error("--no-keyboard types English only");
  const limit = Number(values.keys) > 0 ? Number(values.keys) : Infinity;
  console.log(`layout ${values.layout}, target ${total} units, ${Number.isFinite(limit) ? limit : "all"} keys`);

  const cdp = values.profile ? await page.context().newCDPSession(page) : null;
  if (cdp) {
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.start");
  }
  const tracer = values.trace ? await startTrace(page) : null;
  const started = Date.now();
  let pressed = 0;
  while (pressed < limit) {
    const key = values["no-keyboard"] ? nextTextKey(target, pressed) : await hintedKey(page);
    if (key === null) break;
    await page.keyboard.press(key);
    pressed += 1;
    // One key per frame: wait until this key's paint has been recorded.
    await page.waitForFunction((n) => window.__timings.length >= n, pressed, { polling: "raf" });
    if (pressed % 1000 === 0) console.log(`  ${pressed} keys, ${((Date.now() - started) / 1000).toFixed(0)} s`);
  }
  if (tracer) await tracer.stopAndPrint(pressed);
  if (cdp) printProfile((await cdp.send("Profiler.stop")).profile);
  const timings = await page.evaluate(() => window.__timings);
  const delivery = timings.map((t) => t.received - t.event);
  const view = timings.map((t) => t.handled - t.received);
  const handled = timings.map((t) => t.handled - t.event);
  const painted = timings.map((t) => t.painted - t.event);
  const work = timings.map((t) => t.handled - t.event + (t.painted - t.frame));
  const strip = await page.getByTestId("status-strip").innerText();
  console.log(`${timings.length} keys timed; ${strip.replace(/\s+/g, " ")}`);
  console.log(summary("delivery", delivery));
  console.log(summary("view", view));
  console.log(summary("handled", handled));
  console.log(summary("work", work));
  console.log(summary("painted", painted));
  if (problems.length > 0) console.log(`page errors: ${problems.join("; ")}`);
} finally {
  await context?.close().catch(() => undefined);
  await server?.close();
  rmSync(outDir, { recursive: true, force: true });
  rmSync(profileDir, { recursive: true, force: true });
}
