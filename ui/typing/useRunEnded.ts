import { useRef } from "react";

/**
 * Whether the run on screen has ended, as the session reports its runs: give it `onNewRun` and `onRunEnded`.
 * A result still shown belongs to an earlier run once "Practice Again" or "Restart" has begun the next one.
 */
export function useRunEnded() {
  const ended = useRef(false);
  return {
    hasEnded: () => ended.current,
    onNewRun: () => {
      ended.current = false;
    },
    onRunEnded: () => {
      ended.current = true;
    },
  };
}
