// One signed install at a time for the whole interface. The root's update banner, the dashboard's update
// card and the settings screen each offer "Install"; they all start it here and all show the same progress,
// so a second press anywhere cannot start a second download or installer while one is running.
import { useSyncExternalStore } from "react";
import type { SignedUpdate } from "./frameworkUpdater";
import { errorText } from "./ipc";
import { installSignedUpdate } from "./updates";

export interface SignedInstall {
  /** An install is running, or has finished and the restart was requested. */
  installing: boolean;
  /** Its progress line, or "Install failed: ..." after a failure; null before any. */
  status: string | null;
}

const IDLE: SignedInstall = { installing: false, status: null };

let current: SignedInstall = IDLE;
let running: Promise<void> | null = null;
const listeners = new Set<() => void>();

function publish(next: SignedInstall) {
  current = next;
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/**
 * Downloads, installs and restarts into `update`, unless an install is already running: then the running
 * one is what the caller gets. A failure is not thrown; it becomes the status "Install failed: ...".
 */
export function startSignedInstall(update: SignedUpdate): Promise<void> {
  if (running) return running;
  publish({ installing: true, status: null });
  running = installSignedUpdate(update, (status) => publish({ installing: true, status }))
    .catch((error: unknown) => publish({ installing: false, status: `Install failed: ${errorText(error)}` }))
    .finally(() => {
      running = null;
    });
  return running;
}

/** A new update check forgets the outcome of an earlier install; one that is running is kept. */
export function forgetFinishedInstall(): void {
  if (!running && current !== IDLE) publish(IDLE);
}

/** The shared install's state, followed while the caller is mounted. */
export function useSignedInstall(): SignedInstall {
  return useSyncExternalStore(subscribe, () => current);
}
