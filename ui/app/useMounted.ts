import { useEffect, useRef, type RefObject } from "react";

/** True while the calling component is mounted: answers that arrive after it has gone are dropped. */
export function useMounted(): RefObject<boolean> {
  const mountedRef = useRef(false);
  useEffect(() => {
    mountedRef.current = true;
    return () => {
      mountedRef.current = false;
    };
  }, []);
  return mountedRef;
}
