import { useState } from "react";
import { useStudentSwitch } from "../app/useStudentSwitch";
import { useRunEnded } from "./useRunEnded";

/**
 * A finished run's card and figures belong to the student who typed it: after a switch of student the
 * session is mounted anew (give it `sessionKey` as its key) and the next student starts a fresh run. A run
 * still being typed goes on; it is stored for whoever is active when it ends. `onSwitch` runs on every switch.
 * The session reports its runs through `onNewRun` and `onRunEnded`.
 */
export function useFreshRunAfterSwitch(studentId: string, onSwitch: () => void) {
  const { hasEnded, onNewRun, onRunEnded } = useRunEnded();
  const [sessionKey, setSessionKey] = useState(0);
  useStudentSwitch(studentId, () => {
    onSwitch();
    if (!hasEnded()) return;
    onNewRun();
    setSessionKey((key) => key + 1);
  });
  return { sessionKey, onNewRun, onRunEnded };
}
