// The web view drops the focus of a button that is disabled while its action runs, and of a control that
// the action's outcome removes (the sign-in form once signed in, the Sign Out button once signed out). A
// keyboard user would then start again from the top of the page. This puts the focus back when the action
// is over: on the control that had it, or, when that is gone, on the first control of a given area.
import { useEffect, useRef, useState, type RefObject } from "react";

interface Held {
  element: HTMLElement | null;
  fallback: RefObject<HTMLElement | null> | null;
}

const FOCUSABLE = "button:not(:disabled), input:not(:disabled), select:not(:disabled), textarea:not(:disabled)";

function focusLost(): boolean {
  const active = document.activeElement;
  return active === null || active === document.body;
}

export function useFocusReturn(): {
  /** The control that has the focus now, to be given back to `release`. */
  hold: () => HTMLElement | null;
  /** After the next render: focus `element` again, or the first control inside `fallback` when it is gone. */
  release: (element: HTMLElement | null, fallback?: RefObject<HTMLElement | null>) => void;
} {
  const held = useRef<Held[]>([]);
  const [released, setReleased] = useState(0);

  useEffect(() => {
    const waiting = held.current;
    held.current = [];
    // Only focus that was lost is put back: a control the user went to meanwhile keeps it.
    for (const { element, fallback } of waiting) {
      if (!focusLost()) return;
      if (element?.isConnected && !(element as HTMLButtonElement).disabled) {
        element.focus();
      } else if (element && !element.isConnected) {
        fallback?.current?.querySelector<HTMLElement>(FOCUSABLE)?.focus();
      }
    }
  }, [released]);

  return {
    hold: () => (document.activeElement instanceof HTMLElement && !focusLost() ? document.activeElement : null),
    release: (element, fallback) => {
      held.current.push({ element, fallback: fallback ?? null });
      setReleased((n) => n + 1);
    },
  };
}
