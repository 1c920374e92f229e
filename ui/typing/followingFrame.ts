// A value shown one frame after it changes. The keyboard and the finger guide follow the typed text
// this way: the frame that shows a keystroke's text then paints only the text, and the next one the
// keys, instead of one frame repainting the whole view from the text down to the guide.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";

export function useFollowingFrame<T>(value: T): T {
  const [shown, setShown] = useState(value);
  const latest = useRef(value);
  const pending = useRef(0);

  useLayoutEffect(() => {
    latest.current = value;
    // One update in flight at a time, taking the latest value: keys faster than frames never hold the
    // keyboard back for longer than a frame.
    if (pending.current !== 0) return;
    pending.current = requestAnimationFrame(() => {
      // This callback runs before the frame that shows the new text; the next one before the frame after.
      pending.current = requestAnimationFrame(() => {
        pending.current = 0;
        flushSync(() => setShown(latest.current));
      });
    });
  }, [value]);

  useEffect(
    () => () => {
      cancelAnimationFrame(pending.current);
      pending.current = 0;
    },
    [],
  );

  return shown;
}

/** A value shown `frames` frames after the one that shows the keystroke that changed it: for a change
 *  that would make a keystroke's frame late and can wait for a frame of its own. */
export function useFramesLater<T>(value: T, frames: number): T {
  const [shown, setShown] = useState(value);

  useEffect(() => {
    if (Object.is(shown, value)) return;
    let pending = 0;
    // The first callback runs before the keystroke's own frame.
    const wait = (left: number) => {
      pending = requestAnimationFrame(() => {
        if (left > 0) wait(left - 1);
        else flushSync(() => setShown(value));
      });
    };
    wait(frames);
    return () => cancelAnimationFrame(pending);
  }, [value, shown, frames]);

  return shown;
}
