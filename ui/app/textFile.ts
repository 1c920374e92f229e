// Reading a text file that a student imports as a passage. Only well-formed Unicode text is taken: a
// file in a legacy code page would turn into mojibake that cannot be typed, so it is refused with a
// message instead of being guessed at.

/** The largest file taken: far more than any passage, small enough to keep the typing view responsive. */
export const MAX_TEXT_FILE_BYTES = 1024 * 1024;

export const TEXT_FILE_TOO_LARGE_MESSAGE = "This file is larger than 1 MiB. Choose a smaller text file.";
export const TEXT_FILE_NOT_TEXT_MESSAGE =
  "This file is not UTF-8 or UTF-16 text. Save it as UTF-8 text (.txt) and import it again.";
export const TEXT_FILE_UNREADABLE_MESSAGE = "This file could not be read. Choose the file again.";

export type TextFileRead = { ok: true; text: string } | { ok: false; message: string };

/**
 * Decodes the bytes of a text file: UTF-16 when it starts with a byte-order mark (either byte order),
 * otherwise UTF-8 (a UTF-8 byte-order mark is dropped). Windows line ends become "\n". Null when the
 * bytes are not valid text in that encoding or hold a NUL character.
 */
export function decodeTextBytes(bytes: Uint8Array): string | null {
  let encoding = "utf-8";
  if (bytes.length >= 2 && bytes[0] === 0xff && bytes[1] === 0xfe) encoding = "utf-16le";
  else if (bytes.length >= 2 && bytes[0] === 0xfe && bytes[1] === 0xff) encoding = "utf-16be";
  let text: string;
  try {
    // The decoder drops the byte-order mark that matches its encoding; fatal turns any malformed
    // sequence into an error rather than a replacement character.
    text = new TextDecoder(encoding, { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
  // A NUL never stands in a text file; it marks UTF-16 without a byte-order mark or a binary file.
  if (text.includes("\u0000")) return null;
  return text.replace(/\r\n/g, "\n");
}

// FileReader rather than Blob.arrayBuffer: every web view the interface runs in has it.
function readBytes(file: Blob): Promise<ArrayBuffer> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      if (reader.result instanceof ArrayBuffer) resolve(reader.result);
      else reject(new Error("The file was not read as bytes."));
    };
    reader.onerror = () => reject(reader.error ?? new Error("The file could not be read."));
    reader.readAsArrayBuffer(file);
  });
}

/** Reads a chosen file under the import rule; the refusal carries the message to show. */
export async function readTextFile(file: Blob): Promise<TextFileRead> {
  if (file.size > MAX_TEXT_FILE_BYTES) return { ok: false, message: TEXT_FILE_TOO_LARGE_MESSAGE };
  let buffer: ArrayBuffer;
  try {
    buffer = await readBytes(file);
  } catch {
    return { ok: false, message: TEXT_FILE_UNREADABLE_MESSAGE };
  }
  // The size is checked again on the bytes read, in case the file grew after it was chosen.
  if (buffer.byteLength > MAX_TEXT_FILE_BYTES) return { ok: false, message: TEXT_FILE_TOO_LARGE_MESSAGE };
  const text = decodeTextBytes(new Uint8Array(buffer));
  return text === null ? { ok: false, message: TEXT_FILE_NOT_TEXT_MESSAGE } : { ok: true, text };
}

/** A file's name as a passage title: the name less a final ".txt", in any letter case. */
export function titleFromFileName(name: string): string {
  return name.replace(/\.txt$/i, "");
}
