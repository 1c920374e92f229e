// Records exchanged with the core, as its commands read and reply them (camelCase keys).

export interface HealthStatus {
  appName: string;
  version: string;
  platform: string;
  arch: string;
  offlineReady: boolean;
  dataDir: string;
  status: string;
}

export interface DbStatus {
  dbPath: string;
  journalMode: string;
  schemaVersion: number;
  fileSizeBytes: number;
  studentCount: number;
  layoutCount: number;
  pendingSyncCount: number;
}

export interface StudentProfile {
  id: string;
  userId: string | null;
  displayName: string;
  email: string;
  mobileNo: string;
  country: string;
  state: string;
  district: string;
  city: string;
  pinCode: string;
  avatarKey: string;
  preferredLanguage: string;
  targetWpm: number;
  isActive: boolean;
  createdAt: string;
  updatedAt: string;
}

export interface CreateProfileInput {
  displayName: string;
  email?: string | null;
  mobileNo?: string | null;
  country?: string | null;
  state?: string | null;
  district?: string | null;
  city?: string | null;
  pinCode?: string | null;
  preferredLanguage: string;
  targetWpm: number;
  avatarKey?: string | null;
  makeActive?: boolean | null;
}

export interface UpdateProfileInput {
  id: string;
  displayName: string;
  email?: string | null;
  mobileNo?: string | null;
  country?: string | null;
  state?: string | null;
  district?: string | null;
  city?: string | null;
  pinCode?: string | null;
  preferredLanguage: string;
  targetWpm: number;
  avatarKey?: string | null;
}

export interface SavePracticeSessionInput {
  studentId: string;
  lessonId?: string | null;
  layoutId: string;
  startedAt: string;
  durationSec: number;
  grossWpm: number;
  netWpm: number;
  accuracy: number;
  keystrokesTotal: number;
  errorsUncorrected: number;
  errorsCorrected: number;
}

export interface RecordLessonAttemptInput extends SavePracticeSessionInput {
  lessonId: string;
}

export interface PracticeSession {
  id: string;
  studentId: string;
  lessonId: string | null;
  layoutId: string;
  startedAt: string;
  durationSec: number;
  grossWpm: number;
  netWpm: number;
  accuracy: number;
  keystrokesTotal: number;
  errorsUncorrected: number;
  errorsCorrected: number;
  syncStatus: string;
}

export interface LessonWithProgress {
  id: string;
  courseId: string;
  courseTitle: string;
  language: string;
  title: string;
  lessonType: string;
  targetKeys: string[];
  contentText: string;
  minAccuracy: number;
  minWpm: number;
  sortOrder: number;
  status: string;
  bestWpm: number;
  bestAccuracy: number;
  attemptsCount: number;
  completedAt: string | null;
}

export interface LessonAttemptResult {
  lesson: LessonWithProgress;
  passedThisAttempt: boolean;
}

export interface Passage {
  id: string;
  title: string;
  language: string;
  category: string;
  difficulty: string;
  contentText: string;
  wordCount: number;
}

export interface SaveTypingTestResultInput {
  studentId: string;
  passageId?: string | null;
  layoutId: string;
  startedAt: string;
  durationSec: number;
  grossWpm: number;
  netWpm: number;
  cpm: number;
  accuracy: number;
  charsCorrect: number;
  charsIncorrect: number;
  backspaceCount: number;
  passed: boolean;
}

export interface TypingTestResult {
  id: string;
  studentId: string;
  passageId: string | null;
  layoutId: string;
  startedAt: string;
  completedAt: string;
  durationSec: number;
  grossWpm: number;
  netWpm: number;
  cpm: number;
  accuracy: number;
  charsCorrect: number;
  charsIncorrect: number;
  backspaceCount: number;
  passed: boolean;
  certificateCode: string | null;
  syncStatus: string;
}

export interface TrendPoint {
  label: string;
  netWpm: number;
  accuracy: number;
  recordedAt: string;
  source: "practice" | "test";
}

export interface ProgressSummary {
  avgNetWpm: number;
  bestNetWpm: number;
  avgAccuracy: number;
  totalPracticeSeconds: number;
  lessonsCompleted: number;
  totalLessons: number;
  testsPassed: number;
  totalTests: number;
  recentTrend: TrendPoint[];
}

export interface CloudAuthStatus {
  isAuthenticated: boolean;
  username: string | null;
  email: string | null;
  firstName: string | null;
  studentCode: string | null;
  deviceId: string;
  apiBaseUrl: string;
}

export interface UpdateCheckResult {
  updateAvailable: boolean;
  currentVersion: string;
  latestVersion: string | null;
  releaseNotes: string | null;
  downloadUrl: string | null;
  message: string;
}

export interface SyncResult {
  pushedCount: number;
  duplicateCount: number;
  failedCount: number;
  pendingRemaining: number;
  lastSyncAt: string | null;
  message: string;
}

/** What the settings screen reports after a sign-in, registration or sign-out. */
export interface CloudIdentity {
  username: string | null;
  firstName?: string | null;
  studentCode?: string | null;
}
