import { useEffect, useState } from "react";
import { HOME_ROW_CHANGE_EVENT, getHomeRowMode, type HomeRowMode } from "./homeRow";

/** The stored home-row mode, followed while the caller is mounted. */
export function useHomeRowMode(): HomeRowMode {
  const [mode, setMode] = useState<HomeRowMode>(getHomeRowMode);
  useEffect(() => {
    const onChange = () => setMode(getHomeRowMode());
    window.addEventListener(HOME_ROW_CHANGE_EVENT, onChange);
    return () => window.removeEventListener(HOME_ROW_CHANGE_EVENT, onChange);
  }, []);
  return mode;
}
