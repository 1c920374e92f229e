import { describe, expect, it } from "vitest";
import { filterLanguage, keyTone, weakKeyLanguage } from "./heatMap";

describe("heat map", () => {
  it.each([
    [0, "red"],
    [84, "red"],
    [85, "amber"],
    [94, "amber"],
    [95, "green"],
    [100, "green"],
  ])("accuracy %d%% is %s", (pct, tone) => {
    expect(keyTone(pct)).toBe(tone);
  });

  it.each([
    ["all", ["q", "क"], "hi"],
    ["all", ["q", ";"], "en"],
    ["all", [], "en"],
    ["hi", [], "hi"],
    ["hi", ["q"], "hi"],
    ["en", ["क"], "en"],
  ] as const)("filter %s with keys %j asks the coach for %s", (filter, keys, language) => {
    expect(weakKeyLanguage(filter, keys.map((key) => ({ key })))).toBe(language);
  });

  it("reads every key for the filter all", () => {
    expect([filterLanguage("all"), filterLanguage("hi"), filterLanguage("en")]).toEqual([undefined, "hi", "en"]);
  });
});
