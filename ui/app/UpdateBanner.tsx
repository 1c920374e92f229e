import { useRef } from "react";
import type { SignedUpdate } from "./frameworkUpdater";
import { ignoreRepeatClicks } from "./repeatClick";
import type { UpdateCheckResult } from "./types";
import { useScrollTabStop } from "./useScrollTabStop";
import { VIEW_CONTROLS } from "./useViewFocus";

const BANNER_BUTTON =
  "inline-flex items-center rounded-lg bg-forest-800 px-3 py-1.5 text-xs font-semibold text-white hover:bg-forest-900 transition-colors cursor-pointer";

export interface UpdateBannerProps {
  update: UpdateCheckResult;
  signedUpdate: SignedUpdate | null;
  installing: boolean;
  installStatus: string | null;
  onInstall: () => void;
  onDownload: () => void;
  onLater: () => void;
}

/** The notice above every screen while an update is known and not dismissed. */
export function UpdateBanner({
  update,
  signedUpdate,
  installing,
  installStatus,
  onInstall,
  onDownload,
  onLater,
}: UpdateBannerProps) {
  const ref = useRef<HTMLDivElement>(null);
  // "Later" takes the banner and its own button away: the focus moves on to the screen below, as a Tab
  // would have, instead of falling to the top of the page.
  const later = () => {
    const banner = ref.current;
    const next =
      banner?.contains(document.activeElement) === true
        ? [...(banner.closest("main")?.querySelectorAll<HTMLElement>(VIEW_CONTROLS) ?? [])].find((el) => !banner.contains(el))
        : undefined;
    onLater();
    // The page moves up by the banner's height: a double click's second click would press whatever comes
    // under the pointer (a run's Exit, a Print).
    ignoreRepeatClicks();
    next?.focus({ preventScroll: true });
  };
  return (
    <div
      ref={ref}
      role="status"
      className="no-print mb-4 flex flex-col sm:flex-row sm:items-center sm:justify-between gap-3 rounded-xl border border-amber-300 bg-amber-50 px-4 py-3 text-sm text-amber-950 shadow-xs"
    >
      {/* Notes and versions come from the server: a long link or token must wrap, not widen every screen. */}
      <div className="min-w-0 break-words">
        <p className="font-semibold">
          New Software Update Available: v{update.latestVersion}{" "}
          <span className="text-xs font-normal">(Current: v{update.currentVersion})</span>
        </p>
        {update.releaseNotes && <ReleaseNotes notes={update.releaseNotes} />}
      </div>
      <div className="flex flex-col items-start sm:items-end gap-1.5 shrink-0">
        <div className="flex items-center gap-2">
          {signedUpdate ? (
            <button type="button" className={`${BANNER_BUTTON} disabled:opacity-60`} disabled={installing} onClick={onInstall}>
              {installing ? "Installing..." : `Install v${signedUpdate.version} & Restart`}
            </button>
          ) : (
            <button type="button" className={BANNER_BUTTON} onClick={onDownload}>
              Download Update
            </button>
          )}
          {!installing && (
            <button
              type="button"
              className="rounded-lg border border-amber-300 bg-white px-2.5 py-1.5 text-xs font-medium text-amber-900 hover:bg-amber-100 cursor-pointer"
              onClick={later}
            >
              Later
            </button>
          )}
        </div>
        {installStatus && <p className="text-xs">{installStatus}</p>}
      </div>
    </div>
  );
}

/**
 * A long changelog scrolls inside a few lines instead of pushing every screen (and the banner's own
 * buttons) down; only then is it a tab stop, so the keyboard can scroll it too.
 */
function ReleaseNotes({ notes }: { notes: string }) {
  const ref = useRef<HTMLParagraphElement>(null);
  const tabIndex = useScrollTabStop(ref, notes);
  return (
    <p ref={ref} className="mt-1 max-h-24 overflow-y-auto text-xs whitespace-pre-line" tabIndex={tabIndex}>
      {notes}
    </p>
  );
}
