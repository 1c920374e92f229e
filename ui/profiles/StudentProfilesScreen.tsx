import { ScreenPlaceholder } from "../app/ScreenPlaceholder";
import type { CreateProfileInput, StudentProfile, UpdateProfileInput } from "../app/types";

export interface StudentProfilesScreenProps {
  profiles: readonly StudentProfile[];
  activeProfile: StudentProfile;
  cloudStudentCode: string | null;
  onCreateProfile: (input: CreateProfileInput) => Promise<void>;
  onUpdateProfile: (input: UpdateProfileInput) => Promise<void>;
  onSwitchProfile: (profileId: string) => Promise<void>;
  onDeleteProfile: (profileId: string) => Promise<void>;
}

export function StudentProfilesScreen(props: StudentProfilesScreenProps) {
  void props;
  return <ScreenPlaceholder route="profile" />;
}
