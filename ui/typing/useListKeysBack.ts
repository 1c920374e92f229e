import { useRef, type KeyboardEvent, type MouseEvent } from "react";

const TYPING_FIELDS = '[role="textbox"], textarea, input:not([type]), input[type="text"]';
// Pressed on their own before the key they change; the key after them decides.
const MODIFIERS = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "Fn"]);

/** Whether a key would type: a character or Space, or Backspace, with no command modifier. */
function typesText(event: KeyboardEvent) {
  return (event.key.length === 1 || event.key === "Backspace") && !event.ctrlKey && !event.altKey && !event.metaKey;
}

/**
 * For a drop-down beside a typing field. Opened with the mouse while the field had the keys and then closed on
 * the same entry (or dismissed), the list tells the page nothing and keeps the focus, and its type-ahead would
 * choose an entry by the next typed letter (a student, a font, an exercise that replaces the run). That key
 * instead only hands the keys back to the field; it is not typed. Reached from the keyboard, the list keeps its
 * own keys. `takeField` gives the field to hand the keys back to after a change made with the mouse.
 */
export function useListKeysBack() {
  const field = useRef<HTMLElement | null>(null);
  const keyed = useRef(false);
  const takeField = () => {
    const back = field.current;
    field.current = null;
    return back;
  };
  return {
    takeField,
    // A closed list changes on its own keys (type-ahead, arrows) before the key's task ends; the student may
    // still be spelling out the entry, so the list keeps the keys. A choice from the open list comes later.
    changedByKey: () => keyed.current,
    onMouseDown: (event: MouseEvent<HTMLSelectElement>) => {
      const focused = document.activeElement;
      // Opened again before anything else took the focus: the field is still the one typed in.
      if (focused === event.currentTarget) return;
      field.current = focused instanceof HTMLElement && focused.matches(TYPING_FIELDS) ? focused : null;
    },
    onKeyDown: (event: KeyboardEvent<HTMLSelectElement>) => {
      if (MODIFIERS.has(event.key)) return;
      const back = takeField();
      if (back?.isConnected && typesText(event)) {
        event.preventDefault();
        back.focus();
        return;
      }
      keyed.current = true;
      setTimeout(() => {
        keyed.current = false;
      });
    },
    onBlur: () => {
      field.current = null;
    },
  };
}
