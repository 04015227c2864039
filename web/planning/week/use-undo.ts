import { useCallback, useEffect, useRef, useState } from "react";
import { UNDO_MS } from "./undo";

/** A change that can be taken back: what the toast says, and how. */
export interface UndoOffer {
  message: string;
  undo: () => void;
  /** Offers with the same key follow one another (a length changed key by key): the first one's undo is kept. */
  key?: string;
}

function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || target.closest("input, textarea, select, [contenteditable='true']") !== null;
}

/**
 * The last change that can still be taken back, for `UNDO_MS`: offered after each change, taken back
 * by `undo()` (the toast's button) or Ctrl+Z / Cmd+Z outside text fields while `keys` is on. An offer
 * for a change that did not happen after all is withdrawn with `withdraw`.
 */
export function useUndo(keys: boolean) {
  const [offer, setOffer] = useState<UndoOffer | null>(null);
  const latest = useRef<UndoOffer | null>(null);
  latest.current = offer;
  const timer = useRef(0);

  const dismiss = useCallback(() => {
    window.clearTimeout(timer.current);
    latest.current = null;
    setOffer(null);
  }, []);

  const offerUndo = useCallback(
    (next: UndoOffer): UndoOffer => {
      const previous = latest.current;
      const kept = previous && next.key !== undefined && previous.key === next.key ? { ...next, undo: previous.undo } : next;
      latest.current = kept;
      setOffer(kept);
      window.clearTimeout(timer.current);
      timer.current = window.setTimeout(dismiss, UNDO_MS);
      return kept;
    },
    [dismiss],
  );

  /** Takes back an offer (as `offerUndo` gave it) while it is still the one shown, or one of its key is. */
  const withdraw = useCallback(
    (offered: UndoOffer) => {
      const current = latest.current;
      if (current && (current === offered || (offered.key !== undefined && current.key === offered.key))) dismiss();
    },
    [dismiss],
  );

  const undo = useCallback(() => {
    const current = latest.current;
    if (!current) return;
    dismiss();
    current.undo();
  }, [dismiss]);

  useEffect(() => () => window.clearTimeout(timer.current), []);

  useEffect(() => {
    if (!keys) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key.toLowerCase() !== "z" || event.shiftKey || event.altKey || !(event.ctrlKey || event.metaKey)) return;
      if (!latest.current || isTextField(event.target)) return;
      event.preventDefault();
      undo();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [keys, undo]);

  return { offer, offerUndo, withdraw, undo, dismiss };
}
