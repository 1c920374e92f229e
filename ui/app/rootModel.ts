// Values the root derives from its state, and the in-memory profile operations of Web Preview.
import type { CreateProfileInput, ProgressSummary, StudentProfile, UpdateProfileInput } from "./types";

export const GUEST_NAME = "Guest Student";

export const GUEST_PROFILE: StudentProfile = {
  id: "preview-guest",
  userId: null,
  displayName: GUEST_NAME,
  email: "",
  mobileNo: "",
  country: "",
  state: "",
  district: "",
  city: "",
  pinCode: "",
  avatarKey: "default",
  preferredLanguage: "en",
  targetWpm: 35,
  isActive: true,
  createdAt: "",
  updatedAt: "",
};

export const EMPTY_PROGRESS_SUMMARY: ProgressSummary = {
  avgNetWpm: 0,
  bestNetWpm: 0,
  avgAccuracy: 0,
  totalPracticeSeconds: 0,
  lessonsCompleted: 0,
  totalLessons: 10,
  testsPassed: 0,
  totalTests: 0,
  recentTrend: [],
};

export interface CloudNames {
  cloudUsername: string | null;
  cloudFirstName: string | null;
  cloudStudentCode: string | null;
}

export function activeProfileOf(profiles: readonly StudentProfile[]): StudentProfile {
  return profiles.find((profile) => profile.isActive) ?? profiles[0] ?? GUEST_PROFILE;
}

/** The name shown in the shell and on the dashboard for the active profile. */
export function shownStudentName(active: StudentProfile, cloud: CloudNames): string {
  const { cloudUsername, cloudFirstName, cloudStudentCode } = cloud;
  const isGuest = active.displayName === GUEST_NAME;
  const base = isGuest && (cloudFirstName || cloudUsername) ? cloudFirstName || cloudUsername || "" : active.displayName;
  const firstWord = base.trim().split(/\s+/)[0] || base;
  if (cloudUsername && cloudStudentCode) return `${firstWord.toUpperCase()} (${cloudStudentCode})`;
  if (isGuest && cloudUsername) return cloudUsername;
  return active.displayName;
}

const CONTACT_FIELDS = ["email", "mobileNo", "country", "state", "district", "city", "pinCode"] as const;

const PREVIEW_ID = /^preview-(\d+)$/;

/**
 * The numeric suffix for the next Web Preview profile id: above every listed id and above every id
 * issued before, so an id is never reused after a deletion.
 */
export function nextPreviewIdNumber(profiles: readonly StudentProfile[], highestIssued: number): number {
  let highest = highestIssued;
  for (const profile of profiles) {
    const match = PREVIEW_ID.exec(profile.id);
    if (match) highest = Math.max(highest, Number(match[1]));
  }
  return highest + 1;
}

export function previewCreateProfile(
  profiles: readonly StudentProfile[],
  input: CreateProfileInput,
  idNumber: number,
): StudentProfile[] {
  const created: StudentProfile = {
    ...GUEST_PROFILE,
    id: `preview-${idNumber}`,
    displayName: input.displayName.trim(),
    preferredLanguage: input.preferredLanguage,
    targetWpm: input.targetWpm,
    isActive: true,
  };
  for (const field of CONTACT_FIELDS) created[field] = (input[field] ?? "").trim();
  return [created, ...profiles.map((profile) => ({ ...profile, isActive: false }))];
}

export function previewUpdateProfile(profiles: readonly StudentProfile[], input: UpdateProfileInput): StudentProfile[] {
  return profiles.map((profile) => {
    if (profile.id !== input.id) return profile;
    const updated: StudentProfile = {
      ...profile,
      displayName: input.displayName.trim(),
      preferredLanguage: input.preferredLanguage,
      targetWpm: input.targetWpm,
    };
    for (const field of CONTACT_FIELDS) {
      const value = input[field];
      if (value !== undefined && value !== null) updated[field] = value.trim();
    }
    return updated;
  });
}

export function previewSwitchProfile(profiles: readonly StudentProfile[], profileId: string): StudentProfile[] {
  return profiles.map((profile) => ({ ...profile, isActive: profile.id === profileId }));
}

export function previewDeleteProfile(profiles: readonly StudentProfile[], profileId: string): StudentProfile[] {
  if (profiles.length <= 1) return [...profiles];
  const rest = profiles.filter((profile) => profile.id !== profileId);
  if (rest.length > 0 && !rest.some((profile) => profile.isActive)) rest[0] = { ...rest[0], isActive: true };
  return rest;
}
