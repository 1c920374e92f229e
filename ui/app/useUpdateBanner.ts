// The root's update banner: what the checks at start and on reconnection found, "Later", and the
// banner's install (the one signed install the whole interface shares) or download.
import { useCallback, useState } from "react";
import { openExternalUrl } from "./commandApi";
import { APP_VERSION } from "./config";
import type { UpdateBannerProps } from "./UpdateBanner";
import { checkForUpdate, downloadPageOf, type UpdateCheck } from "./updates";
import { startSignedInstall, useSignedInstall } from "./updateInstall";
import { useFocusReturn } from "./useFocusReturn";
import { useMounted } from "./useMounted";

const ignore = () => undefined;

/** An update a check found, and the server that offers it. */
interface FoundUpdate extends UpdateCheck {
  apiBaseUrl: string;
}

export interface RootUpdate {
  /**
   * Looks for an update on the server. One that is found replaces the last one; found after the network
   * came back, it also brings back a banner put off with "Later". A check that finds none, or fails, changes
   * nothing.
   */
  check: (apiBaseUrl: string, backOnline: boolean) => void;
  /** What the banner shows while an update is known and not put off; null otherwise. */
  banner: UpdateBannerProps | null;
}

export function useUpdateBanner(): RootUpdate {
  const [found, setFound] = useState<FoundUpdate | null>(null);
  const [dismissed, setDismissed] = useState(false);
  const install = useSignedInstall();
  const mountedRef = useMounted();
  const focus = useFocusReturn();

  const check = useCallback(
    (apiBaseUrl: string, backOnline: boolean) => {
      checkForUpdate(apiBaseUrl, APP_VERSION)
        .then(({ result, signedUpdate }) => {
          if (!mountedRef.current || !result.updateAvailable) return;
          setFound({ result, signedUpdate, apiBaseUrl });
          if (backOnline) setDismissed(false);
        })
        .catch(ignore);
    },
    [mountedRef],
  );

  if (!found || dismissed) return { check, banner: null };
  const { result, signedUpdate, apiBaseUrl } = found;
  return {
    check,
    banner: {
      update: result,
      signedUpdate,
      installing: install.installing,
      installStatus: install.status,
      onInstall: () => {
        if (!signedUpdate) return;
        // The button is disabled while installing, which drops its focus; a failed install gives it back.
        const held = focus.hold();
        void startSignedInstall(signedUpdate).then(() => focus.release(held));
      },
      onDownload: () => {
        openExternalUrl(result.downloadUrl || downloadPageOf(apiBaseUrl)).catch(ignore);
      },
      onLater: () => setDismissed(true),
    },
  };
}
