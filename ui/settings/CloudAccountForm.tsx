import { useId, type FormEvent, type ReactNode } from "react";
import { onBlockedSubmit } from "../app/blockedSubmit";
import { Button } from "../app/kit";
import { suggestCloudUsername } from "./suggestCloudUsername";

export type CloudFormMode = "login" | "register";

/** The form's fields, kept by the settings screen so they outlive the form between sign-in and sign-out. */
export interface CloudFormFields {
  apiBaseUrl: string;
  fullName: string;
  username: string;
  email: string;
  mobile: string;
  password: string;
}

export const EMPTY_CLOUD_FIELDS: Omit<CloudFormFields, "apiBaseUrl"> = {
  fullName: "",
  username: "",
  email: "",
  mobile: "",
  password: "",
};

export interface CloudAccountFormProps {
  mode: CloudFormMode;
  onModeChange: (mode: CloudFormMode) => void;
  fields: CloudFormFields;
  onFieldsChange: (changes: Partial<CloudFormFields>) => void;
  busy: boolean;
  error: string | null;
  /** The web view's checks blocked a submission: the failing field's own message, for the error line. */
  onBlocked: (message: string | null) => void;
  onSubmit: () => void;
}

const INPUT_FRAME =
  "w-full rounded-lg border border-surface-200 px-3 py-2 text-sm placeholder:text-gray-400 focus:border-forest-600 focus:outline-none focus:ring-2 focus:ring-forest-200";
const INPUT = `${INPUT_FRAME} bg-white text-gray-900`;
// The generated username: read-only, bold and green.
const GENERATED_INPUT = `${INPUT_FRAME} bg-emerald-50/60 font-bold text-emerald-700`;

const MODES: { mode: CloudFormMode; label: string }[] = [
  { mode: "login", label: "Sign In" },
  { mode: "register", label: "Create Cloud Account" },
];

function Field({ id, label, children }: { id: string; label: string; children: ReactNode }) {
  return (
    <div className="space-y-1">
      <label htmlFor={id} className="block text-xs font-semibold text-gray-700">
        {label}
      </label>
      {children}
    </div>
  );
}

/**
 * Sign-in or account creation on a cloud server. The web view's own form checks block a submission with an
 * empty required field, a malformed address or e-mail, or a short password, and their message is shown.
 */
export function CloudAccountForm({
  mode,
  onModeChange,
  fields,
  onFieldsChange,
  busy,
  error,
  onBlocked,
  onSubmit,
}: CloudAccountFormProps) {
  const id = useId();
  const register = mode === "register";
  // The username field is read-only while creating an account, which exempts it from the web view's
  // required check; a name without Latin letters and no mobile number would otherwise send an empty one.
  const blocked = busy || (register && fields.username === "");

  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (!blocked) onSubmit();
  };

  return (
    <form className="max-w-md space-y-3" onSubmit={submit} onInvalidCapture={onBlockedSubmit(onBlocked)} aria-label="Cloud account">
      <div className="flex flex-wrap gap-2" role="group" aria-label="Account mode">
        {MODES.map((choice) => {
          const chosen = choice.mode === mode;
          return (
            <button
              key={choice.mode}
              type="button"
              aria-pressed={chosen}
              className={`rounded-lg border px-3 py-1.5 text-xs font-semibold transition-colors cursor-pointer ${
                chosen
                  ? "border-forest-900 bg-forest-900 text-white"
                  : "border-surface-200 bg-white text-gray-700 hover:bg-surface-100"
              }`}
              onClick={() => onModeChange(choice.mode)}
            >
              {choice.label}
            </button>
          );
        })}
      </div>

      <Field id={`${id}-server`} label="Cloud Server URL">
        <input
          id={`${id}-server`}
          type="url"
          required
          className={`${INPUT} font-mono`}
          value={fields.apiBaseUrl}
          onChange={(e) => onFieldsChange({ apiBaseUrl: e.target.value })}
        />
      </Field>

      {register && (
        <Field id={`${id}-name`} label="Full Name">
          <input
            id={`${id}-name`}
            type="text"
            required
            autoComplete="name"
            className={INPUT}
            value={fields.fullName}
            onChange={(e) =>
              onFieldsChange({ fullName: e.target.value, username: suggestCloudUsername(e.target.value, fields.mobile) })
            }
          />
        </Field>
      )}

      <Field id={`${id}-username`} label={register ? "Username (Auto-generated from Name & Mobile)" : "Username"}>
        <input
          id={`${id}-username`}
          type="text"
          required
          readOnly={register}
          autoComplete="username"
          placeholder={register ? "Auto-filled from Name & Mobile" : "Enter username"}
          className={register ? GENERATED_INPUT : INPUT}
          value={fields.username}
          onChange={(e) => {
            if (!register) onFieldsChange({ username: e.target.value });
          }}
        />
      </Field>

      {register && (
        <>
          <Field id={`${id}-email`} label="Email">
            <input
              id={`${id}-email`}
              type="email"
              required
              autoComplete="email"
              className={INPUT}
              value={fields.email}
              onChange={(e) => onFieldsChange({ email: e.target.value })}
            />
          </Field>
          <Field id={`${id}-mobile`} label="Mobile Number">
            <input
              id={`${id}-mobile`}
              type="tel"
              required
              maxLength={15}
              autoComplete="tel"
              placeholder="e.g. 9876543210"
              className={INPUT}
              value={fields.mobile}
              onChange={(e) =>
                onFieldsChange({ mobile: e.target.value, username: suggestCloudUsername(fields.fullName, e.target.value) })
              }
            />
          </Field>
        </>
      )}

      <Field id={`${id}-password`} label="Password">
        <input
          id={`${id}-password`}
          type="password"
          required
          minLength={6}
          autoComplete={register ? "new-password" : "current-password"}
          className={INPUT}
          value={fields.password}
          onChange={(e) => onFieldsChange({ password: e.target.value })}
        />
      </Field>

      {error !== null && (
        <p role="alert" className="rounded-lg border border-red-200 bg-red-50 px-3 py-2 text-xs text-red-700 break-words">
          {error}
        </p>
      )}

      <Button type="submit" size="sm" disabled={blocked}>
        {busy ? "Connecting..." : register ? "Register & Link Device" : "Sign In & Register Device"}
      </Button>
    </form>
  );
}
