// Builds the keystroke bench page on its own into a folder, served there as the root page; the latency
// and pictures tools both measure this page.
import { copyFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";

const ui = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

/** `minify: false` keeps function names for a profile. */
export async function buildBenchPage(dir, { minify = true } = {}) {
  await build({
    root: ui,
    configFile: join(ui, "vite.config.ts"),
    logLevel: "error",
    base: "/",
    build: { outDir: dir, emptyOutDir: true, minify, rollupOptions: { input: join(ui, "typing/bench/latency/index.html") } },
  });
  // The static server answers unknown paths (the browser's icon request) with the root page.
  copyFileSync(join(dir, "typing/bench/latency/index.html"), join(dir, "index.html"));
}
