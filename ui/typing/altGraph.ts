// AltGr as the Hindi layouts' Alt. On a system layout with AltGr, X11 sends Right Alt as the key
// "AltGraph", and neither it nor the keys pressed while it is held report `altKey` or the AltGraph
// modifier: the held state is known only from that key's own down and up.
import { useEffect, useState } from "react";

interface AltKeyEvent {
  type: string;
  key: string;
  altKey: boolean;
  getModifierState?: (key: "AltGraph") => boolean;
}

export class AltGraphLatch {
  private held = false;

  /** Follows AltGr's own down and up; gives whether the event counts as having Alt held. */
  follow(event: AltKeyEvent, hindi: boolean): boolean {
    if (event.key === "AltGraph") {
      this.held = event.type === "keydown";
      // Its own press types nothing with Alt: a system layout that puts AltGr on a key of the tables
      // (Backslash, on some) must still get that key's own output.
      return event.altKey;
    }
    if (event.altKey) return true;
    // On English the key value already carries what AltGr gives ("@" of a German AltGr+Q).
    if (!hindi) return false;
    return this.held || (typeof event.getModifierState === "function" && event.getModifierState("AltGraph"));
  }

  /** Its release may never arrive once the focus is elsewhere: no Alt may stay stuck. */
  release(): void {
    this.held = false;
  }
}

/** A latch for the component's life, released whenever the window loses the focus. */
export function useAltGraphLatch(): AltGraphLatch {
  const [latch] = useState(() => new AltGraphLatch());
  useEffect(() => {
    const release = () => latch.release();
    window.addEventListener("blur", release);
    return () => window.removeEventListener("blur", release);
  }, [latch]);
  return latch;
}
