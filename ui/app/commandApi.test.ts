import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import * as api from "./commandApi";
import { WEB_PREVIEW_IPC_ERROR } from "./ipc";

const input = { any: "record" } as never;

// [wrapper call, command name, argument object the shell receives]
const CASES: [string, () => Promise<unknown>, string, Record<string, unknown>][] = [
  ["appHealthCheck", () => api.appHealthCheck(), "app_health_check", {}],
  ["dbStatus", () => api.dbStatus(), "db_status", {}],
  ["createDbBackup", () => api.createDbBackup(), "create_db_backup", {}],
  ["listStudentProfiles", () => api.listStudentProfiles(), "list_student_profiles", {}],
  ["createStudentProfile", () => api.createStudentProfile(input), "create_student_profile", { input }],
  ["updateStudentProfile", () => api.updateStudentProfile(input), "update_student_profile", { input }],
  ["setActiveStudentProfile", () => api.setActiveStudentProfile("p1"), "set_active_student_profile", { profileId: "p1" }],
  ["deleteStudentProfile", () => api.deleteStudentProfile("p1"), "delete_student_profile", { profileId: "p1" }],
  ["savePracticeSession", () => api.savePracticeSession(input), "save_practice_session", { input }],
  ["listRecentPracticeSessions default", () => api.listRecentPracticeSessions("s"), "list_recent_practice_sessions", { studentId: "s", limit: 10 }],
  ["listRecentPracticeSessions null", () => api.listRecentPracticeSessions("s", null), "list_recent_practice_sessions", { studentId: "s", limit: null }],
  ["listRecentPracticeSessions 3", () => api.listRecentPracticeSessions("s", 3), "list_recent_practice_sessions", { studentId: "s", limit: 3 }],
  ["listLessonsWithProgress", () => api.listLessonsWithProgress("s"), "list_lessons_with_progress", { studentId: "s" }],
  ["recordLessonAttempt", () => api.recordLessonAttempt(input), "record_lesson_attempt", { input }],
  ["listPassages none", () => api.listPassages(), "list_passages", { language: null }],
  ["listPassages null", () => api.listPassages(null), "list_passages", { language: null }],
  ["listPassages hi", () => api.listPassages("hi"), "list_passages", { language: "hi" }],
  ["saveTypingTestResult", () => api.saveTypingTestResult(input), "save_typing_test_result", { input }],
  ["listTypingTestResults default", () => api.listTypingTestResults("s"), "list_typing_test_results", { studentId: "s", limit: 20 }],
  ["listTypingTestResults null", () => api.listTypingTestResults("s", null), "list_typing_test_results", { studentId: "s", limit: null }],
  ["getStudentProgressSummary", () => api.getStudentProgressSummary("s"), "get_student_progress_summary", { studentId: "s" }],
  ["resetStudentProgress", () => api.resetStudentProgress("s"), "reset_student_progress", { studentId: "s" }],
  ["cloudAuthStatus", () => api.cloudAuthStatus(), "cloud_auth_status", {}],
  ["cloudLogin", () => api.cloudLogin("https://a", "u", "pw"), "cloud_login", { apiBaseUrl: "https://a", username: "u", password: "pw" }],
  ["cloudRegister four", () => api.cloudRegister("https://a", "u", "e@x", "pw"), "cloud_register", { apiBaseUrl: "https://a", username: "u", email: "e@x", mobileNo: "", password: "pw" }],
  ["cloudRegister five", () => api.cloudRegister("https://a", "u", "e@x", "pw", "98"), "cloud_register", { apiBaseUrl: "https://a", username: "u", email: "e@x", mobileNo: "98", password: "pw" }],
  ["cloudLogout", () => api.cloudLogout(), "cloud_logout", {}],
  ["triggerSyncNow", () => api.triggerSyncNow(), "trigger_sync_now", {}],
  ["checkAppUpdates", () => api.checkAppUpdates("https://a"), "check_app_updates", { apiBaseUrl: "https://a" }],
  ["openExternalUrl", () => api.openExternalUrl("https://x/?a=1&b=^"), "open_external_url", { url: "https://x/?a=1&b=^" }],
];

describe("command wrappers inside the shell", () => {
  let invoke: Mock<VelmoranIpc["invoke"]>;

  beforeEach(() => {
    invoke = vi.fn<VelmoranIpc["invoke"]>().mockResolvedValue({ reply: true });
    window.__VELMORAN_IPC__ = { invoke };
  });
  afterEach(() => {
    delete window.__VELMORAN_IPC__;
  });

  it.each(CASES)("%s sends its command and arguments", async (_name, call, cmd, args) => {
    await expect(call()).resolves.toEqual({ reply: true });
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith(cmd, args);
  });

  it("offers all 24 wrappers under commandApi", () => {
    const wrapped = new Set(CASES.map(([, , cmd]) => cmd));
    expect(wrapped.size).toBe(24);
    expect(Object.keys(api.commandApi)).toHaveLength(24);
  });

  it("rejects with the core's error text unchanged, as a plain string", async () => {
    invoke.mockRejectedValue("Cannot delete the last remaining student profile.");
    await expect(api.deleteStudentProfile("p1")).rejects.toBe("Cannot delete the last remaining student profile.");
  });

  it("turns a bridge that throws into a rejection", async () => {
    invoke.mockImplementation(() => {
      throw new Error("bridge broke");
    });
    await expect(api.dbStatus()).rejects.toThrow("bridge broke");
  });

  it("knows it runs in the shell", () => {
    expect(api.isDesktop()).toBe(true);
  });
});

describe("command wrappers in Web Preview", () => {
  it("is not the desktop, and every core wrapper rejects at once", async () => {
    expect(api.isDesktop()).toBe(false);
    await expect(api.appHealthCheck()).rejects.toBe(WEB_PREVIEW_IPC_ERROR);
    await expect(api.listPassages()).rejects.toBe(WEB_PREVIEW_IPC_ERROR);
  });

  it("opens external links in a new tab without the core", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await expect(api.openExternalUrl("https://example.test/")).resolves.toBeUndefined();
    expect(open).toHaveBeenCalledWith("https://example.test/", "_blank", "noopener,noreferrer");
    open.mockRestore();
  });
});
