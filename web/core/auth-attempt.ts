import { useNavigate } from "@tanstack/react-router";
import { useState } from "react";
import { isAbortError } from "./errors";

export function errorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

/**
 * The busy flag and error line of the sign-in and sign-up screens: `attempt` runs one sign-in, goes to `to` when it
 * succeeds, and otherwise shows the service's message (or `failure`) and frees the form again. A cancelled
 * attempt (the user closed the browser sign-in) shows nothing when `quietWhenCancelled` is set.
 */
export function useAuthAttempt() {
  const navigate = useNavigate();
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const attempt = async (
    run: () => Promise<unknown>,
    failure: string,
    to: "/week" | "/onboarding",
    quietWhenCancelled = false,
  ): Promise<void> => {
    setError(null);
    setBusy(true);
    try {
      await run();
      await navigate({ to });
    } catch (caught) {
      if (!(quietWhenCancelled && isAbortError(caught))) setError(errorText(caught, failure));
      setBusy(false);
    }
  };

  /** A Google sign-in, from the button or the desktop's system browser. */
  const google = (run: () => Promise<unknown>) => attempt(run, "Google sign-in failed", "/week", true);

  return { error, setError, busy, attempt, google };
}
