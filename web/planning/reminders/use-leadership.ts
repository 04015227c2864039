import { useEffect, useState } from "react";

const LOCK_NAME = "orbela-reminders";

/**
 * True in exactly one of the app's open tabs while `wanted`: the one holding the reminders' lock. When it
 * closes or reloads, a waiting tab takes over. Without Web Locks every tab leads.
 */
export function useLeadership(wanted: boolean): boolean {
  const [leader, setLeader] = useState(false);
  useEffect(() => {
    if (!wanted) return;
    const locks = typeof navigator !== "undefined" ? navigator.locks : undefined;
    if (!locks) {
      setLeader(true);
      return () => setLeader(false);
    }
    const waiting = new AbortController();
    let release: (() => void) | null = null;
    locks
      .request(LOCK_NAME, { signal: waiting.signal }, () => {
        setLeader(true);
        return new Promise<void>((resolve) => {
          release = resolve;
        });
      })
      .catch(() => undefined);
    return () => {
      waiting.abort();
      release?.();
      setLeader(false);
    };
  }, [wanted]);
  return leader;
}
