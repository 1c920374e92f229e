// A row of buttons of which one is chosen and drawn filled: the language tabs, the Hindi layouts and the
// time limits of the lessons screen.
import { Button, type ButtonSize } from "../app/kit";
import { refocusTypingBox } from "../typing/typingFocus";

export interface Choice<T> {
  value: T;
  label: string;
}

export function ChoiceButtons<T>({
  name,
  caption,
  choices,
  chosen,
  onChoose,
  size = "sm",
}: {
  /** The group's name for assistive technology. */
  name: string;
  /** A visible caption before the buttons. */
  caption?: string;
  choices: readonly Choice<T>[];
  chosen: T;
  onChoose: (value: T) => void;
  size?: ButtonSize;
}) {
  return (
    <div className="flex flex-wrap items-center gap-1.5" role="group" aria-label={name}>
      {caption && <span className="mr-0.5 text-xs font-semibold text-gray-600">{caption}</span>}
      {choices.map((choice) => (
        <Button
          key={choice.label}
          size={size}
          variant={choice.value === chosen ? "primary" : "outline"}
          aria-pressed={choice.value === chosen}
          onClick={() => {
            if (choice.value === chosen) refocusTypingBox();
            onChoose(choice.value);
          }}
        >
          {choice.label}
        </Button>
      ))}
    </div>
  );
}
