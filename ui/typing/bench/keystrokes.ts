// Cost per keystroke of the engine (input + snapshot) and of the render segments drawn from the
// snapshot, on long English and Hindi targets. Run with `npm run bench`.
import { buildDisplayUnits, buildRenderSegments } from "../display";
import { TypingEngine } from "../engine";
import { expectedAhead, keyHint, remingtonNextKeyChar } from "../guidance";
import { WALK_WORDS } from "../testing/hindiTexts";
import type { UnitMode } from "../units";

const SIZES = [1_000, 10_000, 30_000];
// Keystrokes timed per run; spread over the whole target so the cursor visits every region.
const SAMPLES = 3_000;

const ENGLISH_WORDS = "the quick brown fox jumps over the lazy dog while typing practice builds speed".split(" ");

function targetOf(words: readonly string[], units: number, mode: UnitMode): string {
  const text: string[] = [];
  let length = 0;
  for (let i = 0; length < units; i++) {
    const piece = (i === 0 ? "" : " ") + words[i % words.length];
    text.push(piece);
    length += mode === "codepoint" ? Array.from(piece).length : piece.length;
  }
  const joined = text.join("");
  return mode === "codepoint" ? Array.from(joined).slice(0, units).join("") : joined.slice(0, units);
}

interface Row {
  language: string;
  units: number;
  buildMs: number;
  inputUs: number;
  renderUs: number;
  hintUs: number | null;
  maxInputUs: number;
}

function measure(language: string, mode: UnitMode, units: number): Row {
  const text = targetOf(mode === "codepoint" ? WALK_WORDS : ENGLISH_WORDS, units, mode);
  let t0 = performance.now();
  const engine = new TypingEngine({ targetText: text, unitMode: mode });
  const display = buildDisplayUnits(text, mode === "codepoint");
  const buildMs = performance.now() - t0;
  if (engine.targetUnits.length !== units) throw new Error(`target has ${engine.targetUnits.length} units`);

  const stride = Math.max(1, Math.floor(units / SAMPLES));
  let inputTotal = 0;
  let inputMax = 0;
  let renderTotal = 0;
  let hintTotal = 0;
  let samples = 0;
  let now = 0;
  for (let i = 0; i < units; i++) {
    const timed = i % stride === 0;
    // One keystroke in 50 is wrong and corrected, as a student would.
    if (i % 50 === 25) {
      engine.inputChar("#", (now += 150));
      engine.backspace((now += 150));
    }
    t0 = performance.now();
    const snapshot = engine.inputChar(engine.targetUnits[i], (now += 150));
    const t1 = performance.now();
    if (!timed) continue;
    buildRenderSegments(display, snapshot.characters, snapshot.cursor, snapshot.phase === "completed");
    const t2 = performance.now();
    if (mode === "codepoint") {
      const output = remingtonNextKeyChar(expectedAhead(engine.targetUnits, snapshot.cursor), "", false);
      keyHint("hi_remington_gail", output);
    }
    const t3 = performance.now();
    inputTotal += t1 - t0;
    inputMax = Math.max(inputMax, t1 - t0);
    renderTotal += t2 - t1;
    hintTotal += t3 - t2;
    samples += 1;
  }
  if (engine.getSnapshot(now).phase !== "completed") throw new Error("run did not complete");
  return {
    language,
    units,
    buildMs,
    inputUs: (inputTotal / samples) * 1000,
    renderUs: (renderTotal / samples) * 1000,
    hintUs: mode === "codepoint" ? (hintTotal / samples) * 1000 : null,
    maxInputUs: inputMax * 1000,
  };
}

export async function main(): Promise<void> {
  // Warm the JIT so the first row is not dominated by compilation.
  measure("warm-up", "grapheme", 2_000);
  measure("warm-up", "codepoint", 2_000);
  const rows: Row[] = [];
  for (const [language, mode] of [["English", "grapheme"], ["Hindi", "codepoint"]] as const) {
    for (const units of SIZES) rows.push(measure(language, mode, units));
  }
  const fmt = (n: number, digits = 1) => n.toFixed(digits).padStart(9);
  console.log("language   units   build ms  input+snapshot µs (max)  render µs   hint µs");
  for (const r of rows) {
    console.log(
      `${r.language.padEnd(8)} ${String(r.units).padStart(7)} ${fmt(r.buildMs)} ${fmt(r.inputUs)} (${fmt(r.maxInputUs, 0).trim()})` +
        `      ${fmt(r.renderUs)} ${r.hintUs === null ? "        -" : fmt(r.hintUs, 2)}`,
    );
  }
  for (const language of ["English", "Hindi"]) {
    const [small, , large] = rows.filter((r) => r.language === language);
    console.log(
      `${language}: 30x the units costs ${(large.inputUs / small.inputUs).toFixed(1)}x per keystroke (input+snapshot), ` +
        `${(large.renderUs / small.renderUs).toFixed(1)}x (render segments)`,
    );
  }
}
