// The key accuracy heat map: which weak keys it shows, how each is tinted, and which language the
// "Fix Weak Keys" button asks the coach for.
import { isDevanagari, type WeakKey } from "../practice/weakKeyCoach";

export type HeatMapFilter = "all" | "hi" | "en";
export type KeyTone = "red" | "amber" | "green";

/** How many weak keys the heat map shows. */
export const HEAT_MAP_KEYS = 18;

export function filterLanguage(filter: HeatMapFilter): "hi" | "en" | undefined {
  return filter === "all" ? undefined : filter;
}

export function keyTone(accuracyPct: number): KeyTone {
  if (accuracyPct < 85) return "red";
  if (accuracyPct < 95) return "amber";
  return "green";
}

/** The coach's language: the filter's own, or for "all" Hindi as soon as a shown key is Devanagari. */
export function weakKeyLanguage(filter: HeatMapFilter, shown: readonly Pick<WeakKey, "key">[]): "hi" | "en" {
  if (filter !== "all") return filter;
  return shown.some((weak) => isDevanagari(weak.key)) ? "hi" : "en";
}
