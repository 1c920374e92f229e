// Layout identifiers shared by every screen. Kruti Dev 010 has no stored layout row of its own:
// its runs are stored under the Remington GAIL id.
export type LayoutId = "en_qwerty" | "hi_inscript" | "hi_remington_gail" | "hi_krutidev_010";

export const LAYOUT_IDS: readonly LayoutId[] = ["en_qwerty", "hi_inscript", "hi_remington_gail", "hi_krutidev_010"];

export const LAYOUT_LABELS: Record<LayoutId, string> = {
  en_qwerty: "English (QWERTY)",
  hi_inscript: "Hindi (Inscript)",
  hi_remington_gail: "Hindi (Remington Gail)",
  hi_krutidev_010: "Hindi (Kruti Dev 010)",
};

export const LAYOUT_DB_IDS: Record<LayoutId, string> = {
  en_qwerty: "layout-en-qwerty",
  hi_inscript: "layout-hi-inscript",
  hi_remington_gail: "layout-hi-remington-gail",
  hi_krutidev_010: "layout-hi-remington-gail",
};
