// The time choices a run offers on the lessons and the practice screen.
export interface RunTimeLimit {
  label: string;
  /** Whole seconds; null runs without a limit. */
  seconds: number | null;
}

export const RUN_TIME_LIMITS: readonly RunTimeLimit[] = [
  { label: "No Limit", seconds: null },
  { label: "1 min", seconds: 60 },
  { label: "2 min", seconds: 120 },
  { label: "3 min", seconds: 180 },
  { label: "5 min", seconds: 300 },
  { label: "10 min", seconds: 600 },
];
