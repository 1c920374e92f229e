// The student profiles the root holds: the core's list inside the desktop shell, an in-memory list in
// Web Preview. Every change made through the core is followed by a fresh list from it.
import { useCallback, useRef, useState } from "react";
import {
  createStudentProfile,
  deleteStudentProfile,
  listStudentProfiles,
  setActiveStudentProfile,
  updateStudentProfile,
} from "./commandApi";
import {
  GUEST_PROFILE,
  activeProfileOf,
  nextPreviewIdNumber,
  previewCreateProfile,
  previewDeleteProfile,
  previewSwitchProfile,
  previewUpdateProfile,
} from "./rootModel";
import { GUEST_NOT_SAVED_MESSAGE, isGuestProfileId } from "./guest";
import type { CreateProfileInput, StudentProfile, UpdateProfileInput } from "./types";
import { useMounted } from "./useMounted";

export interface Profiles {
  profiles: StudentProfile[];
  activeProfile: StudentProfile;
  /** Reads the core's list again (nothing in Web Preview); an empty or malformed list is not taken. */
  reload: () => Promise<void>;
  create: (input: CreateProfileInput) => Promise<void>;
  update: (input: UpdateProfileInput) => Promise<void>;
  switchTo: (profileId: string) => Promise<void>;
  remove: (profileId: string) => Promise<void>;
}

export function useProfiles(desktop: boolean): Profiles {
  const [profiles, setProfiles] = useState<StudentProfile[]>([GUEST_PROFILE]);
  const mountedRef = useMounted();
  // Highest Web Preview profile number handed out, so that no id is issued twice.
  const previewIdRef = useRef(0);

  const reload = useCallback(async () => {
    if (!desktop) return;
    const list = await listStudentProfiles();
    if (mountedRef.current && Array.isArray(list) && list.length > 0) setProfiles(list);
  }, [desktop, mountedRef]);

  const create = async (input: CreateProfileInput) => {
    if (desktop) {
      await createStudentProfile(input);
      await reload();
      return;
    }
    const idNumber = nextPreviewIdNumber(profiles, previewIdRef.current);
    previewIdRef.current = idNumber;
    setProfiles((list) => previewCreateProfile(list, input, idNumber));
  };

  // The guest placeholder has no row in the core: a change to it is refused here, with a message the
  // screen shows, instead of reaching the core as an unknown id.
  const refuseGuest = (profileId: string) => {
    if (isGuestProfileId(profileId)) throw new Error(GUEST_NOT_SAVED_MESSAGE);
  };

  const update = async (input: UpdateProfileInput) => {
    if (desktop) {
      refuseGuest(input.id);
      await updateStudentProfile(input);
      await reload();
      return;
    }
    setProfiles((list) => previewUpdateProfile(list, input));
  };

  const switchTo = async (profileId: string) => {
    if (desktop) {
      refuseGuest(profileId);
      await setActiveStudentProfile(profileId);
      await reload();
      return;
    }
    setProfiles((list) => previewSwitchProfile(list, profileId));
  };

  const remove = async (profileId: string) => {
    if (desktop) {
      refuseGuest(profileId);
      await deleteStudentProfile(profileId);
      await reload();
      return;
    }
    setProfiles((list) => previewDeleteProfile(list, profileId));
  };

  return { profiles, activeProfile: activeProfileOf(profiles), reload, create, update, switchTo, remove };
}
