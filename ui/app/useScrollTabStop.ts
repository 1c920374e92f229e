import { useLayoutEffect, useState, type RefObject } from "react";

/**
 * A box that scrolls its content is a tab stop, so that the keyboard can scroll it too; one whose
 * content fits is not. Measured when `content` changes or the box changes size (a window made smaller
 * wraps the same content into more lines), and only while `measured` holds, so that a box filled key
 * by key is not laid out again on every key.
 */
export function useScrollTabStop(ref: RefObject<HTMLElement | null>, content: unknown, measured = true): 0 | undefined {
  const [scrolls, setScrolls] = useState(false);
  useLayoutEffect(() => {
    const element = ref.current;
    // A box that has the focus keeps its tab stop: taken away, the focus would fall to the page.
    const measure = () =>
      setScrolls(
        measured &&
          element !== null &&
          (element.scrollHeight > element.clientHeight || element === document.activeElement),
      );
    measure();
    if (!measured || element === null) return;
    // Kept only for the focus, the tab stop goes with it.
    const left = () => setScrolls(element.scrollHeight > element.clientHeight);
    element.addEventListener("focusout", left);
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(element);
    return () => {
      element.removeEventListener("focusout", left);
      observer?.disconnect();
    };
  }, [ref, content, measured]);
  return scrolls ? 0 : undefined;
}
