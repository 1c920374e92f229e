// Browser checks of the built interface (ui/dist) in Debian's Chromium, driven by playwright-core.
// Usage (from ui/, after `npm run build`): node e2e/run.mjs
// Every module in e2e/suites/ is a suite: its default export receives the browser context, the page's
// address, `check` and the artefacts folder. Suites run in file-name order.
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";
import { startServer } from "./server.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const dist = join(here, "..", "dist");
const artifacts = join(here, "artifacts");
const suitesDir = join(here, "suites");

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

const results = { passed: 0, failed: 0 };

async function check(name, body) {
  try {
    await body();
    results.passed += 1;
    console.log(`ok - ${name}`);
  } catch (error) {
    results.failed += 1;
    console.log(`not ok - ${name}\n    ${String(error?.stack ?? error).split("\n").join("\n    ")}`);
  }
}

let cleanup = async () => undefined;

async function main() {
  if (!existsSync(join(dist, "index.html"))) throw new Error("ui/dist/index.html is missing: run `npm run build` first");
  mkdirSync(artifacts, { recursive: true });

  const server = await startServer(dist);
  const profileDir = mkdtempSync(join(tmpdir(), "velmoran-e2e-"));
  let context;
  cleanup = async () => {
    cleanup = async () => undefined;
    await context?.close().catch(() => undefined);
    await server.close();
    rmSync(profileDir, { recursive: true, force: true });
  };
  try {
    context = await chromium.launchPersistentContext(profileDir, {
      executablePath: "/usr/bin/chromium",
      headless: true,
      args: CHROMIUM_FLAGS,
      viewport: { width: 1200, height: 800 },
    });
    context.setDefaultTimeout(10_000);
    const suites = readdirSync(suitesDir).filter((name) => name.endsWith(".mjs")).sort();
    for (const name of suites) {
      const suite = (await import(pathToFileURL(join(suitesDir, name)).href)).default;
      await suite({ context, baseUrl: server.url, check, artifacts });
    }
  } finally {
    await cleanup();
  }
}

for (const signal of ["SIGINT", "SIGTERM"]) {
  process.once(signal, () => {
    void cleanup().finally(() => process.exit(1));
  });
}

try {
  await main();
} catch (error) {
  results.failed += 1;
  console.log(`not ok - harness: ${error?.stack ?? error}`);
}
console.log(`${results.passed} passed, ${results.failed} failed`);
process.exit(results.failed > 0 ? 1 : 0);
