// A layer that covers the window (a full screen view, a modal chart) hides the page behind it, but the
// keyboard could still reach that page: Tab walked into the hidden sidebar, and Enter there left a run.
// While the layer is up, everything outside it is inert: no focus, no clicks, not read out. That includes
// what appears behind it meanwhile, such as a verdict drawn when a run ends under the layer.
import { useLayoutEffect, type RefObject } from "react";

/** Each layer's way to take in, at once, what was added behind it since its observer last ran. */
const takeInPending = new Set<() => void>();

function inertOutside(keep: HTMLElement): () => void {
  const made: Element[] = [];
  const makeInert = (element: Element) => {
    if (element.hasAttribute("inert") || element instanceof HTMLScriptElement || element.contains(keep)) return;
    element.setAttribute("inert", "");
    made.push(element);
  };
  const takeInRecords = (records: MutationRecord[]) => {
    for (const record of records) {
      for (const node of record.addedNodes) if (node instanceof Element) makeInert(node);
    }
  };
  const observer = new MutationObserver(takeInRecords);
  for (let parent = keep.parentElement; parent !== null; parent = parent.parentElement) {
    for (const sibling of Array.from(parent.children)) makeInert(sibling);
    observer.observe(parent, { childList: true });
    if (parent === document.body) break;
  }
  const takeIn = () => takeInRecords(observer.takeRecords());
  takeInPending.add(takeIn);
  return () => {
    takeInPending.delete(takeIn);
    observer.disconnect();
    for (const element of made) element.removeAttribute("inert");
  };
}

/** Whether a layer keeps `element` out of reach, counting what was added behind it in this very task. */
export function isBehindLayer(element: Element): boolean {
  for (const takeIn of takeInPending) takeIn();
  return element.closest("[inert]") !== null;
}

/** While `target` holds a mounted element, everything outside it is inert. */
export function useInertOutside(target: RefObject<HTMLElement | null> | null): void {
  // Before the browser's next frame, so that focus moved in that frame finds the page as it now is.
  useLayoutEffect(() => {
    const element = target?.current;
    return element ? inertOutside(element) : undefined;
  }, [target]);
}
