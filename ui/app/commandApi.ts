// The interface's one way to call the core: one wrapper per command, named after it in camelCase.
// The wrappers add nothing to a call; errors arrive as the core's own text.
import { invoke, isDesktop } from "./ipc";
import type {
  CloudAuthStatus,
  CreateProfileInput,
  DbStatus,
  HealthStatus,
  LessonAttemptResult,
  LessonWithProgress,
  Passage,
  PracticeSession,
  ProgressSummary,
  RecordLessonAttemptInput,
  SavePracticeSessionInput,
  SaveTypingTestResultInput,
  StudentProfile,
  SyncResult,
  TypingTestResult,
  UpdateCheckResult,
  UpdateProfileInput,
} from "./types";

export { isDesktop };

export async function appHealthCheck(): Promise<HealthStatus> {
  return invoke("app_health_check");
}

export async function dbStatus(): Promise<DbStatus> {
  return invoke("db_status");
}

export async function createDbBackup(): Promise<string> {
  return invoke("create_db_backup");
}

export async function listStudentProfiles(): Promise<StudentProfile[]> {
  return invoke("list_student_profiles");
}

export async function createStudentProfile(input: CreateProfileInput): Promise<StudentProfile> {
  return invoke("create_student_profile", { input });
}

export async function updateStudentProfile(input: UpdateProfileInput): Promise<StudentProfile> {
  return invoke("update_student_profile", { input });
}

export async function setActiveStudentProfile(profileId: string): Promise<StudentProfile> {
  return invoke("set_active_student_profile", { profileId });
}

export async function deleteStudentProfile(profileId: string): Promise<null> {
  return invoke("delete_student_profile", { profileId });
}

export async function savePracticeSession(input: SavePracticeSessionInput): Promise<PracticeSession> {
  return invoke("save_practice_session", { input });
}

export async function listRecentPracticeSessions(
  studentId: string,
  limit: number | null = 10,
): Promise<PracticeSession[]> {
  return invoke("list_recent_practice_sessions", { studentId, limit });
}

export async function listLessonsWithProgress(studentId: string): Promise<LessonWithProgress[]> {
  return invoke("list_lessons_with_progress", { studentId });
}

export async function recordLessonAttempt(input: RecordLessonAttemptInput): Promise<LessonAttemptResult> {
  return invoke("record_lesson_attempt", { input });
}

export async function listPassages(language?: string | null): Promise<Passage[]> {
  return invoke("list_passages", { language: language ?? null });
}

export async function saveTypingTestResult(input: SaveTypingTestResultInput): Promise<TypingTestResult> {
  return invoke("save_typing_test_result", { input });
}

export async function listTypingTestResults(
  studentId: string,
  limit: number | null = 20,
): Promise<TypingTestResult[]> {
  return invoke("list_typing_test_results", { studentId, limit });
}

export async function getStudentProgressSummary(studentId: string): Promise<ProgressSummary> {
  return invoke("get_student_progress_summary", { studentId });
}

export async function resetStudentProgress(studentId: string): Promise<null> {
  return invoke("reset_student_progress", { studentId });
}

export async function cloudAuthStatus(): Promise<CloudAuthStatus> {
  return invoke("cloud_auth_status");
}

export async function cloudLogin(apiBaseUrl: string, username: string, password: string): Promise<CloudAuthStatus> {
  return invoke("cloud_login", { apiBaseUrl, username, password });
}

export async function cloudRegister(
  apiBaseUrl: string,
  username: string,
  email: string,
  password: string,
  mobileNo: string | null = "",
): Promise<CloudAuthStatus> {
  return invoke("cloud_register", { apiBaseUrl, username, email, mobileNo, password });
}

export async function cloudLogout(): Promise<CloudAuthStatus> {
  return invoke("cloud_logout");
}

export async function triggerSyncNow(): Promise<SyncResult> {
  return invoke("trigger_sync_now");
}

export async function checkAppUpdates(apiBaseUrl: string): Promise<UpdateCheckResult> {
  return invoke("check_app_updates", { apiBaseUrl });
}

/** Inside the shell the core opens the address in the system browser; Web Preview opens a new tab. */
export async function openExternalUrl(url: string): Promise<null | void> {
  if (isDesktop()) return invoke("open_external_url", { url });
  window.open(url, "_blank", "noopener,noreferrer");
}

export const commandApi = {
  appHealthCheck,
  dbStatus,
  createDbBackup,
  listStudentProfiles,
  createStudentProfile,
  updateStudentProfile,
  setActiveStudentProfile,
  deleteStudentProfile,
  savePracticeSession,
  listRecentPracticeSessions,
  listLessonsWithProgress,
  recordLessonAttempt,
  listPassages,
  saveTypingTestResult,
  listTypingTestResults,
  getStudentProgressSummary,
  resetStudentProgress,
  cloudAuthStatus,
  cloudLogin,
  cloudRegister,
  cloudLogout,
  triggerSyncNow,
  checkAppUpdates,
  openExternalUrl,
} as const;
