// A screen that swaps one view for another (a test's run for its set-up, say) removes the button that was
// pressed, and the web view drops the focus to the page: a keyboard user would start again from the top.
// When the view changes and the focus was lost, the new view's first control takes it, without scrolling
// (the screens open each view at its top themselves). A text field is passed over: its caret would blink, and
// repaint the window, for as long as the student leaves the app there.
import { useEffect, useRef, type RefObject } from "react";

/** The controls a view may hand the focus to (no text field: see above). */
export const VIEW_CONTROLS =
  "button:not(:disabled), select:not(:disabled), input:is([type='checkbox'], [type='radio']):not(:disabled), " +
  "[tabindex='0']";

export function useViewFocus(view: string, container: RefObject<HTMLElement | null>) {
  const shown = useRef(view);
  useEffect(() => {
    if (shown.current === view) return;
    shown.current = view;
    const active = document.activeElement;
    if (active !== null && active !== document.body) return;
    container.current?.querySelector<HTMLElement>(VIEW_CONTROLS)?.focus({ preventScroll: true });
  }, [view, container]);
}
