// Preferences of the typing session kept in web local storage. Every read falls back to the default
// and every write may fail silently: a refused storage never stops a run.

export const SOUND_KEY = "velmoran_sound";
export const SOUND_VOLUME_KEY = "velmoran_sound_vol";
export const DARK_TYPING_KEY = "velmoran_dark_typing";
export const HINDI_FONT_KEY = "velmoran_hindi_font";

export type SoundVolume = 0.4 | 1 | 1.8;
export type HindiFont = "mangal" | "nirmala" | "noto";

export const VOLUME_STEPS: readonly SoundVolume[] = [0.4, 1, 1.8];
export const VOLUME_LABELS: Readonly<Record<SoundVolume, string>> = { 0.4: "Low", 1: "Med", 1.8: "High" };

export const HINDI_FONTS: readonly { value: HindiFont; label: string; family: string }[] = [
  { value: "mangal", label: "Mangal", family: "'Mangal', 'Nirmala UI', 'Noto Sans Devanagari', sans-serif" },
  { value: "nirmala", label: "Nirmala UI", family: "'Nirmala UI', 'Mangal', sans-serif" },
  { value: "noto", label: "Noto Sans", family: "'Noto Sans Devanagari', 'Nirmala UI', 'Mangal', sans-serif" },
];

function read(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // The preference lasts for this view only.
  }
}

export function readSoundOn(): boolean {
  return read(SOUND_KEY) !== "false";
}

export function storeSoundOn(on: boolean): void {
  write(SOUND_KEY, on ? "true" : "false");
}

export function readVolume(): SoundVolume {
  const text = read(SOUND_VOLUME_KEY);
  const value = text === null || text.trim() === "" ? NaN : Number(text);
  return VOLUME_STEPS.find((step) => step === value) ?? 1;
}

export function nextVolume(volume: SoundVolume): SoundVolume {
  return VOLUME_STEPS[(VOLUME_STEPS.indexOf(volume) + 1) % VOLUME_STEPS.length];
}

export function storeVolume(volume: SoundVolume): void {
  write(SOUND_VOLUME_KEY, String(volume));
}

export function readDarkSurface(): boolean {
  return read(DARK_TYPING_KEY) === "1";
}

export function storeDarkSurface(on: boolean): void {
  write(DARK_TYPING_KEY, on ? "1" : "0");
}

export function readHindiFont(): HindiFont {
  const text = read(HINDI_FONT_KEY);
  return text === "nirmala" || text === "noto" ? text : "mangal";
}

export function storeHindiFont(font: HindiFont): void {
  write(HINDI_FONT_KEY, font);
}

export function hindiFontFamily(font: HindiFont): string {
  return (HINDI_FONTS.find((entry) => entry.value === font) ?? HINDI_FONTS[0]).family;
}
