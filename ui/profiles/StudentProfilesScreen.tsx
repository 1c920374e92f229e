// The students who share this installation: the active one, a form that adds or edits a profile, and
// the list with switching, editing and deleting. The root owns the list; every change goes through its
// callbacks, which finish after the list has been read again.
import { useRef, useState, type FormEvent, type RefObject } from "react";
import { Check, PenLine, Plus, Trash, UserCheck } from "lucide-react";
import { onBlockedSubmit } from "../app/blockedSubmit";
import { errorText } from "../app/ipc";
import { Badge, Button, Card, CardBody, CardHeader, SELECT_FOCUS_OUTLINE } from "../app/kit";
import { isRepeatClick } from "../app/repeatClick";
import type { CreateProfileInput, StudentProfile, UpdateProfileInput } from "../app/types";
import { useFocusReturn } from "../app/useFocusReturn";
import {
  EMPTY_FORM,
  avatarLetter,
  buildCreateInput,
  buildUpdateInput,
  contactLine,
  formValuesOf,
  sameFormValues,
  shownStudentCode,
  stateOptions,
  type ProfileFormValues,
} from "./profileForms";

export interface StudentProfilesScreenProps {
  profiles: readonly StudentProfile[];
  activeProfile: StudentProfile;
  cloudStudentCode: string | null;
  onCreateProfile: (input: CreateProfileInput) => Promise<void>;
  onUpdateProfile: (input: UpdateProfileInput) => Promise<void>;
  onSwitchProfile: (profileId: string) => Promise<void>;
  onDeleteProfile: (profileId: string) => Promise<void>;
}

interface FormState {
  values: ProfileFormValues;
  /** The profile being edited; null in add mode. */
  editingId: string | null;
}

const ADD_MODE: FormState = { values: EMPTY_FORM, editingId: null };

const FIELD_CLASS =
  "mt-1 w-full rounded-lg border border-surface-200 bg-white px-3 py-2 text-sm text-gray-900 placeholder:text-gray-400 focus:outline-none focus:ring-2 focus:ring-forest-700/30 focus:border-forest-700";
const LABEL_CLASS = "block text-xs font-semibold text-gray-700";

export function StudentProfilesScreen({
  profiles,
  activeProfile,
  cloudStudentCode,
  onCreateProfile,
  onUpdateProfile,
  onSwitchProfile,
  onDeleteProfile,
}: StudentProfilesScreenProps) {
  const [form, setForm] = useState<FormState>(ADD_MODE);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // Replies compare against what the form holds when they arrive, not when they were sent.
  const formRef = useRef<FormState>(ADD_MODE);
  const busyRef = useRef(false);
  const nameFieldRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const focus = useFocusReturn();

  const applyForm = (next: FormState) => {
    formRef.current = next;
    setForm(next);
  };
  const applyBusy = (next: boolean) => {
    busyRef.current = next;
    setBusy(next);
  };
  const setField = (field: keyof ProfileFormValues, value: string) => {
    const current = formRef.current;
    applyForm({ ...current, values: { ...current.values, [field]: value } });
  };

  const startEditProfile = (profile: StudentProfile) => {
    applyForm({ values: formValuesOf(profile), editingId: profile.id });
    setError(null);
    // The form may be out of sight (above the list on a small window): its name field takes the focus,
    // which also brings it into view.
    nameFieldRef.current?.focus();
  };

  const resetProfileForm = () => {
    applyForm(ADD_MODE);
    setError(null);
  };

  /**
   * Runs one operation at a time: clears the error, holds busy and shows a failure's text. The buttons are
   * disabled meanwhile, which drops their focus; it comes back afterwards, or goes to `fallback` when the
   * outcome removed the button (a row's Switch, a deleted row).
   */
  const runOperation = async (operation: () => Promise<void>, fallback?: RefObject<HTMLElement | null>) => {
    if (busyRef.current) return;
    const held = focus.hold();
    setError(null);
    applyBusy(true);
    try {
      await operation();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      applyBusy(false);
      focus.release(held, fallback);
    }
  };

  /** The row of `profileId` while it is shown, else the list. */
  const rowOrList = (profileId: string): RefObject<HTMLElement | null> => ({
    get current() {
      const rows = listRef.current?.querySelectorAll<HTMLElement>("li[data-profile-id]") ?? [];
      return [...rows].find((row) => row.dataset.profileId === profileId) ?? listRef.current;
    },
  });

  const handleProfileSubmit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const submitted = formRef.current;
    void runOperation(async () => {
      if (submitted.editingId === null) await onCreateProfile(buildCreateInput(submitted.values));
      else await onUpdateProfile(buildUpdateInput(submitted.editingId, submitted.values, profiles));
      // The student may have started another edit meanwhile; that one is kept.
      const now = formRef.current;
      if (now.editingId === submitted.editingId && sameFormValues(now.values, submitted.values)) resetProfileForm();
    });
  };

  const handleSwitchProfile = (profileId: string) => {
    void runOperation(() => onSwitchProfile(profileId), rowOrList(profileId));
  };

  const handleDeleteProfile = (profileId: string) => {
    // The focus moves on to the next row (the one before, for the last): the list's first control would
    // scroll a teacher clearing out a long class back to the top after every delete.
    const ids = profiles.map((profile) => profile.id);
    const at = ids.indexOf(profileId);
    const neighbour = ids[at + 1] ?? ids[at - 1] ?? profileId;
    void runOperation(async () => {
      await onDeleteProfile(profileId);
      if (formRef.current.editingId === profileId) resetProfileForm();
    }, rowOrList(neighbour));
  };

  const editing = form.editingId !== null;
  const onlyOne = profiles.length <= 1;
  const activeContact = contactLine(activeProfile);

  return (
    <div className="space-y-4">
      <Card>
        <CardBody className="flex flex-col sm:flex-row sm:items-center sm:justify-between gap-4">
          <div className="flex items-center gap-4 min-w-0">
            <div
              className="w-14 h-14 rounded-full bg-forest-800 text-white flex items-center justify-center text-xl font-bold shrink-0"
              aria-hidden="true"
              data-testid="active-avatar"
            >
              {avatarLetter(activeProfile.displayName)}
            </div>
            <div className="min-w-0">
              <div className="flex flex-wrap items-center gap-2">
                <h2 className="text-lg font-bold text-gray-900 break-words min-w-0">{activeProfile.displayName}</h2>
                <Badge tone="emerald">
                  <UserCheck size={12} aria-hidden="true" />
                  Active Profile
                </Badge>
                <Badge tone="forest" className="font-mono tracking-wide min-w-0 max-w-full">
                  <span className="[overflow-wrap:anywhere]" data-testid="active-code">{shownStudentCode(activeProfile, true, cloudStudentCode)}</span>
                </Badge>
              </div>
              <p className="mt-1 text-sm text-gray-600 break-words">
                {activeContact || "No contact details added yet"}
              </p>
            </div>
          </div>
          <Button
            variant="outline"
            size="sm"
            icon={<PenLine size={14} aria-hidden="true" />}
            className="self-start sm:self-center shrink-0"
            onClick={() => startEditProfile(activeProfile)}
          >
            Edit Active Profile
          </Button>
        </CardBody>
      </Card>

      <div className="grid grid-cols-1 lg:grid-cols-3 gap-4 items-start">
        <Card>
          <CardHeader
            title={editing ? "Edit Student Profile" : "Add Student Profile"}
            subtitle="Stored locally in SQLite (works offline)"
          />
          <CardBody>
            <form
              className="space-y-3.5"
              onSubmit={handleProfileSubmit}
              onInvalidCapture={onBlockedSubmit(setError)}
              aria-label="Student profile form"
            >
              <TextField
                id="profile-name"
                inputRef={nameFieldRef}
                label="Student Name"
                type="text"
                required
                maxLength={60}
                placeholder="e.g. Priya Sharma"
                value={form.values.displayName}
                onChange={(value) => setField("displayName", value)}
              />
              <TextField
                id="profile-email"
                label="Email Address"
                type="email"
                placeholder="e.g. priya.sharma@example.com"
                value={form.values.email}
                onChange={(value) => setField("email", value)}
              />
              <TextField
                id="profile-phone"
                label="Phone Number"
                type="tel"
                maxLength={15}
                placeholder="e.g. 9876543210"
                value={form.values.mobileNo}
                onChange={(value) => setField("mobileNo", value)}
              />
              <div>
                <label htmlFor="profile-state" className={LABEL_CLASS}>
                  State
                </label>
                <select
                  id="profile-state"
                  className={`${FIELD_CLASS} ${SELECT_FOCUS_OUTLINE} cursor-pointer`}
                  value={form.values.state}
                  onChange={(event) => setField("state", event.target.value)}
                >
                  {stateOptions(form.values.state).map((option) => (
                    <option key={option.value} value={option.value}>
                      {option.label}
                    </option>
                  ))}
                </select>
              </div>
              {error !== null && (
                <p
                  role="alert"
                  className="rounded-lg border border-red-200 bg-red-50 px-3 py-2 text-xs text-red-700 break-words"
                >
                  {error}
                </p>
              )}
              <div className="flex items-center gap-2 pt-1">
                <Button
                  type="submit"
                  variant="primary"
                  size="md"
                  className="flex-1"
                  disabled={busy}
                  icon={editing ? <Check size={16} aria-hidden="true" /> : <Plus size={16} aria-hidden="true" />}
                >
                  {editing ? "Save Changes" : "Create Profile"}
                </Button>
                {editing && (
                  <Button variant="outline" size="md" onClick={resetProfileForm}>
                    Cancel
                  </Button>
                )}
              </div>
            </form>
          </CardBody>
        </Card>

        <Card className="lg:col-span-2">
          <CardHeader
            title={`Local Student Profiles (${profiles.length})`}
            subtitle="Switch between students on this computer without losing progress"
          />
          <CardBody className="!p-0">
            <ul ref={listRef} className="divide-y divide-surface-200" aria-label="Local student profiles">
              {profiles.map((profile) => (
                <ProfileRow
                  key={profile.id}
                  profile={profile}
                  code={shownStudentCode(profile, profile.isActive, cloudStudentCode)}
                  busy={busy}
                  onlyOne={onlyOne}
                  onSwitch={() => handleSwitchProfile(profile.id)}
                  onEdit={() => startEditProfile(profile)}
                  onDelete={() => handleDeleteProfile(profile.id)}
                />
              ))}
            </ul>
          </CardBody>
        </Card>
      </div>
    </div>
  );
}

/** A one-line field with its caption above it. */
function TextField({
  id,
  label,
  inputRef,
  onChange,
  ...input
}: {
  id: string;
  label: string;
  inputRef?: RefObject<HTMLInputElement | null>;
  type: "text" | "email" | "tel";
  value: string;
  placeholder: string;
  required?: boolean;
  maxLength?: number;
  onChange: (value: string) => void;
}) {
  return (
    <div>
      <label htmlFor={id} className={LABEL_CLASS}>
        {label}
      </label>
      <input id={id} ref={inputRef} className={FIELD_CLASS} {...input} onChange={(event) => onChange(event.target.value)} />
    </div>
  );
}

function ProfileRow({
  profile,
  code,
  busy,
  onlyOne,
  onSwitch,
  onEdit,
  onDelete,
}: {
  profile: StudentProfile;
  code: string;
  busy: boolean;
  onlyOne: boolean;
  onSwitch: () => void;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const active = profile.isActive;
  const contact = contactLine(profile);
  const deleteTip = onlyOne ? "At least one student profile is required" : "Delete profile";
  return (
    <li className="px-5 py-3.5 flex flex-col sm:flex-row sm:items-center gap-3" data-profile-id={profile.id}>
      <div className="flex items-center gap-3 min-w-0 flex-1">
        <div
          className={`w-9 h-9 rounded-full flex items-center justify-center text-sm font-semibold shrink-0 ${
            active ? "bg-forest-800 text-white" : "bg-surface-200 text-gray-700"
          }`}
          aria-hidden="true"
        >
          {avatarLetter(profile.displayName)}
        </div>
        <div className="min-w-0 flex-1">
          <div className="flex items-center gap-2 min-w-0">
            <p className="text-sm font-semibold text-gray-900 truncate min-w-0" title={profile.displayName}>
              {profile.displayName}
            </p>
            {/* The code tells students of one name apart, so the name gives way to it; only a long cloud code
                gives way to the name rather than push the row's buttons out. */}
            <Badge tone="neutral" className={`font-mono ${code.length > 8 ? "min-w-0 max-w-[60%]" : "shrink-0"}`}>
              <span className="truncate" title={code}>
                {code}
              </span>
            </Badge>
            {active && (
              <Badge tone="forest" className="shrink-0">
                Active
              </Badge>
            )}
          </div>
          <p className="mt-0.5 text-xs text-gray-500 truncate">{contact || "No contact details added"}</p>
        </div>
      </div>
      {/* A switch moves the rows and a delete closes them up: the second click of a double click would land on
          another student's button. */}
      <div className="flex items-center gap-1.5 shrink-0 self-end sm:self-center">
        {!active && (
          <Button variant="secondary" size="sm" disabled={busy} onClick={(event) => !isRepeatClick(event) && onSwitch()}>
            Switch
          </Button>
        )}
        <Button variant="outline" size="sm" disabled={busy} onClick={(event) => !isRepeatClick(event) && onEdit()}>
          Edit
        </Button>
        {/* A disabled button takes no pointer input, so the wrapper carries the tooltip as well. */}
        <span title={deleteTip} className="inline-flex">
          <Button
            variant="ghost"
            size="sm"
            disabled={busy || onlyOne}
            title={deleteTip}
            aria-label="Delete profile"
            onClick={(event) => !isRepeatClick(event) && onDelete()}
          >
            <Trash size={14} aria-hidden="true" className="text-gray-500" />
          </Button>
        </span>
      </div>
    </li>
  );
}
