import { useEffect, useState } from "react";
import { DAY_MS, getCurrentStreak, utcDate } from "./keyStats";

// A computer that sleeps through midnight fires the day's timer only as late as it slept; an hourly look
// bounds that.
const LONGEST_WAIT_MS = 3_600_000;

const today = () => utcDate(Date.now());

/**
 * The current streak, read on every rendering (a progress reset clears it at once) and again as the UTC
 * day turns: a screen left open overnight shows it lapse.
 */
export function useCurrentStreak(): number {
  const [, setDay] = useState(today);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout>;
    const arm = () => {
      const untilNextDay = DAY_MS - (Date.now() % DAY_MS) + 1000;
      timer = setTimeout(() => {
        setDay(today());
        arm();
      }, Math.min(untilNextDay, LONGEST_WAIT_MS));
    };
    arm();
    return () => clearTimeout(timer);
  }, []);
  return getCurrentStreak();
}
