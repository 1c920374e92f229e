import { useEffect, useReducer, useRef, useState } from "react";
import { AppShell } from "./AppShell";
import { getStudentProgressSummary, isDesktop, resetStudentProgress } from "./commandApi";
import { Dashboard } from "./Dashboard";
import { EMPTY_PROGRESS_SUMMARY, shownStudentName } from "./rootModel";
import type { RouteId } from "./routes";
import type { ProgressSummary } from "./types";
import { UpdateBanner } from "./UpdateBanner";
import { useMounted } from "./useMounted";
import { useProfiles } from "./useProfiles";
import { useStartup } from "./useStartup";
import { useUpdateBanner } from "./useUpdateBanner";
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

const ignore = () => undefined;

/** A route the switch below does not handle is a compile error here. */
function noScreenFor(route: never): never {
  throw new Error(`No screen for route ${String(route)}`);
}

export function App() {
  const desktop = isDesktop();

  const [route, setRoute] = useState<RouteId>("dashboard");
  const [layoutId, setLayoutId] = useState<LayoutId>("en_qwerty");
  const [summaryOf, setSummaryOf] = useState<{ studentId: string; summary: ProgressSummary } | null>(null);
  const [initialMode, setInitialMode] = useState<PracticeMode | undefined>(undefined);
  // The screens read the key statistics and the streak from local storage as they draw.
  const [, storageCleared] = useReducer((n: number) => n + 1, 0);

  const mountedRef = useMounted();

  const updates = useUpdateBanner();
  const profileList = useProfiles(desktop);
  const { profiles, activeProfile } = profileList;
  const { health, healthError, cloud, apiBaseUrl, authChanged } = useStartup(desktop, {
    reloadProfiles: profileList.reload,
    checkForUpdates: updates.check,
  });
  const studentName = shownStudentName(activeProfile, cloud);

  const activeId = activeProfile.id;
  // Until the new student's summary arrives (or when it cannot be read), no figures rather than the last
  // student's under the new name.
  const summary = summaryOf?.studentId === activeId ? summaryOf.summary : EMPTY_PROGRESS_SUMMARY;
  // A new object on every change of screen or active profile: what a reset's reply must still find.
  const viewRef = useRef<object>({});
  useEffect(() => {
    viewRef.current = {};
  }, [route, activeId]);

  // The summary follows every change of screen or active profile; a late answer for an earlier
  // request is dropped so the summary always belongs to the latest one.
  useEffect(() => {
    if (!desktop) return;
    let current = true;
    getStudentProgressSummary(activeId)
      .then((next) => {
        if (current) setSummaryOf({ studentId: activeId, summary: next });
      })
      .catch(ignore);
    return () => {
      current = false;
    };
  }, [desktop, route, activeId]);

  const onPracticeWeakKeys = (language: "hi" | "en") => {
    setInitialMode("weak_keys");
    if (language === "hi") setLayoutId((current) => (current === "en_qwerty" ? "hi_remington_gail" : current));
    else setLayoutId("en_qwerty");
    setRoute("practice");
  };

  const onResetProgress = async () => {
    if (desktop) {
      const view = viewRef.current;
      const studentId = activeProfile.id;
      await resetStudentProgress(studentId);
      const next = await getStudentProgressSummary(studentId);
      // Another screen or student since then has read its own summary; this one would overwrite it.
      if (mountedRef.current && viewRef.current === view) setSummaryOf({ studentId, summary: next });
    } else {
      setSummaryOf(null);
    }
    clearKeyStatsAndStreak();
    // A screen opened while the reset ran has drawn the old records; nothing else would draw it again.
    if (mountedRef.current) storageCleared();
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
          <ProgressScreen
            studentId={activeId}
            summary={summary}
            onPracticeWeakKeys={onPracticeWeakKeys}
            onResetProgress={onResetProgress}
          />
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
            onCreateProfile={profileList.create}
            onUpdateProfile={profileList.update}
            onSwitchProfile={profileList.switchTo}
            onDeleteProfile={profileList.remove}
          />
        );
      case "settings":
        return (
          <SettingsScreen
            desktopActive={desktop}
            health={health}
            healthError={healthError}
            onAuthChanged={authChanged}
          />
        );
    }
    return noScreenFor(route);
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
      onSwitchProfile={(profileId) => void profileList.switchTo(profileId).catch(ignore)}
      notice={updates.banner && <UpdateBanner {...updates.banner} />}
    >
      {screen}
    </AppShell>
  );
}
