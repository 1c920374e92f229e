import { useLayoutEffect, useState, type RefObject } from "react";

/**
 * A box that scrolls its content is a tab stop, so that the keyboard can scroll it too; one whose
 * content fits is not. Measured when `content` changes and only while `measured` holds, so that a box
 * filled key by key is not laid out again on every key.
 */
export function useScrollTabStop(ref: RefObject<HTMLElement | null>, content: unknown, measured = true): 0 | undefined {
  const [scrolls, setScrolls] = useState(false);
  useLayoutEffect(() => {
    const element = ref.current;
    setScrolls(measured && element !== null && element.scrollHeight > element.clientHeight);
  }, [ref, content, measured]);
  return scrolls ? 0 : undefined;
}
