/**
 * True for the second and later clicks of a double click. Where one press puts another action under the
 * pointer (a confirmation in the asking button's place, a row moving up after a switch or a delete), those
 * clicks must not become that action. Keys give clicks of detail 0.
 */
export function isRepeatClick(event: { detail: number }): boolean {
  return event.detail > 1;
}

/**
 * After a press that moves the whole page under the pointer (a banner taken away): the rest of that double
 * click reaches nothing, whatever has moved into its place. The next single click ends it.
 */
export function ignoreRepeatClicks(): void {
  let timer = 0;
  const swallow = (event: MouseEvent) => {
    if (!isRepeatClick(event)) {
      stop();
      return;
    }
    event.preventDefault();
    event.stopPropagation();
  };
  const stop = () => {
    window.removeEventListener("click", swallow, true);
    window.clearTimeout(timer);
  };
  window.addEventListener("click", swallow, true);
  // The clicks of one double click come within the system's double-click time, well under a second.
  timer = window.setTimeout(stop, 1000);
}
