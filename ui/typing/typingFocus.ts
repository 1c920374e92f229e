// The page shows at most one typing box; screens around it reach it here without holding its ref.
const TYPING_BOX = "[data-typing-box]";
const WORKSPACE = ".typing-workspace";

/**
 * Gives the typing box the focus on the next frame, unless a layer over the page has made it inert. For
 * a click on an option that is already chosen: it starts nothing, so nothing else hands the keys back.
 */
export function refocusTypingBox(): void {
  requestAnimationFrame(() => {
    const box = document.querySelector<HTMLElement>(TYPING_BOX);
    if (box && !box.closest("[inert]")) box.focus({ preventScroll: true });
  });
}

/**
 * Scrolls the screen so that a session opened low on it shows its keyboard and finger guide, as far as that
 * goes without taking the session's own top out of sight; the screen's controls above it are a scroll away.
 */
export function bringSessionIntoSight(workspace = document.querySelector<HTMLElement>(WORKSPACE)): void {
  const scroller = workspace?.closest("main");
  if (!workspace || !scroller) return;
  const area = scroller.getBoundingClientRect();
  const rect = workspace.getBoundingClientRect();
  const hidden = Math.min(rect.bottom - area.bottom, rect.top - area.top);
  if (hidden > 0) scroller.scrollTop += hidden;
}

/**
 * A press on a control takes the focus from the typing field at once. When the pointer then slides off
 * before the release (or drags the control's image away), the control does nothing yet keeps the focus,
 * and the next Space or Enter would press it: leaving the screen, or an exam, in the middle of the run.
 * After such a press the keys go back to the field. Call it when the field loses the focus to `to`.
 */
export function keysBackAfterPressAway(to: EventTarget | null, field: HTMLElement): void {
  // Only a control under a pressed pointer: one reached with Tab keeps the focus.
  if (!(to instanceof HTMLElement) || !to.matches(":active") || to.matches("input, textarea, select, [contenteditable]")) {
    return;
  }
  let clicked = false;
  const onClick = (event: Event) => {
    if (event.target instanceof Node && to.contains(event.target)) clicked = true;
  };
  const ends = ["pointerup", "pointercancel", "dragend"] as const;
  const onRelease = () => {
    for (const type of ends) window.removeEventListener(type, onRelease, true);
    // The click, where there is one, follows the release.
    setTimeout(() => {
      window.removeEventListener("click", onClick, true);
      if (!clicked && document.activeElement === to && field.isConnected && !field.closest("[inert]")) {
        field.focus({ preventScroll: true });
      }
    }, 0);
  };
  window.addEventListener("click", onClick, true);
  for (const type of ends) window.addEventListener(type, onRelease, true);
}
