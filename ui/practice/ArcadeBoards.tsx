// The play areas of the five games: what the student reads and types while a game runs.
import { Cloud } from "lucide-react";
import { SNAKE_GRID_COLS, SNAKE_GRID_ROWS, type FloatingWord, type SnakeOrb, type SnakeSegment } from "./arcadeData";
import type { ArcadeState } from "./arcadeGame";

const WARNING_PCT = 68;
const clampPct = (pct: number) => Math.min(86, Math.max(14, pct));

/** Script classes: Devanagari in the Hindi font, one size step larger; English in a monospace font. */
function scriptClass(hindi: boolean, english: string, hindiSize: string): string {
  return hindi ? `font-hindi ${hindiSize}` : `font-mono ${english}`;
}

function WordTarget({ word, hindi }: { word: string; hindi: boolean }) {
  return (
    <div className="flex min-h-28 items-center justify-center rounded-xl border border-forest-200 bg-forest-50 px-4 py-6">
      <span
        data-testid="arcade-target"
        className={`${hindi ? "font-hindi" : "font-mono"} text-4xl font-bold tracking-wide text-forest-900 break-all`}
      >
        {word}
      </span>
    </div>
  );
}

function SentenceTarget({ sentence, hindi }: { sentence: string; hindi: boolean }) {
  return (
    <div className="rounded-xl border border-forest-200 bg-forest-50 px-5 py-6 text-center">
      <p
        data-testid="arcade-target"
        className={`${scriptClass(hindi, "text-lg", "text-xl")} font-semibold leading-relaxed text-forest-900`}
      >
        {sentence}
      </p>
    </div>
  );
}

function FallingBoard({ words, hindi }: { words: readonly FloatingWord[]; hindi: boolean }) {
  return (
    <div
      data-testid="arcade-board"
      className="relative h-[340px] w-full overflow-hidden rounded-xl border border-surface-200 bg-gradient-to-b from-white via-white to-red-50"
    >
      {words.map((w) => (
        <span
          key={w.id}
          data-word-id={w.id}
          className={`absolute -translate-x-1/2 whitespace-nowrap rounded-lg border px-3 py-1 font-semibold shadow-xs ${scriptClass(hindi, "text-sm", "text-base")} ${
            w.yPct > WARNING_PCT ? "border-red-300 bg-red-100 text-red-800" : "border-emerald-200 bg-emerald-50 text-emerald-900"
          }`}
          style={{ left: `${w.xPct}%`, top: `${w.yPct}%` }}
        >
          {w.word}
        </span>
      ))}
    </div>
  );
}

function CloudBoard({ clouds, hindi }: { clouds: readonly FloatingWord[]; hindi: boolean }) {
  return (
    <div
      data-testid="arcade-board"
      className="relative h-[300px] w-full overflow-hidden rounded-xl border border-sky-200 bg-gradient-to-b from-sky-200 via-sky-100 to-sky-50"
    >
      {clouds.map((c) => (
        <span
          key={c.id}
          data-word-id={c.id}
          className={`absolute inline-flex -translate-x-1/2 -translate-y-1/2 items-center gap-1.5 whitespace-nowrap rounded-full bg-white px-4 py-1.5 font-semibold text-sky-900 shadow-sm ${scriptClass(hindi, "text-sm", "text-base")}`}
          style={{ left: `${c.xPct}%`, top: `${c.yPct}%` }}
        >
          <Cloud className="h-4 w-4 shrink-0 text-sky-400" aria-hidden />
          {c.word}
        </span>
      ))}
    </div>
  );
}

const CELL_WIDTH_PCT = 100 / SNAKE_GRID_COLS;
const CELL_HEIGHT_PCT = 100 / SNAKE_GRID_ROWS;

function SnakeBoard({ snake, orbs, hindi }: { snake: readonly SnakeSegment[]; orbs: readonly SnakeOrb[]; hindi: boolean }) {
  return (
    <div
      data-testid="arcade-board"
      className="relative h-[300px] w-full overflow-hidden rounded-xl border border-forest-900 bg-forest-900"
    >
      {snake.map((segment, index) => (
        // Keyed by place in the snake, so each box slides to its new cell when the snake moves.
        <div
          key={index}
          data-segment={index}
          className={`absolute rounded-sm transition-all duration-150 ${
            index === 0 ? "z-10 bg-lime-300 ring-2 ring-lime-100" : "bg-emerald-500"
          }`}
          style={{
            left: `${(segment.x / SNAKE_GRID_COLS) * 100}%`,
            top: `${(segment.y / SNAKE_GRID_ROWS) * 100}%`,
            width: `${CELL_WIDTH_PCT}%`,
            height: `${CELL_HEIGHT_PCT}%`,
          }}
        />
      ))}
      {orbs.map((orb) => (
        <span
          key={orb.id}
          data-orb-id={orb.id}
          data-bonus={orb.bonus}
          className={`absolute z-20 -translate-x-1/2 -translate-y-1/2 whitespace-nowrap rounded-full border px-3 py-1 font-semibold shadow-sm ${scriptClass(hindi, "text-xs", "text-sm")} ${
            orb.bonus ? "border-amber-300 bg-amber-300 text-amber-950" : "border-white bg-white text-forest-900"
          }`}
          style={{
            left: `${clampPct((orb.x / SNAKE_GRID_COLS) * 100)}%`,
            top: `${clampPct((orb.y / SNAKE_GRID_ROWS) * 100)}%`,
          }}
        >
          {orb.word}
        </span>
      ))}
    </div>
  );
}

export function PlayArea({ state, hindi }: { state: ArcadeState; hindi: boolean }) {
  switch (state.game) {
    case "word_dash":
      return <WordTarget word={state.currentWord} hindi={hindi} />;
    case "sentence_sprint":
      return <SentenceTarget sentence={state.currentSentence} hindi={hindi} />;
    case "falling_words":
      return <FallingBoard words={state.boardWords} hindi={hindi} />;
    case "cloud_typing":
      return <CloudBoard clouds={state.boardWords} hindi={hindi} />;
    case "snake_typing":
      return <SnakeBoard snake={state.snake} orbs={state.orbs} hindi={hindi} />;
  }
}
