// Per-character hit and error counts and the daily practice streak, kept in web local storage for the
// whole installation (not per student). Nothing here ever throws: storage that is missing, full or
// refused and records of the wrong form fall back to the defaults.

export const KEY_STATS_KEY = "velmoran_key_stats_v1";
export const STREAK_KEY = "velmoran_streak_v1";

export interface KeyStat {
  hits: number;
  errors: number;
}

export type KeyStatsMap = Record<string, KeyStat>;

export interface StreakRecord {
  lastDate: string;
  streakDays: number;
}

export const DAY_MS = 86_400_000;

function storage(): Storage | null {
  try {
    return typeof window !== "undefined" ? window.localStorage : null;
  } catch {
    return null;
  }
}

function isCount(value: unknown): value is number {
  return typeof value === "number" && Number.isSafeInteger(value) && value >= 0;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

function isKeyStat(value: unknown): value is KeyStat {
  return isPlainObject(value) && isCount(value.hits) && isCount(value.errors) && value.errors <= value.hits;
}

// Text that is not a JSON object reads as empty, so the next write starts afresh. Within an object, an entry
// of another form (NaN or negative counts) is skipped on reading and left as it was on writing: one damaged
// entry does not cost the other keys' history.
function parseRecord(text: string | null): Record<string, unknown> | null {
  if (!text) return null;
  try {
    const parsed: unknown = JSON.parse(text);
    return isPlainObject(parsed) ? parsed : null;
  } catch {
    return null;
  }
}

function usableEntries(record: Record<string, unknown>): KeyStatsMap {
  const entries: [string, KeyStat][] = [];
  for (const [key, stat] of Object.entries(record)) {
    if (isKeyStat(stat)) entries.push([key, { hits: stat.hits, errors: stat.errors }]);
  }
  return Object.fromEntries(entries);
}

export function loadKeyStats(): KeyStatsMap {
  try {
    const record = parseRecord(storage()?.getItem(KEY_STATS_KEY) ?? null);
    return record ? usableEntries(record) : {};
  } catch {
    return {};
  }
}

export function recordKeyStat(expected: string, error: boolean): void {
  const name = expected.trim().toLowerCase();
  if (!name) return;
  try {
    const store = storage();
    if (!store) return;
    const record = parseRecord(store.getItem(KEY_STATS_KEY)) ?? {};
    const stored = Object.hasOwn(record, name) ? record[name] : undefined;
    const entry = isKeyStat(stored) ? stored : { hits: 0, errors: 0 };
    const next = { ...record, [name]: { hits: entry.hits + 1, errors: entry.errors + (error ? 1 : 0) } };
    store.setItem(KEY_STATS_KEY, JSON.stringify(next));
  } catch {
    // Storage refused the write: the stored record stays as it was.
  }
}

/** The UTC calendar date of a moment, as YYYY-MM-DD. */
export function utcDate(ms: number): string {
  return new Date(ms).toISOString().slice(0, 10);
}

const DATE_PATTERN = /^\d{4}-\d{2}-\d{2}$/;

function readStreak(store: Storage): StreakRecord | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(store.getItem(STREAK_KEY) ?? "");
  } catch {
    return null;
  }
  if (!isPlainObject(parsed)) return null;
  const { lastDate, streakDays } = parsed;
  if (typeof lastDate !== "string" || !DATE_PATTERN.test(lastDate)) return null;
  if (!isCount(streakDays) || streakDays < 1) return null;
  return { lastDate, streakDays };
}

export function touchStreak(): number {
  const now = Date.now();
  const today = utcDate(now);
  try {
    const store = storage();
    if (!store) return 1;
    const record = readStreak(store);
    if (record?.lastDate === today) return record.streakDays;
    const streakDays = record?.lastDate === utcDate(now - DAY_MS) ? record.streakDays + 1 : 1;
    const next: StreakRecord = { lastDate: today, streakDays };
    store.setItem(STREAK_KEY, JSON.stringify(next));
    return streakDays;
  } catch {
    return 1;
  }
}

export function getCurrentStreak(): number {
  const now = Date.now();
  try {
    const store = storage();
    const record = store ? readStreak(store) : null;
    if (!record) return 0;
    return record.lastDate === utcDate(now) || record.lastDate === utcDate(now - DAY_MS) ? record.streakDays : 0;
  } catch {
    return 0;
  }
}

export function clearKeyStatsAndStreak(): void {
  try {
    const store = storage();
    store?.removeItem(KEY_STATS_KEY);
    store?.removeItem(STREAK_KEY);
  } catch {
    // Nothing to do: the records stay until storage works again.
  }
}
