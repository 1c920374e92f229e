// Classes of the typing box's segments and surfaces, per highlight mode and surface.
import type { RenderSegment } from "./display";

export type HighlightMode = "word_and_error" | "word_only" | "none";
export type Surface = "light" | "dark";

const PENDING: Record<Surface, string> = { light: "text-gray-400", dark: "text-slate-400" };

const WORD_AND_ERROR: Record<"correct" | "incorrect" | "partial", Record<Surface, string>> = {
  correct: {
    light: "bg-yellow-100/90 text-gray-900 rounded-xs",
    dark: "bg-emerald-900/50 text-emerald-100 rounded-xs",
  },
  incorrect: {
    light: "text-red-700 bg-red-100 font-semibold rounded-xs",
    dark: "text-rose-200 bg-rose-900/60 font-semibold rounded-xs",
  },
  partial: {
    light: "bg-yellow-50 text-gray-900 rounded-xs",
    dark: "bg-emerald-950/70 text-slate-100 rounded-xs",
  },
};

const CURRENT_WORD: Record<Surface, string> = {
  light: "bg-sky-100 text-gray-950 font-semibold rounded-xs",
  dark: "bg-sky-900/60 text-sky-100 font-semibold rounded-xs",
};
const WORD_ONLY_TYPED: Record<Surface, string> = { light: "text-gray-700", dark: "text-slate-200" };
const NONE_TYPED: Record<Surface, string> = { light: "text-gray-600", dark: "text-slate-300" };

const CURSOR: Record<Surface, string> = {
  light: "border-b-2 border-orange-500 bg-orange-100/90 text-gray-950 rounded-xs",
  dark: "border-b-2 border-amber-400 bg-amber-500/25 text-white rounded-xs",
};

// Every single unit near the cursor keeps the cursor's 2-pixel bottom border, transparent, so that the
// cursor moving on changes colours only and the box's text is not laid out again. The background stops
// above the border (as it does with no border), with the same 2-pixel corners: the outer bottom radius is
// 4 pixels high so that the inner one, where the background ends, is 2.
const CURSOR_SLOT = "border-b-2 border-transparent bg-clip-padding rounded-b-[2px_4px]";

export function segmentClass(segment: RenderSegment, mode: HighlightMode, surface: Surface): string {
  let base: string;
  if (mode === "word_and_error" && segment.status !== "pending") base = WORD_AND_ERROR[segment.status][surface];
  else if (mode === "word_only" && segment.isCurrentWord) base = CURRENT_WORD[surface];
  else if (mode === "word_only" && segment.status !== "pending") base = WORD_ONLY_TYPED[surface];
  else if (mode === "none" && segment.status !== "pending") base = NONE_TYPED[surface];
  else base = PENDING[surface];
  if (segment.isCursor) return `${base} ${CURSOR[surface]}`;
  return typeof segment.key === "number" ? `${base} ${CURSOR_SLOT}` : base;
}

export const BOX_SURFACES: Record<Surface, { focused: string; idle: string }> = {
  light: {
    focused: "border-forest-700 bg-white ring-2 ring-forest-700/15",
    idle: "border-surface-200 bg-surface-50",
  },
  dark: {
    focused: "border-emerald-500 bg-slate-900 text-slate-200 ring-2 ring-emerald-500/20",
    idle: "border-slate-700 bg-slate-950 text-slate-300",
  },
};
