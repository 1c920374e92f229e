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

/** What the host's check answers with when a newer package exists: the handle's data and its id. */
interface UpdateMetadata {
  rid: number;
  version: string;
  body?: string | null;
  currentVersion: string;
  date?: string | null;
  rawJson: Record<string, unknown>;
}

async function downloadAndInstall(rid: number, onEvent: (event: DownloadEvent) => void): Promise<void> {
  const ipc = window.__VELMORAN_IPC__;
  const channel = ipc?.channel?.((message) => onEvent(message as DownloadEvent));
  try {
    await invoke("plugin:updater|download_and_install", { rid, onEvent: channel ?? null });
  } finally {
    if (channel !== undefined) ipc?.closeChannel?.(channel);
  }
}

/** Asks the framework updater for a newer signed package for this platform; null when there is none. */
export async function checkSignedUpdate(): Promise<SignedUpdate | null> {
  const found = await invoke<UpdateMetadata | null>("plugin:updater|check");
  if (!found) return null;
  const { rid, ...metadata } = found;
  return { ...metadata, downloadAndInstall: (onEvent) => downloadAndInstall(rid, onEvent) };
}

/** Restarts the application so that an installed version runs. */
export async function restartApp(): Promise<void> {
  await invoke("plugin:process|restart");
}
