// The library of custom passages in web local storage, shared by every profile of the installation.
// The stored array is worked on as it stands: an element this version cannot read is skipped when the
// list is shown but written back untouched, so nothing stored is ever thrown away by a read.
import type { Passage } from "../app/types";
import { blankToType } from "../typing/keyboardText";
import { CUSTOM_TITLE_FALLBACK, countWords, type TestLanguage } from "./typingTest";

export const CUSTOM_PASSAGES_KEY = "velmoran_custom_passages_v1";
const ID_PREFIX = "custom-";

/** The stored array as read; empty when absent, unreadable or not an array. */
export function readStoredLibrary(storage: Storage | null = safeLocalStorage()): unknown[] {
  try {
    const raw = storage?.getItem(CUSTOM_PASSAGES_KEY);
    if (raw === null || raw === undefined) return [];
    const parsed: unknown = JSON.parse(raw);
    return Array.isArray(parsed) ? parsed : [];
  } catch {
    return [];
  }
}

/** Writes the whole array; false when storage refuses it (full or blocked). */
export function writeStoredLibrary(library: readonly unknown[], storage: Storage | null = safeLocalStorage()): boolean {
  try {
    if (!storage) return false;
    storage.setItem(CUSTOM_PASSAGES_KEY, JSON.stringify(library));
    return true;
  } catch {
    return false;
  }
}

function safeLocalStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

const TEXT_FIELDS = ["id", "title", "language", "category", "difficulty", "contentText"] as const;

/** One stored element as a custom passage, or null when it is not of that form. */
export function readCustomPassage(element: unknown): Passage | null {
  if (typeof element !== "object" || element === null || Array.isArray(element)) return null;
  const record = element as Record<string, unknown>;
  for (const field of TEXT_FIELDS) if (typeof record[field] !== "string") return null;
  const { wordCount } = record;
  if (typeof wordCount !== "number" || !Number.isInteger(wordCount) || wordCount < 0) return null;
  const passage = {
    id: record.id as string,
    title: record.title as string,
    language: record.language as string,
    category: record.category as string,
    difficulty: record.difficulty as string,
    contentText: record.contentText as string,
    wordCount,
  };
  // A custom id keeps it apart from the core's passages; a blank text could not be typed.
  if (!passage.id.startsWith(ID_PREFIX) || blankToType(passage.contentText)) return null;
  return passage;
}

/** The custom passages of the stored array, newest first; an id seen before is not offered again. */
export function customPassagesOf(library: readonly unknown[]): Passage[] {
  const seen = new Set<string>();
  const list: Passage[] = [];
  for (const element of library) {
    const passage = readCustomPassage(element);
    if (!passage || seen.has(passage.id)) continue;
    seen.add(passage.id);
    list.push(passage);
  }
  return list;
}

function storedIds(library: readonly unknown[]): Set<string> {
  const ids = new Set<string>();
  for (const element of library) {
    const id = (element as { id?: unknown } | null)?.id;
    if (typeof id === "string") ids.add(id);
  }
  return ids;
}

/** "custom-" and the time in milliseconds; a later millisecond when that id is taken already. */
export function newCustomId(library: readonly unknown[], nowMs: number): string {
  const taken = storedIds(library);
  let ms = Math.trunc(nowMs);
  while (taken.has(`${ID_PREFIX}${ms}`)) ms += 1;
  return `${ID_PREFIX}${ms}`;
}

export interface CustomForm {
  title: string;
  text: string;
}

function formFields(form: CustomForm): Pick<Passage, "title" | "contentText" | "wordCount"> {
  const contentText = form.text.trim();
  return { title: form.title.trim() || CUSTOM_TITLE_FALLBACK, contentText, wordCount: countWords(contentText) };
}

/** Adds a passage made from the form at the front of the library. */
export function addCustomPassage(
  library: readonly unknown[],
  form: CustomForm,
  language: TestLanguage,
  nowMs: number,
): { library: unknown[]; passage: Passage } {
  const { title, contentText, wordCount } = formFields(form);
  // Key order as the core writes a passage, so stored records read alike.
  const passage: Passage = {
    id: newCustomId(library, nowMs),
    title,
    language,
    category: "custom",
    difficulty: "custom",
    contentText,
    wordCount,
  };
  return { library: [passage, ...library], passage };
}

/** Removes the custom passage with this id; elements of other forms stay. */
export function deleteCustomPassage(library: readonly unknown[], id: string): unknown[] {
  return library.filter((element) => readCustomPassage(element)?.id !== id);
}
