import { createContext, use, useCallback, useEffect, useMemo, useState, type ReactNode } from "react";
import type { Scope } from "@/planning/tasks";
import { readFocusState, storeFocusState, type FocusScope, type FocusState } from "./focus-state";

export interface FocusValue {
  state: FocusState | null;
  /** Starts focus on the scope now, replacing any running focus. */
  start: (scope: FocusScope) => void;
  stop: () => void;
}

const FocusContext = createContext<FocusValue | null>(null);

const systemNow = () => new Date();

/** Holds the running focus for the signed-in screens; read once from local storage when it mounts. */
export function FocusProvider({ children, now = systemNow }: { children?: ReactNode; now?: () => Date }) {
  const [state, setState] = useState<FocusState | null>(readFocusState);
  const start = useCallback(
    (scope: FocusScope) => {
      const next: FocusState = { scope, startedAt: now().toISOString() };
      storeFocusState(next);
      setState(next);
    },
    [now],
  );
  const stop = useCallback(() => {
    storeFocusState(null);
    setState(null);
  }, []);
  const value = useMemo(() => ({ state, start, stop }), [state, start, stop]);
  return <FocusContext value={value}>{children}</FocusContext>;
}

export function useFocus(): FocusValue {
  const value = use(FocusContext);
  if (!value) throw new Error("useFocus must be used within FocusProvider");
  return value;
}

/** The focused scope, or null without focus (also outside the provider, e.g. in a screen's own tests). */
export function useFocusScope(): FocusScope | null {
  return use(FocusContext)?.state?.scope ?? null;
}

/**
 * A screen's scope filter that opens narrowed to the focus: it starts at the focused scope (else
 * `fallback`) and is set to the focused scope again whenever a focus is started (a new one or the same one
 * anew); the user may still change it, and stopping focus leaves it as it is.
 */
export function useScopeFilter(fallback: Scope): [Scope, (scope: Scope) => void] {
  const focus = use(FocusContext)?.state ?? null;
  const [scope, setScope] = useState<Scope>(focus?.scope ?? fallback);
  const [followed, setFollowed] = useState<FocusState | null>(focus);
  // Adjusting state while rendering (not in an effect): the list shows the new focus in the same render.
  if (focus !== followed) {
    setFollowed(focus);
    if (focus) setScope(focus.scope);
  }
  return [scope, setScope];
}

/** Re-renders every 60 seconds, for clocks shown in minutes. */
export function useMinuteTick(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), 60_000);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}
