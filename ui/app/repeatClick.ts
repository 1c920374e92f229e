/**
 * True for the second and later clicks of a double click. Where one press puts another action under the
 * pointer (a confirmation in the asking button's place, a row moving up after a switch or a delete), those
 * clicks must not become that action. Keys give clicks of detail 0.
 */
export function isRepeatClick(event: { detail: number }): boolean {
  return event.detail > 1;
}
