// What the profiles screen shows of a profile and the inputs its form sends; pure, so the rules are
// tested without rendering.
import type { CreateProfileInput, StudentProfile, UpdateProfileInput } from "../app/types";

/** The states and union territories the State field offers; the name is also the stored value. */
export const INDIAN_STATES: readonly string[] = [
  "Andaman and Nicobar Islands",
  "Andhra Pradesh",
  "Arunachal Pradesh",
  "Assam",
  "Bihar",
  "Chandigarh",
  "Chhattisgarh",
  "Dadra and Nagar Haveli and Daman and Diu",
  "Delhi",
  "Goa",
  "Gujarat",
  "Haryana",
  "Himachal Pradesh",
  "Jammu and Kashmir",
  "Jharkhand",
  "Karnataka",
  "Kerala",
  "Ladakh",
  "Lakshadweep",
  "Madhya Pradesh",
  "Maharashtra",
  "Manipur",
  "Meghalaya",
  "Mizoram",
  "Nagaland",
  "Odisha",
  "Puducherry",
  "Punjab",
  "Rajasthan",
  "Sikkim",
  "Tamil Nadu",
  "Telangana",
  "Tripura",
  "Uttar Pradesh",
  "Uttarakhand",
  "West Bengal",
];

export const SELECT_STATE_LABEL = "Select State";

const DEFAULT_LANGUAGE = "en";
const DEFAULT_TARGET_WPM = 35;

/** The four values the form edits; an empty state means that none is chosen. */
export interface ProfileFormValues {
  displayName: string;
  email: string;
  mobileNo: string;
  state: string;
}

export const EMPTY_FORM: ProfileFormValues = { displayName: "", email: "", mobileNo: "", state: "" };

/**
 * Four letters from the name's first word (filled up with X) and the last four digits of the phone
 * number (0000 when it has none). Only a space cuts the first word; other white space does not.
 */
export function deriveStudentCode(name: string | null | undefined, mobileNo: string | null | undefined): string {
  const firstWord = (name ?? "").trim().split(" ")[0];
  const letters = firstWord.replace(/[^A-Za-z]/g, "").toUpperCase().slice(0, 4).padEnd(4, "X");
  const digits = (mobileNo ?? "").replace(/[^0-9]/g, "");
  const digitPart = digits === "" ? "0000" : digits.slice(-4).padStart(4, "0");
  return letters + digitPart;
}

/**
 * The code a profile's badge shows. The cloud account's code stands for the active profile while that
 * profile has no phone number of its own; every other profile shows the code derived from its fields.
 */
export function shownStudentCode(profile: StudentProfile, isActive: boolean, cloudStudentCode: string | null): string {
  const phoneBlank = (profile.mobileNo ?? "").trim() === "";
  if (isActive && phoneBlank && typeof cloudStudentCode === "string" && cloudStudentCode !== "") {
    return cloudStudentCode;
  }
  return deriveStudentCode(profile.displayName, profile.mobileNo);
}

/** E-mail, phone and state, the empty ones left out, joined by bullets; empty when none is given. */
export function contactLine(profile: Pick<StudentProfile, "email" | "mobileNo" | "state">): string {
  return [profile.email, profile.mobileNo, profile.state].filter((part) => !!part).join(" • ");
}

/** The first character of the trimmed name (a whole code point, so no half of a pair), upper-cased. */
export function avatarLetter(name: string | null | undefined): string {
  const [first = ""] = (name ?? "").trim();
  return first.toUpperCase();
}

export interface StateOption {
  value: string;
  label: string;
}

/** "Select State", then a stored state outside the list (so it stays chosen), then the list. */
export function stateOptions(chosen: string): StateOption[] {
  const options: StateOption[] = [{ value: "", label: SELECT_STATE_LABEL }];
  if (chosen !== "" && !INDIAN_STATES.includes(chosen)) options.push({ value: chosen, label: chosen });
  for (const state of INDIAN_STATES) options.push({ value: state, label: state });
  return options;
}

/** The form's values for editing a profile; absent values become empty texts. */
export function formValuesOf(profile: StudentProfile): ProfileFormValues {
  return {
    displayName: profile.displayName ?? "",
    email: profile.email ?? "",
    mobileNo: profile.mobileNo ?? "",
    state: profile.state ?? "",
  };
}

export function sameFormValues(a: ProfileFormValues, b: ProfileFormValues): boolean {
  return a.displayName === b.displayName && a.email === b.email && a.mobileNo === b.mobileNo && a.state === b.state;
}

/** A new profile from the form: texts as typed (the store trims them), and it becomes the active one. */
export function buildCreateInput(form: ProfileFormValues): CreateProfileInput {
  return {
    displayName: form.displayName,
    email: form.email,
    mobileNo: form.mobileNo,
    country: "",
    state: form.state,
    district: "",
    city: "",
    pinCode: "",
    preferredLanguage: DEFAULT_LANGUAGE,
    targetWpm: DEFAULT_TARGET_WPM,
    makeActive: true,
  };
}

/**
 * An edit from the form. The store replaces every text that is sent, so the fields the form does not show
 * are sent back as stored, lest a save erase them and queue the erasure for sync.
 */
export function buildUpdateInput(
  id: string,
  form: ProfileFormValues,
  profiles: readonly StudentProfile[],
): UpdateProfileInput {
  const stored = profiles.find((profile) => profile.id === id);
  return {
    id,
    displayName: form.displayName,
    email: form.email,
    mobileNo: form.mobileNo,
    country: stored?.country ?? "",
    state: form.state,
    district: stored?.district ?? "",
    city: stored?.city ?? "",
    pinCode: stored?.pinCode ?? "",
    preferredLanguage: stored?.preferredLanguage ?? DEFAULT_LANGUAGE,
    targetWpm: stored?.targetWpm ?? DEFAULT_TARGET_WPM,
  };
}
