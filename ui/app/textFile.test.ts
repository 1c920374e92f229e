import { describe, expect, it, vi } from "vitest";
import {
  MAX_TEXT_FILE_BYTES,
  TEXT_FILE_NOT_TEXT_MESSAGE,
  TEXT_FILE_TOO_LARGE_MESSAGE,
  TEXT_FILE_UNREADABLE_MESSAGE,
  decodeTextBytes,
  readTextFile,
  titleFromFileName,
} from "./textFile";

const utf8 = (text: string) => Array.from(new TextEncoder().encode(text));
function utf16(text: string, bigEndian: boolean): number[] {
  const bytes = bigEndian ? [0xfe, 0xff] : [0xff, 0xfe];
  for (let i = 0; i < text.length; i += 1) {
    const unit = text.charCodeAt(i);
    const pair = [unit >> 8, unit & 0xff];
    bytes.push(...(bigEndian ? pair : pair.reverse()));
  }
  return bytes;
}
const HINDI = "नियमित अभ्यास\r\nका महत्व";

describe("decoding the bytes of a text file", () => {
  it.each([
    ["plain UTF-8", utf8("Steady practice."), "Steady practice."],
    ["UTF-8 with Windows line ends", utf8(HINDI), "नियमित अभ्यास\nका महत्व"],
    ["UTF-8 with a byte-order mark", [0xef, 0xbb, 0xbf, ...utf8("abc")], "abc"],
    ["UTF-16 little-endian with a mark", utf16(HINDI, false), "नियमित अभ्यास\nका महत्व"],
    ["UTF-16 big-endian with a mark", utf16("a\r\nb", true), "a\nb"],
    ["a lone carriage return kept", utf8("a\rb"), "a\rb"],
    ["an empty file", [], ""],
  ])("%s", (_name, bytes, expected) => {
    expect(decodeTextBytes(new Uint8Array(bytes))).toBe(expected);
  });

  it.each([
    ["a Windows-1252 file", [0x63, 0x61, 0x66, 0xe9]],
    ["a truncated UTF-8 sequence", utf8("अ").slice(0, 2)],
    ["UTF-16 without a byte-order mark", utf16("ab", false).slice(2)],
    ["UTF-16 with an odd number of bytes", [...utf16("ab", false), 0x41]],
    ["UTF-16 with a lone surrogate", [0xff, 0xfe, 0x00, 0xd8, 0x41, 0x00]],
    ["a binary file", [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]],
    ["a file holding a NUL", utf8("ab\u0000c")],
  ])("refuses %s", (_name, bytes) => {
    expect(decodeTextBytes(new Uint8Array(bytes))).toBeNull();
  });
});

describe("reading a chosen file", () => {
  // Built from bytes: a File made from a long string is slow in the test environment.
  const letters = (count: number, ending: number[] = []) =>
    new File([new Uint8Array(count).fill(0x61), new Uint8Array(ending)], "long.txt");

  it("reads a file within the limit, the limit itself included", async () => {
    const read = await readTextFile(letters(MAX_TEXT_FILE_BYTES - 2, [0x0d, 0x0a]));
    expect(read).toEqual({ ok: true, text: "a".repeat(MAX_TEXT_FILE_BYTES - 2) + "\n" });
  });

  it.each([
    ["one byte over 1 MiB", letters(MAX_TEXT_FILE_BYTES + 1), TEXT_FILE_TOO_LARGE_MESSAGE],
    ["not Unicode text", new File([new Uint8Array([0x63, 0xe9, 0x20])], "old.txt"), TEXT_FILE_NOT_TEXT_MESSAGE],
  ])("refuses a file %s with its message", async (_name, file, message) => {
    expect(await readTextFile(file)).toEqual({ ok: false, message });
  });

  it("reports a file that cannot be read", async () => {
    const failing = vi.spyOn(FileReader.prototype, "readAsArrayBuffer").mockImplementation(function (this: FileReader) {
      queueMicrotask(() => this.onerror?.(new ProgressEvent("error") as ProgressEvent<FileReader>));
    });
    try {
      expect(await readTextFile(new File(["abc"], "gone.txt"))).toEqual({ ok: false, message: TEXT_FILE_UNREADABLE_MESSAGE });
    } finally {
      failing.mockRestore();
    }
  });
});

describe("titles from file names", () => {
  it.each([
    ["letter.txt", "letter"],
    ["NOTES.TXT", "NOTES"],
    ["archive.txt.txt", "archive.txt"],
    ["passage.text", "passage.text"],
    [".txt", ""],
  ])("%s gives %j", (name, title) => {
    expect(titleFromFileName(name)).toBe(title);
  });
});
