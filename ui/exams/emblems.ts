// The circular badges of the exam presets. Colours are Tailwind classes written out in full, so that the
// stylesheet build keeps them.

export interface EmblemStyle {
  label: string;
  sub?: string;
  /** Gradient stops, drawn towards the lower right. */
  gradient: string;
  ring: string;
  labelColor: string;
}

export const EXAM_EMBLEM_STYLES = {
  all_in_one: {
    label: "ALL IN ONE",
    sub: "PATTERN",
    gradient: "from-red-700 to-rose-800",
    ring: "border-red-300",
    labelColor: "text-white",
  },
  ssc: {
    label: "SSC",
    sub: "INDIA",
    gradient: "from-amber-600 via-red-700 to-amber-800",
    ring: "border-amber-300",
    labelColor: "text-amber-100",
  },
  bsf: {
    label: "BSF",
    sub: "CAPF",
    gradient: "from-amber-500 to-yellow-700",
    ring: "border-amber-200",
    labelColor: "text-white",
  },
  rrb: { label: "RRB", sub: "NTPC", gradient: "from-red-600 to-red-800", ring: "border-red-200", labelColor: "text-white" },
  police: {
    label: "POLICE",
    sub: "HCM",
    gradient: "from-blue-800 via-indigo-800 to-red-700",
    ring: "border-amber-300",
    labelColor: "text-amber-200",
  },
  aiims: {
    label: "AIIMS",
    sub: "CRE",
    gradient: "from-sky-600 to-cyan-800",
    ring: "border-sky-200",
    labelColor: "text-white",
  },
  kvs: {
    label: "KVS",
    sub: "NVS",
    gradient: "from-indigo-700 to-violet-800",
    ring: "border-amber-300",
    labelColor: "text-amber-200",
  },
  dsssb: {
    label: "DSSSB",
    sub: "DELHI",
    gradient: "from-slate-700 to-zinc-900",
    ring: "border-rose-300",
    labelColor: "text-rose-200",
  },
  court: {
    label: "HIGH",
    sub: "COURT",
    gradient: "from-sky-800 to-slate-900",
    ring: "border-sky-300",
    labelColor: "text-sky-100",
  },
  beltron: {
    label: "BELTRON",
    sub: "BIHAR",
    gradient: "from-rose-600 to-red-800",
    ring: "border-rose-200",
    labelColor: "text-white",
  },
  cpct: {
    label: "CPCT",
    sub: "MPSeDC",
    gradient: "from-cyan-700 to-teal-900",
    ring: "border-cyan-300",
    labelColor: "text-cyan-100",
  },
  state: {
    label: "STATE",
    sub: "GOVT",
    gradient: "from-emerald-700 to-forest-900",
    ring: "border-emerald-300",
    labelColor: "text-emerald-100",
  },
  numbers: {
    label: "123",
    sub: "NUM",
    gradient: "from-amber-600 to-orange-800",
    ring: "border-amber-200",
    labelColor: "text-white",
  },
} as const satisfies Record<string, EmblemStyle>;

export type EmblemKey = keyof typeof EXAM_EMBLEM_STYLES;

/** The emblem's style; an unknown key draws the state emblem. */
export function emblemStyle(key: string | undefined): EmblemStyle {
  return key !== undefined && Object.hasOwn(EXAM_EMBLEM_STYLES, key)
    ? EXAM_EMBLEM_STYLES[key as EmblemKey]
    : EXAM_EMBLEM_STYLES.state;
}

const TAG_TONES: Readonly<Record<string, string>> = {
  HI: "bg-amber-100 text-amber-900 border-amber-300",
  NUM: "bg-orange-100 text-orange-900 border-orange-300",
};

/** The colours of the language tag: amber for Hindi, orange for numbers, forest for the rest. */
export function tagTone(tag: string): string {
  return Object.hasOwn(TAG_TONES, tag) ? TAG_TONES[tag] : "bg-forest-100 text-forest-900 border-forest-300";
}
