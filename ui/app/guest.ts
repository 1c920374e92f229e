// The guest placeholder stands in while the profile list cannot be read; it has no row in the core, so
// nothing may be saved under its id (the core would refuse it with a foreign-key error).
import { GUEST_PROFILE } from "./rootModel";

export const GUEST_NOT_SAVED_MESSAGE =
  "Not saved: the student profiles could not be read from the local database. Open Student Profile and choose a student to save your runs.";

export function isGuestProfileId(studentId: string): boolean {
  return studentId === GUEST_PROFILE.id;
}
