import { describe, expect, it } from "vitest";
import {
  CUSTOM_PASSAGES_KEY,
  addCustomPassage,
  customPassagesOf,
  deleteCustomPassage,
  newCustomId,
  readStoredLibrary,
  writeStoredLibrary,
} from "./customPassages";

const good = (id: string, title = `Title ${id}`) => ({
  id,
  title,
  language: "en",
  category: "custom",
  difficulty: "custom",
  contentText: "some words here",
  wordCount: 3,
});

// A library as an older or damaged store may hold it: readable entries among unreadable ones.
const MIXED: unknown[] = [
  good("custom-3"),
  null,
  "a text",
  42,
  [good("custom-9")],
  { ...good("custom-4"), wordCount: "3" },
  { ...good("custom-5"), title: null },
  { ...good("custom-6"), contentText: "   " },
  { ...good("custom-7"), wordCount: 2.5 },
  good("passage-en-office"),
  good("custom-1"),
  good("custom-3", "A second entry with a taken id"),
  { ...good("custom-8"), contentText: "\u200b\ufeff\u200d" },
];

describe("reading the stored library", () => {
  it.each([
    ["absent", null, []],
    ["not JSON", "{not json", []],
    ["an object", JSON.stringify({ id: "custom-1" }), []],
    ["a number", "17", []],
    ["an array", JSON.stringify([good("custom-1")]), [good("custom-1")]],
  ])("takes a value that is %s", (_name, stored, expected) => {
    if (stored !== null) localStorage.setItem(CUSTOM_PASSAGES_KEY, stored);
    expect(readStoredLibrary()).toEqual(expected);
  });

  it("offers only elements of the passage form, each id once, in stored order", () => {
    expect(customPassagesOf(MIXED)).toEqual([good("custom-3"), good("custom-1")]);
  });

  it("treats a storage that cannot be read or written as empty and unwritable", () => {
    const broken = {
      getItem: () => {
        throw new Error("blocked");
      },
      setItem: () => {
        throw new Error("QuotaExceededError");
      },
    } as unknown as Storage;
    expect(readStoredLibrary(broken)).toEqual([]);
    expect(writeStoredLibrary([good("custom-1")], broken)).toBe(false);
    expect(writeStoredLibrary([good("custom-1")])).toBe(true);
    expect(JSON.parse(localStorage.getItem(CUSTOM_PASSAGES_KEY) ?? "")).toEqual([good("custom-1")]);
  });
});

describe("changing the library", () => {
  it("adds a passage at the front and keeps unreadable elements as they were", () => {
    const { library, passage } = addCustomPassage(MIXED, { title: "  Leave Letter  ", text: "\n Dear  Sir,\n I request \n" }, "hi", 1_765_700_000_000);
    expect(passage).toEqual({
      id: "custom-1765700000000",
      title: "Leave Letter",
      language: "hi",
      category: "custom",
      difficulty: "custom",
      contentText: "Dear  Sir,\n I request",
      wordCount: 4,
    });
    expect(Object.keys(passage)).toEqual(["id", "title", "language", "category", "difficulty", "contentText", "wordCount"]);
    expect(library).toEqual([passage, ...MIXED]);
  });

  it("names a passage with a blank title Custom Passage", () => {
    expect(addCustomPassage([], { title: "   ", text: "x" }, "en", 5).passage.title).toBe("Custom Passage");
  });

  it("never repeats an id, even within one millisecond", () => {
    let library: unknown[] = [{ id: "custom-100" }];
    const ids: string[] = [];
    for (let i = 0; i < 3; i += 1) {
      const added = addCustomPassage(library, { title: "t", text: "x" }, "en", 100);
      library = added.library;
      ids.push(added.passage.id);
    }
    expect(ids).toEqual(["custom-101", "custom-102", "custom-103"]);
    expect(newCustomId([], 7.9)).toBe("custom-7");
  });

  it("deletes a passage and keeps unreadable elements, also one with the same id", () => {
    const left = deleteCustomPassage(MIXED, "custom-3");
    expect(customPassagesOf(left)).toEqual([good("custom-1")]);
    expect(left).toEqual(MIXED.filter((_, i) => i !== 0 && i !== 11));
    expect(deleteCustomPassage(MIXED, "custom-4")).toEqual(MIXED);
  });
});
