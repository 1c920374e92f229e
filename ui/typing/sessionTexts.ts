// Texts of the typing session that carry Devanagari or typographic marks, copied from the product texts.

export const SHORTCUTS_TITLE_SUFFIX = " — Shortcuts & संयुक्ताक्षर चार्ट";
export const SHORTCUTS_NUMPAD_NOTE = "Windows में Alt+Numpad कोड के लिए Left Alt + NumLock ON का उपयोग करें";
export const PENDING_SHORT_I_BADGE = "Pending: ि (type consonant next)";
export const MISTYPED_TITLE_SUFFIX = " — Mistyped Words";
export const PAUSED_RESUME_LABEL = "Paused — Click to Resume";
