// What the root does once at start inside the desktop shell: the health check, the profile list, the
// account status, then (online) the update check against the account's server and a first sync; and,
// whenever the network comes back, the update check again and a sync while a cloud user is known.
import { useEffect, useRef, useState } from "react";
import { appHealthCheck, cloudAuthStatus, triggerSyncNow } from "./commandApi";
import { DEFAULT_API_BASE_URL } from "./config";
import { errorText } from "./ipc";
import type { CloudNames } from "./rootModel";
import type { CloudIdentity, HealthStatus } from "./types";
import { useMounted } from "./useMounted";
import { keepWebStorage } from "./webStorage";

const NO_CLOUD: CloudNames = { cloudUsername: null, cloudFirstName: null, cloudStudentCode: null };

const ignore = () => undefined;

/** Online unless the web view says otherwise; a web view that cannot tell counts as online. */
export function isOnline(): boolean {
  return typeof navigator === "undefined" || typeof navigator.onLine !== "boolean" || navigator.onLine;
}

export interface StartupHooks {
  reloadProfiles: () => Promise<void>;
  /**
   * Called once the account's server is known (or the default one, when the status failed), if online, and
   * again with `backOnline` whenever the network comes back.
   */
  checkForUpdates: (apiBaseUrl: string, backOnline: boolean) => void;
}

export interface Startup {
  health: HealthStatus | null;
  healthError: string | null;
  cloud: CloudNames;
  apiBaseUrl: string;
  /** The settings screen signed in or out. */
  authChanged: (identity: CloudIdentity) => void;
}

export function useStartup(desktop: boolean, { reloadProfiles, checkForUpdates }: StartupHooks): Startup {
  const [health, setHealth] = useState<HealthStatus | null>(null);
  const [healthError, setHealthError] = useState<string | null>(null);
  const [cloud, setCloud] = useState<CloudNames>(NO_CLOUD);
  const [apiBaseUrl, setApiBaseUrl] = useState(DEFAULT_API_BASE_URL);
  const mountedRef = useMounted();
  const startedRef = useRef(false);

  // Once, inside the desktop shell only (strict mode runs effects twice).
  useEffect(() => {
    if (!desktop || startedRef.current) return;
    startedRef.current = true;
    keepWebStorage();

    appHealthCheck().then(
      (report) => mountedRef.current && setHealth(report),
      (error: unknown) => mountedRef.current && setHealthError(errorText(error)),
    );

    reloadProfiles().catch(ignore);

    cloudAuthStatus().then(
      (status) => {
        if (!mountedRef.current) return;
        const baseUrl = status.apiBaseUrl || DEFAULT_API_BASE_URL;
        setApiBaseUrl(baseUrl);
        setCloud(
          status.isAuthenticated
            ? {
                cloudUsername: status.username ?? null,
                cloudFirstName: status.firstName ?? null,
                cloudStudentCode: status.studentCode ?? null,
              }
            : NO_CLOUD,
        );
        const online = isOnline();
        if (online) checkForUpdates(baseUrl, false);
        if (status.isAuthenticated && online) {
          triggerSyncNow()
            .then(() => {
              if (mountedRef.current) reloadProfiles().catch(ignore);
            })
            .catch(ignore);
        }
      },
      () => {
        if (mountedRef.current && isOnline()) checkForUpdates(DEFAULT_API_BASE_URL, false);
      },
    );
  }, [desktop, mountedRef, reloadProfiles, checkForUpdates]);

  // Back online: sync while a cloud user is known.
  const { cloudUsername } = cloud;
  useEffect(() => {
    if (!desktop || !cloudUsername) return;
    const onOnline = () => {
      triggerSyncNow()
        .then(() => reloadProfiles())
        .catch(ignore);
    };
    window.addEventListener("online", onOnline);
    return () => window.removeEventListener("online", onOnline);
  }, [desktop, cloudUsername, reloadProfiles]);

  // Back online: look for updates again, for the whole life of the root.
  useEffect(() => {
    if (!desktop) return;
    const onOnline = () => checkForUpdates(apiBaseUrl, true);
    window.addEventListener("online", onOnline);
    return () => window.removeEventListener("online", onOnline);
  }, [desktop, apiBaseUrl, checkForUpdates]);

  const authChanged = (identity: CloudIdentity) => {
    setCloud({
      cloudUsername: identity.username,
      cloudFirstName: identity.firstName ?? null,
      cloudStudentCode: identity.studentCode ?? null,
    });
    if (identity.username) reloadProfiles().catch(ignore);
  };

  return { health, healthError, cloud, apiBaseUrl, authChanged };
}
