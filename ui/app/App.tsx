import { useCallback, useEffect, useRef, useState } from "react";
import { AppShell } from "./AppShell";
import {
  appHealthCheck,
  cloudAuthStatus,
  createStudentProfile,
  deleteStudentProfile,
  getStudentProgressSummary,
  isDesktop,
  listStudentProfiles,
  openExternalUrl,
  resetStudentProgress,
  setActiveStudentProfile,
  triggerSyncNow,
  updateStudentProfile,
} from "./commandApi";
import { APP_VERSION, DEFAULT_API_BASE_URL } from "./config";
import { Dashboard } from "./Dashboard";
import type { SignedUpdate } from "./frameworkUpdater";
import { errorText } from "./ipc";
import {
  EMPTY_PROGRESS_SUMMARY,
  GUEST_PROFILE,
  activeProfileOf,
  nextPreviewIdNumber,
  previewCreateProfile,
  previewDeleteProfile,
  previewSwitchProfile,
  previewUpdateProfile,
  shownStudentName,
  type CloudNames,
} from "./rootModel";
import type { RouteId } from "./routes";
import type {
  CloudIdentity,
  CreateProfileInput,
  HealthStatus,
  ProgressSummary,
  StudentProfile,
  UpdateCheckResult,
  UpdateProfileInput,
} from "./types";
import { UpdateBanner } from "./UpdateBanner";
import { checkForUpdate, installSignedUpdate } from "./updates";
import { ExamSimulatorScreen } from "../exams/ExamSimulatorScreen";
import { LessonsScreen } from "../lessons/LessonsScreen";
import { PracticeScreen, type PracticeMode } from "../practice/PracticeScreen";
import { StudentProfilesScreen } from "../profiles/StudentProfilesScreen";
import { ProgressScreen } from "../reports/ProgressScreen";
import { ReportsScreen } from "../reports/ReportsScreen";
import { SettingsScreen } from "../settings/SettingsScreen";
import { TestHistoryScreen } from "../tests/TestHistoryScreen";
import { TypingTestScreen } from "../tests/TypingTestScreen";
import { clearKeyStatsAndStreak } from "../typing/keyStats";
import { LAYOUT_LABELS, type LayoutId } from "../typing/layoutIds";

const NO_CLOUD: CloudNames = { cloudUsername: null, cloudFirstName: null, cloudStudentCode: null };

/** Online unless the web view says otherwise; a web view that cannot tell counts as online. */
function isOnline(): boolean {
  return typeof navigator === "undefined" || typeof navigator.onLine !== "boolean" || navigator.onLine;
}

const ignore = () => undefined;

export function App() {
  const desktop = isDesktop();

  const [route, setRoute] = useState<RouteId>("dashboard");
  const [layoutId, setLayoutId] = useState<LayoutId>("en_qwerty");
  const [health, setHealth] = useState<HealthStatus | null>(null);
  const [healthError, setHealthError] = useState<string | null>(null);
  const [profiles, setProfiles] = useState<StudentProfile[]>([GUEST_PROFILE]);
  const [summary, setSummary] = useState<ProgressSummary>(EMPTY_PROGRESS_SUMMARY);
  const [cloud, setCloud] = useState<CloudNames>(NO_CLOUD);
  const [apiBaseUrl, setApiBaseUrl] = useState(DEFAULT_API_BASE_URL);
  const [availableUpdate, setAvailableUpdate] = useState<UpdateCheckResult | null>(null);
  const [signedUpdate, setSignedUpdate] = useState<SignedUpdate | null>(null);
  const [installingUpdate, setInstallingUpdate] = useState(false);
  const [installStatus, setInstallStatus] = useState<string | null>(null);
  const [updateDismissed, setUpdateDismissed] = useState(false);
  const [initialMode, setInitialMode] = useState<PracticeMode | undefined>(undefined);

  // Answers that arrive after the root has gone are dropped.
  const mountedRef = useRef(false);
  const startedRef = useRef(false);
  // Highest Web Preview profile number handed out, so that no id is issued twice.
  const previewIdRef = useRef(0);

  const activeProfile = activeProfileOf(profiles);
  const studentName = shownStudentName(activeProfile, cloud);

  useEffect(() => {
    mountedRef.current = true;
    return () => {
      mountedRef.current = false;
    };
  }, []);

  const reloadProfiles = useCallback(async () => {
    if (!desktop) return;
    const list = await listStudentProfiles();
    if (mountedRef.current && Array.isArray(list) && list.length > 0) setProfiles(list);
  }, [desktop]);

  const runUpdateCheck = useCallback((baseUrl: string, fromOnlineEvent: boolean) => {
    checkForUpdate(baseUrl, APP_VERSION)
      .then(({ result, signedUpdate: signed }) => {
        if (!mountedRef.current || !result.updateAvailable) return;
        setAvailableUpdate(result);
        setSignedUpdate(signed);
        if (fromOnlineEvent) setUpdateDismissed(false);
      })
      .catch(ignore);
  }, []);

  // Start-up: once, inside the desktop shell only.
  useEffect(() => {
    if (!desktop || startedRef.current) return;
    startedRef.current = true;

    appHealthCheck().then(
      (report) => mountedRef.current && setHealth(report),
      (error: unknown) => mountedRef.current && setHealthError(errorText(error)),
    );

    listStudentProfiles()
      .then((list) => {
        if (mountedRef.current && Array.isArray(list) && list.length > 0) setProfiles(list);
      })
      .catch(ignore);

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
        if (online) runUpdateCheck(baseUrl, false);
        if (status.isAuthenticated && online) {
          triggerSyncNow()
            .then(() => {
              if (mountedRef.current) reloadProfiles().catch(ignore);
            })
            .catch(ignore);
        }
      },
      () => {
        if (mountedRef.current && isOnline()) runUpdateCheck(DEFAULT_API_BASE_URL, false);
      },
    );
  }, [desktop, reloadProfiles, runUpdateCheck]);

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

  // Back online: look for updates again; a found update shows the banner even after "Later".
  useEffect(() => {
    if (!desktop) return;
    const onOnline = () => runUpdateCheck(apiBaseUrl, true);
    window.addEventListener("online", onOnline);
    return () => window.removeEventListener("online", onOnline);
  }, [desktop, apiBaseUrl, runUpdateCheck]);

  // The summary follows every change of screen or active profile; a late answer for an earlier
  // request is dropped so the summary always belongs to the latest one.
  const activeId = activeProfile.id;
  useEffect(() => {
    if (!desktop) return;
    let current = true;
    getStudentProgressSummary(activeId)
      .then((next) => {
        if (current) setSummary(next);
      })
      .catch(ignore);
    return () => {
      current = false;
    };
  }, [desktop, route, activeId]);

  const onCreateProfile = async (input: CreateProfileInput) => {
    if (desktop) {
      await createStudentProfile(input);
      await reloadProfiles();
      return;
    }
    const idNumber = nextPreviewIdNumber(profiles, previewIdRef.current);
    previewIdRef.current = idNumber;
    setProfiles((list) => previewCreateProfile(list, input, idNumber));
  };

  const onUpdateProfile = async (input: UpdateProfileInput) => {
    if (desktop) {
      await updateStudentProfile(input);
      await reloadProfiles();
      return;
    }
    setProfiles((list) => previewUpdateProfile(list, input));
  };

  const onSwitchProfile = async (profileId: string) => {
    if (desktop) {
      await setActiveStudentProfile(profileId);
      await reloadProfiles();
      return;
    }
    setProfiles((list) => previewSwitchProfile(list, profileId));
  };

  const onDeleteProfile = async (profileId: string) => {
    if (desktop) {
      await deleteStudentProfile(profileId);
      await reloadProfiles();
      return;
    }
    setProfiles((list) => previewDeleteProfile(list, profileId));
  };

  const onPracticeWeakKeys = (language: "hi" | "en") => {
    setInitialMode("weak_keys");
    if (language === "hi") setLayoutId((current) => (current === "en_qwerty" ? "hi_remington_gail" : current));
    else setLayoutId("en_qwerty");
    setRoute("practice");
  };

  const onResetProgress = async () => {
    if (desktop) {
      await resetStudentProgress(activeProfile.id);
      const next = await getStudentProgressSummary(activeProfile.id);
      if (mountedRef.current) setSummary(next);
    } else {
      setSummary(EMPTY_PROGRESS_SUMMARY);
    }
    clearKeyStatsAndStreak();
  };

  const onAuthChanged = (identity: CloudIdentity) => {
    setCloud({
      cloudUsername: identity.username,
      cloudFirstName: identity.firstName ?? null,
      cloudStudentCode: identity.studentCode ?? null,
    });
    if (identity.username) reloadProfiles().catch(ignore);
  };

  const onInstallUpdate = () => {
    if (!signedUpdate) return;
    setInstallingUpdate(true);
    installSignedUpdate(signedUpdate, (status) => mountedRef.current && setInstallStatus(status)).catch(
      (error: unknown) => {
        if (!mountedRef.current) return;
        setInstallStatus(`Install failed: ${errorText(error)}`);
        setInstallingUpdate(false);
      },
    );
  };

  const onDownloadUpdate = () => {
    const url = availableUpdate?.downloadUrl || `${apiBaseUrl.replace(/\/+$/, "")}/downloads/`;
    openExternalUrl(url).catch(ignore);
  };

  const screen = (() => {
    switch (route) {
      case "dashboard":
        return (
          <Dashboard
            studentName={studentName}
            summary={summary}
            cloudUsername={cloud.cloudUsername}
            apiBaseUrl={apiBaseUrl}
            onNavigate={setRoute}
          />
        );
      case "lessons":
        return <LessonsScreen studentId={activeProfile.id} desktopActive={desktop} />;
      case "practice":
        return (
          <PracticeScreen
            key={initialMode ?? "drills"}
            studentId={activeProfile.id}
            desktopActive={desktop}
            layoutId={layoutId}
            onChangeLayout={setLayoutId}
            initialMode={initialMode}
          />
        );
      case "typing-test":
        return (
          <TypingTestScreen
            studentId={activeProfile.id}
            targetWpm={activeProfile.targetWpm}
            desktopActive={desktop}
            layoutId={layoutId}
            onChangeLayout={setLayoutId}
          />
        );
      case "exam-practice":
        return <ExamSimulatorScreen studentId={activeProfile.id} desktopActive={desktop} />;
      case "progress":
        return (
          <ProgressScreen summary={summary} onPracticeWeakKeys={onPracticeWeakKeys} onResetProgress={onResetProgress} />
        );
      case "history":
        return <TestHistoryScreen studentId={activeProfile.id} desktopActive={desktop} />;
      case "reports":
        return (
          <ReportsScreen
            studentId={activeProfile.id}
            studentName={activeProfile.displayName}
            summary={summary}
            desktopActive={desktop}
          />
        );
      case "profile":
        return (
          <StudentProfilesScreen
            profiles={profiles}
            activeProfile={activeProfile}
            cloudStudentCode={cloud.cloudStudentCode}
            onCreateProfile={onCreateProfile}
            onUpdateProfile={onUpdateProfile}
            onSwitchProfile={onSwitchProfile}
            onDeleteProfile={onDeleteProfile}
          />
        );
      default:
        return (
          <SettingsScreen
            desktopActive={desktop}
            health={health}
            healthError={healthError}
            onAuthChanged={onAuthChanged}
          />
        );
    }
  })();

  return (
    <AppShell
      activeRoute={route}
      onNavigate={setRoute}
      studentName={studentName}
      cloudUsername={cloud.cloudUsername}
      activeLayoutLabel={LAYOUT_LABELS[layoutId]}
      desktopActive={desktop}
      profiles={profiles}
      activeProfileId={activeProfile.id}
      onSwitchProfile={(profileId) => void onSwitchProfile(profileId).catch(ignore)}
    >
      {availableUpdate?.updateAvailable && !updateDismissed && (
        <UpdateBanner
          update={availableUpdate}
          signedUpdate={signedUpdate}
          installing={installingUpdate}
          installStatus={installStatus}
          onInstall={onInstallUpdate}
          onDownload={onDownloadUpdate}
          onLater={() => setUpdateDismissed(true)}
        />
      )}
      {screen}
    </AppShell>
  );
}
