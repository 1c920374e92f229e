import { useEffect, useEffectEvent, useRef } from "react";

/** Calls `onSwitch` after each change of the active student, not on the first render. */
export function useStudentSwitch(studentId: string, onSwitch: () => void): void {
  const shown = useRef(studentId);
  const switched = useEffectEvent(onSwitch);
  useEffect(() => {
    if (shown.current === studentId) return;
    shown.current = studentId;
    switched();
  }, [studentId]);
}
