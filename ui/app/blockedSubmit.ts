import type { FormEvent } from "react";

/**
 * A form's `invalid` handler (capture phase) that passes on the message of the field the web view's own checks
 * blocked a submission for. Some web views block without showing it, so forms put it in their error line.
 * Every failing field gets the event; like the web view, this reports only the first.
 */
export function onBlockedSubmit(show: (message: string | null) => void) {
  return (event: FormEvent<HTMLFormElement>) => {
    const controls = [...event.currentTarget.elements] as HTMLInputElement[];
    const field = controls.find((control) => control.willValidate && !control.validity.valid);
    if (field === event.target) show(field.validationMessage || null);
  };
}
