// The page shows at most one typing box; screens around it reach it here without holding its ref.
const TYPING_BOX = "[data-typing-box]";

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
