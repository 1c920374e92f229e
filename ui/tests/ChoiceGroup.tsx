// A row of buttons of which one is chosen, as the test screens use for each of their settings.
import type { ReactNode } from "react";
import { Button, type ButtonVariant } from "../app/kit";

export interface Choice<T> {
  value: T;
  label: string;
  icon?: ReactNode;
}

export interface ChoiceGroupProps<T> {
  label: string;
  choices: readonly Choice<T>[];
  value: T;
  onChange: (value: T) => void;
  chosenVariant?: ButtonVariant;
  otherVariant?: ButtonVariant;
  className?: string;
}

export function ChoiceGroup<T>({
  label,
  choices,
  value,
  onChange,
  chosenVariant = "primary",
  otherVariant = "outline",
  className = "flex flex-wrap gap-2",
}: ChoiceGroupProps<T>) {
  return (
    <div className={className} role="group" aria-label={label}>
      {choices.map((choice) => (
        <Button
          key={choice.label}
          size="sm"
          variant={choice.value === value ? chosenVariant : otherVariant}
          aria-pressed={choice.value === value}
          icon={choice.icon}
          onClick={() => onChange(choice.value)}
        >
          {choice.label}
        </Button>
      ))}
    </div>
  );
}
