/**
 * A held Enter repeats its key press, and the web view presses a focused button again on each repeat. After an
 * action that moves the focus on (a profile's Delete to the next row's Switch, the update banner's Later to a
 * Print button, a backup kept focused for the next one) the one held key went on to press those too. Only the
 * first press of a held Enter acts on buttons, links and form fields; the typing box takes its repeats as keys.
 */
function ignoreRepeatedEnter(event: KeyboardEvent) {
  if (event.key !== "Enter" || !event.repeat) return;
  const target = event.target;
  const submits = target instanceof HTMLInputElement && target.form !== null;
  if (submits || (target instanceof Element && target.closest("button, a[href], [role=button]") !== null)) {
    event.preventDefault();
  }
}

export function guardHeldEnter(target: Window): () => void {
  target.addEventListener("keydown", ignoreRepeatedEnter, { capture: true });
  return () => target.removeEventListener("keydown", ignoreRepeatedEnter, { capture: true });
}
