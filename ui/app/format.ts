// Number and time forms that several screens share.

/**
 * Rounds on the decimal text rather than the binary value, so a stored 96.35 reads as 96.4 and 2.5 as 3:
 * halves go up, as the figures are shown everywhere.
 */
function roundHalfUp(value: number, digits: number): number {
  if (!Number.isFinite(value)) return 0;
  const shifted = shiftDecimal(value, digits);
  // Near the largest double the shift overflows; such a value has no decimals left to round.
  if (!Number.isFinite(shifted)) return value;
  const rounded = shiftDecimal(Math.round(shifted), -digits);
  return Object.is(rounded, -0) ? 0 : rounded;
}

/** value × 10^by, on the decimal text; a text already in exponent form ("1e-7") has its exponent moved. */
function shiftDecimal(value: number, by: number): number {
  const [mantissa, exponent = "0"] = String(value).split("e");
  return Number(`${mantissa}e${Number(exponent) + by}`);
}

/** The nearest whole number, halves upward. */
export function nearest(value: number): number {
  return roundHalfUp(value, 0);
}

/** Exactly one decimal, halves upward: 96.25 gives "96.3", 88 gives "88.0". */
export function oneDecimal(value: number): string {
  return roundHalfUp(value, 1).toFixed(1);
}

// The core writes RFC 3339 texts with "+00:00" and up to nine fraction digits, column defaults end in "Z",
// and a few rows carry SQLite's "YYYY-MM-DD HH:MM:SS" (UTC, without a zone). Browsers differ on which of
// these Date.parse takes, so they are read here.
const CORE_TIME =
  /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)?\s*(Z|z|[+-]\d{2}:?\d{2})?$/;

/** Reads a time text of the core; null when it is not one. A text without a zone is UTC. */
export function parseCoreTime(text: string | null | undefined): Date | null {
  if (typeof text !== "string") return null;
  const m = CORE_TIME.exec(text.trim());
  if (!m) return null;
  const [, y, mo, d, h = "0", mi = "0", s = "0", fraction = "", zone = "Z"] = m;
  const year = Number(y);
  const month = Number(mo);
  const day = Number(d);
  const hour = Number(h);
  const minute = Number(mi);
  const second = Number(s);
  if (month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59) return null;
  const ms = fraction ? Math.floor(Number(`0.${fraction}`) * 1000) : 0;
  const utc = Date.UTC(year, month - 1, day, hour, minute, second, ms);
  const check = new Date(utc);
  // Date.UTC rolls 31 February over into March; such a text is not a date.
  if (check.getUTCFullYear() !== year || check.getUTCMonth() !== month - 1 || check.getUTCDate() !== day) return null;
  let offsetMinutes = 0;
  if (zone !== "Z" && zone !== "z") {
    const sign = zone.startsWith("-") ? -1 : 1;
    const digits = zone.slice(1).replace(":", "");
    const oh = Number(digits.slice(0, 2));
    const om = Number(digits.slice(2, 4));
    if (oh > 23 || om > 59) return null;
    offsetMinutes = sign * (oh * 60 + om);
  }
  return new Date(utc - offsetMinutes * 60_000);
}

/** Shows a core time text through `format`; a text that does not read is shown as it is. */
export function formatCoreTime(text: string | null | undefined, format: (date: Date) => string): string {
  const date = parseCoreTime(text);
  return date ? format(date) : (text ?? "");
}
