import { describe, expect, it } from "vitest";
import { formatCoreTime, nearest, oneDecimal, parseCoreTime } from "./format";

describe("number forms", () => {
  it.each([
    [2.5, 3, "2.5"],
    [96.25, 96, "96.3"],
    [96.35, 96, "96.4"],
    [1.005, 1, "1.0"],
    [88, 88, "88.0"],
    [0, 0, "0.0"],
    [-0.04, 0, "0.0"],
    [Number.NaN, 0, "0.0"],
    [Number.POSITIVE_INFINITY, 0, "0.0"],
    // Values whose own text is in exponent form.
    [1e-7, 0, "0.0"],
    [-1e-7, 0, "0.0"],
    [4.5e-7, 0, "0.0"],
    [1e21, 1e21, "1e+21"],
    [1.8e307, 1.8e307, "1.8e+307"],
    [Number.MAX_VALUE, Number.MAX_VALUE, "1.7976931348623157e+308"],
  ])("%s gives %s and %s", (value, whole, decimal) => {
    expect(nearest(value)).toBe(whole);
    expect(oneDecimal(value)).toBe(decimal);
  });
});

describe("core time texts", () => {
  it.each([
    ["2026-12-14T10:20:30+00:00", "2026-12-14T10:20:30.000Z"],
    ["2026-12-14T10:20:30.123456789+00:00", "2026-12-14T10:20:30.123Z"],
    ["2026-12-14T10:20:30.5Z", "2026-12-14T10:20:30.500Z"],
    ["2026-12-14 10:20:30", "2026-12-14T10:20:30.000Z"],
    ["2026-12-14T10:20:30+05:30", "2026-12-14T04:50:30.000Z"],
    ["2026-12-14T10:20:30-0100", "2026-12-14T11:20:30.000Z"],
    ["2026-12-14", "2026-12-14T00:00:00.000Z"],
  ])("reads %s", (text, iso) => {
    expect(parseCoreTime(text)?.toISOString()).toBe(iso);
  });

  it.each(["", "yesterday", "2026-02-30T00:00:00Z", "2026-12-14T24:00:00Z", "2026-12-14T10:20:30.1234567890Z", "2026-13-01"])(
    "refuses %j and shows it as stored",
    (text) => {
      expect(parseCoreTime(text)).toBeNull();
      expect(formatCoreTime(text, () => "formatted")).toBe(text);
    },
  );

  it("formats a text that reads, and never shows Invalid Date", () => {
    expect(formatCoreTime("2026-12-14T10:20:30.000000+00:00", (d) => d.toISOString())).toBe("2026-12-14T10:20:30.000Z");
    expect(formatCoreTime(null, (d) => d.toISOString())).toBe("");
  });
});
