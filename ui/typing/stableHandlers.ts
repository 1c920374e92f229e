// Event handlers that keep one identity for the life of a component and always run the closure of its
// latest render, so that children memoised on their props are not drawn again for every keystroke.
import { useLayoutEffect, useRef, useState } from "react";

type Handlers = Record<string, (...args: never[]) => unknown>;

/** The set of handler names must stay the same from one render to the next. */
export function useStableHandlers<T extends Handlers>(handlers: T): T {
  const latest = useRef(handlers);
  useLayoutEffect(() => {
    latest.current = handlers;
  });
  const [stable] = useState(() => {
    const out: Handlers = {};
    for (const name of Object.keys(handlers)) {
      out[name] = (...args: never[]) => latest.current[name](...args);
    }
    return out as T;
  });
  return stable;
}
