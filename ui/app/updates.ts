// Finding and installing application updates: the framework's signed updater first, the core's own
// (unsigned) check as the fallback.
import { checkAppUpdates, isDesktop } from "./commandApi";
import { checkSignedUpdate, restartApp, type SignedUpdate } from "./frameworkUpdater";
import { errorText } from "./ipc";
import type { UpdateCheckResult } from "./types";

export interface UpdateCheck {
  result: UpdateCheckResult;
  signedUpdate: SignedUpdate | null;
}

export async function checkForUpdate(apiBaseUrl: string, currentVersion: string): Promise<UpdateCheck> {
  if (isDesktop()) {
    try {
      const update = await checkSignedUpdate();
      if (update) {
        return {
          signedUpdate: update,
          result: {
            updateAvailable: true,
            currentVersion,
            latestVersion: update.version,
            releaseNotes: update.body ?? null,
            downloadUrl: null,
            message: `Signed update v${update.version} is ready to install.`,
          },
        };
      }
    } catch {
      // The framework check failing is not reported: the core's check decides and its message says why.
    }
  }
  const result = await checkAppUpdates(apiBaseUrl);
  return { result, signedUpdate: null };
}

/** What a check that failed shows: no update, and the failure's text. */
export function failedUpdateCheck(currentVersion: string, error: unknown): UpdateCheckResult {
  return {
    updateAvailable: false,
    currentVersion,
    latestVersion: null,
    releaseNotes: null,
    downloadUrl: null,
    message: errorText(error),
  };
}

export async function installSignedUpdate(update: SignedUpdate, setStatus: (status: string) => void): Promise<void> {
  let received = 0;
  let total = 0;
  setStatus("Downloading signed update...");
  await update.downloadAndInstall((event) => {
    switch (event.event) {
      case "Started":
        total = event.data.contentLength ?? 0;
        setStatus("Downloading signed update (0%)...");
        break;
      case "Progress":
        received += event.data.chunkLength;
        if (total > 0) {
          const percent = Math.min(100, Math.round((received / total) * 100));
          setStatus(`Downloading signed update (${percent}%)...`);
        }
        break;
      case "Finished":
        setStatus("Installing update and restarting...");
        break;
    }
  });
  await restartApp();
}

/**
 * The download page of a server: its address without trailing slashes, then "/downloads/". The address is
 * kept as the student typed it, and the browser opener takes only lower-case schemes, so the scheme is
 * written in lower case here ("HTTPS://host" is the same address).
 */
export function downloadPageOf(baseUrl: string): string {
  const page = `${baseUrl.replace(/\/+$/, "")}/downloads/`;
  return page.replace(/^https?:\/\//i, (scheme) => scheme.toLowerCase());
}
