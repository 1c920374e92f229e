// The desktop framework's updater and process-control operations, as the update helpers use them.
import { invoke } from "./ipc";

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

/** A newer signed package found by the framework updater. */
export interface SignedUpdate {
  version: string;
  body?: string | null;
  currentVersion: string;
  date?: string | null;
  rawJson: Record<string, unknown>;
  /** Downloads the package, verifies its signature and installs it, reporting progress events. */
  downloadAndInstall(onEvent: (event: DownloadEvent) => void): Promise<void>;
}

/**
 * Asks the framework updater for a newer signed package for this platform.
 * The desktop host has no updater plugin yet, so there is never a signed package and the callers
 * fall back to the core's own update check.
 */
export async function checkSignedUpdate(): Promise<SignedUpdate | null> {
  return null;
}

/** Restarts the application so that an installed version runs. */
export async function restartApp(): Promise<void> {
  await invoke("plugin:process|restart");
}
