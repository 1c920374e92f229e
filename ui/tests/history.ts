// What the test history shows of stored results: its filters and the cells of a row.
import { formatCoreTime, nearest, oneDecimal } from "../app/format";
import type { TypingTestResult } from "../app/types";
import { LAYOUT_LABELS } from "../typing/layoutIds";

export type HistoryFilterId = "all" | "passed" | "retry";

export const HISTORY_FILTERS: readonly HistoryFilterId[] = ["all", "passed", "retry"];

export const HISTORY_LIMIT = 50;

export function historyFilterLabel(id: HistoryFilterId): string {
  return id.charAt(0).toUpperCase() + id.slice(1);
}

export function filterResults(results: readonly TypingTestResult[], filter: HistoryFilterId): TypingTestResult[] {
  if (filter === "all") return [...results];
  const passed = filter === "passed";
  return results.filter((r) => r.passed === passed);
}

/** Kruti Dev 010 runs are stored under the Remington GAIL id, so they read as Remington Gail. */
export function layoutLabelForDbId(layoutId: string): string {
  if (layoutId === "layout-hi-inscript") return LAYOUT_LABELS.hi_inscript;
  if (layoutId === "layout-hi-remington-gail") return LAYOUT_LABELS.hi_remington_gail;
  return LAYOUT_LABELS.en_qwerty;
}

export const HISTORY_COLUMNS = ["Date", "Layout", "Net WPM", "Accuracy", "Duration", "Certificate", "Result"] as const;

export interface HistoryRow {
  id: string;
  date: string;
  layout: string;
  netWpm: string;
  accuracy: string;
  duration: string;
  certificate: string | null;
  passed: boolean;
}

const localDateTime = (date: Date) => date.toLocaleString();

export function historyRow(result: TypingTestResult, formatDate: (date: Date) => string = localDateTime): HistoryRow {
  return {
    id: result.id,
    date: formatCoreTime(result.completedAt, formatDate),
    layout: layoutLabelForDbId(result.layoutId),
    netWpm: `${nearest(result.netWpm)} WPM`,
    accuracy: `${oneDecimal(result.accuracy)}%`,
    duration: `${result.durationSec}s`,
    certificate: result.certificateCode || null,
    passed: result.passed,
  };
}
