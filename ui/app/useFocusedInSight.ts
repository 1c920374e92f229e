import { useEffect, type RefObject } from "react";

/**
 * After a window resize, brings `target` back into sight while it has the focus: a smaller window can leave
 * the field a student types into under the footer, and they would type blind.
 */
export function useFocusedInSight(target: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const keepInSight = () => {
      const element = target.current;
      if (element && document.activeElement === element) element.scrollIntoView?.({ block: "nearest" });
    };
    window.addEventListener("resize", keepInSight);
    return () => window.removeEventListener("resize", keepInSight);
  }, [target]);
}
