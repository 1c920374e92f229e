import { afterEach, describe, expect, it, vi } from "vitest";
import {
  KEY_STATS_KEY,
  STREAK_KEY,
  clearKeyStatsAndStreak,
  getCurrentStreak,
  loadKeyStats,
  recordKeyStat,
  touchStreak,
} from "./keyStats";

const at = (iso: string) => vi.setSystemTime(new Date(iso));

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("key statistics", () => {
  it("counts hits and errors per lower-cased, trimmed character and skips white space", () => {
    recordKeyStat("A", true);
    recordKeyStat("a", false);
    recordKeyStat(" ", true);
    recordKeyStat("\t", true);
    recordKeyStat("\n", false);
    recordKeyStat("क", true);
    recordKeyStat("क्ष", false);
    expect(loadKeyStats()).toEqual({ a: { hits: 2, errors: 1 }, क: { hits: 1, errors: 1 }, क्ष: { hits: 1, errors: 0 } });
    expect(localStorage.getItem(KEY_STATS_KEY)).toBe('{"a":{"hits":2,"errors":1},"क":{"hits":1,"errors":1},"क्ष":{"hits":1,"errors":0}}');
  });

  it.each([
    ["text that is not JSON", "{not json"],
    ["an empty text", ""],
    ["an array", "[1,2]"],
    ["a number", "42"],
  ])("reads %s as empty, and the next keystroke starts a fresh record", (_what, stored) => {
    localStorage.setItem(KEY_STATS_KEY, stored);
    expect(loadKeyStats()).toEqual({});
    recordKeyStat("z", false);
    expect(JSON.parse(localStorage.getItem(KEY_STATS_KEY)!)).toEqual({ z: { hits: 1, errors: 0 } });
  });

  it.each([
    ["a negative count", { hits: -1, errors: 0 }],
    ["more errors than hits", { hits: 1, errors: 2 }],
    ["a fractional count", { hits: 1.5, errors: 0 }],
    ["a count as text", { hits: "3", errors: 0 }],
    ["a missing count", { hits: null, errors: 0 }],
    ["a number", 3],
  ])("skips an entry with %s and keeps the other keys' counts", (_what, bad) => {
    localStorage.setItem(KEY_STATS_KEY, JSON.stringify({ a: { hits: 2, errors: 1 }, b: bad, c: bad }));
    expect(loadKeyStats()).toEqual({ a: { hits: 2, errors: 1 } });
    recordKeyStat("a", false);
    recordKeyStat("c", true);
    // The damaged entry not typed stays as it was; the one typed starts counting afresh.
    expect(JSON.parse(localStorage.getItem(KEY_STATS_KEY)!)).toEqual({ a: { hits: 3, errors: 1 }, b: bad, c: { hits: 1, errors: 1 } });
  });

  it("keeps an entry named like an object property apart from the prototype", () => {
    recordKeyStat("__proto__", true);
    recordKeyStat("constructor", false);
    expect(JSON.parse(localStorage.getItem(KEY_STATS_KEY)!)).toEqual(
      JSON.parse('{"__proto__":{"hits":1,"errors":1},"constructor":{"hits":1,"errors":0}}'),
    );
  });

  it("leaves the stored record as it was when storage refuses the write", () => {
    localStorage.setItem(KEY_STATS_KEY, '{"a":{"hits":1,"errors":0}}');
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(() => recordKeyStat("a", true)).not.toThrow();
    expect(loadKeyStats()).toEqual({ a: { hits: 1, errors: 0 } });
  });
});

describe("daily streak", () => {
  it("follows UTC days: first run, same day, next day, a missed day", () => {
    vi.useFakeTimers();
    at("2026-03-01T10:00:00Z");
    expect(touchStreak()).toBe(1);
    expect(localStorage.getItem(STREAK_KEY)).toBe('{"lastDate":"2026-03-01","streakDays":1}');

    at("2026-03-01T23:59:00Z");
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    expect(touchStreak()).toBe(1);
    expect(setItem).not.toHaveBeenCalled();
    setItem.mockRestore();

    at("2026-03-02T00:01:00Z");
    expect(touchStreak()).toBe(2);
    expect(getCurrentStreak()).toBe(2);

    at("2026-03-03T12:00:00Z");
    expect(getCurrentStreak()).toBe(2);
    at("2026-03-04T00:00:00Z");
    expect(getCurrentStreak()).toBe(0);
    expect(localStorage.getItem(STREAK_KEY)).toBe('{"lastDate":"2026-03-02","streakDays":2}');
    expect(touchStreak()).toBe(1);
  });

  it("counts runs at 23:00 and 04:00 the next morning at UTC+05:30 as one day", () => {
    vi.useFakeTimers();
    at("2026-03-01T17:30:00Z"); // 23:00 at +05:30
    expect(touchStreak()).toBe(1);
    at("2026-03-01T22:30:00Z"); // 04:00 the next morning at +05:30
    expect(touchStreak()).toBe(1);
  });

  it.each([
    ["not JSON", "{oops"],
    ["without a date", '{"streakDays":4}'],
    ["with a date of another form", '{"lastDate":"1/3/2026","streakDays":4}'],
    ["with zero days", '{"lastDate":"2026-03-01","streakDays":0}'],
    ["with fractional days", '{"lastDate":"2026-03-01","streakDays":2.5}'],
  ])("treats a record %s as absent", (_what, stored) => {
    vi.useFakeTimers();
    at("2026-03-01T12:00:00Z");
    localStorage.setItem(STREAK_KEY, stored);
    expect(getCurrentStreak()).toBe(0);
    expect(touchStreak()).toBe(1);
    expect(localStorage.getItem(STREAK_KEY)).toBe('{"lastDate":"2026-03-01","streakDays":1}');
  });

  it("gives 1 and writes nothing when storage fails", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(touchStreak()).toBe(1);
    expect(getCurrentStreak()).toBe(0);
    expect(loadKeyStats()).toEqual({});
  });
});

describe("clearing", () => {
  it("removes both records", () => {
    recordKeyStat("a", false);
    touchStreak();
    clearKeyStatsAndStreak();
    expect(loadKeyStats()).toEqual({});
    expect(getCurrentStreak()).toBe(0);
    expect(localStorage.getItem(KEY_STATS_KEY)).toBeNull();
    expect(localStorage.getItem(STREAK_KEY)).toBeNull();
  });
});
