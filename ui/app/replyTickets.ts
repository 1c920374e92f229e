// Asynchronous replies of a screen are applied only while they still belong to what the screen shows.
import { useCallback, useEffect, useRef } from "react";

/**
 * Hands out tickets for requests. A ticket is live until the component unmounts, a value of `scope`
 * changes (for example the active student), or a newer ticket of the same kind is issued; a reply is
 * applied only while its ticket is live.
 */
export function useReplyTickets(scope: readonly unknown[]): (kind: string) => () => boolean {
  const epoch = useRef(0);
  const latest = useRef(new Map<string, number>());
  const counter = useRef(0);
  useEffect(
    () => () => {
      epoch.current += 1;
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the scope values are the dependencies
    scope,
  );
  return useCallback((kind: string) => {
    const issuedIn = epoch.current;
    const number = ++counter.current;
    latest.current.set(kind, number);
    return () => epoch.current === issuedIn && latest.current.get(kind) === number;
  }, []);
}
