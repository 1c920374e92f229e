// A layer that covers the window (a full screen view, a modal chart) hides the page behind it, but the
// keyboard could still reach that page: Tab walked into the hidden sidebar, and Enter there left a run.
// While the layer is up, everything outside it is inert: no focus, no clicks, not read out.
import { useLayoutEffect, type RefObject } from "react";

function inertOutside(keep: HTMLElement): () => void {
  const made: Element[] = [];
  let child: HTMLElement = keep;
  for (let parent = keep.parentElement; parent !== null; child = parent, parent = parent.parentElement) {
    for (const sibling of Array.from(parent.children)) {
      if (sibling === child || sibling.hasAttribute("inert") || sibling instanceof HTMLScriptElement) continue;
      sibling.setAttribute("inert", "");
      made.push(sibling);
    }
    if (parent === document.body) break;
  }
  return () => {
    for (const element of made) element.removeAttribute("inert");
  };
}

/** While `target` holds a mounted element, everything outside it is inert. */
export function useInertOutside(target: RefObject<HTMLElement | null> | null): void {
  // Before the browser's next frame, so that focus moved in that frame finds the page as it now is.
  useLayoutEffect(() => {
    const element = target?.current;
    return element ? inertOutside(element) : undefined;
  }, [target]);
}
