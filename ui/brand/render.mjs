// Renders the brand drawings to the PNG files the page and the desktop icons use. Run by hand after
// editing a drawing:
//   node brand/render.mjs
import { readFileSync, writeFileSync } from "node:fs";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
const publicDir = join(here, "..", "public");
const emblem = readFileSync(join(here, "emblem.svg"), "utf8");
const emblemUrl = `data:image/svg+xml;base64,${Buffer.from(emblem).toString("base64")}`;
const full = readFileSync(join(here, "logo-full.svg"), "utf8").replace('href="emblem.svg"', `href="${emblemUrl}"`);

// The desktop menu entry and window use the same emblem as the page.
const iconsDir = join(here, "..", "..", "config", "icons");
const appIcon = "com.velmoran.typingtutor";

const outputs = [
  { file: join(publicDir, "logo-full.png"), svg: full, width: 1024, height: 341 },
  { file: join(publicDir, "logo.png"), svg: emblem, width: 256, height: 256 },
  { file: join(publicDir, "favicon.png"), svg: emblem, width: 64, height: 64 },
  ...[32, 128, 256].map((size) => ({
    file: join(iconsDir, "hicolor", `${size}x${size}`, `${appIcon}.png`),
    svg: emblem,
    width: size,
    height: size,
  })),
];
writeFileSync(join(iconsDir, `${appIcon}.svg`), emblem);

const profile = mkdtempSync(join(tmpdir(), "velmoran-brand-"));
const browser = await chromium.launchPersistentContext(profile, {
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
  ],
});
try {
  for (const { file, svg, width, height } of outputs) {
    const page = await browser.newPage();
    await page.setViewportSize({ width, height });
    const sized = svg.replace(/width="\d+" height="\d+"/, `width="${width}" height="${height}"`);
    await page.setContent(`<html><body style="margin:0">${sized}</body></html>`);
    writeFileSync(file, await page.screenshot({ omitBackground: true }));
    await page.close();
  }
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
