import { useNavigate } from "@tanstack/react-router";
import { useState } from "react";
import { isAbortError } from "./errors";
import { useT, type MessageKey, type Translate } from "./i18n";

/**
 * The fixed English messages that the sign-in operations raise when the service gave no words of its own, and their
 * catalogue keys: they are shown in the interface's language. Any other message (the service's own, a network
 * failure's) is shown as it came.
 */
const FIXED_MESSAGES: Readonly<Record<string, MessageKey>> = {
  "Login failed": "auth.signIn.failed",
  "Registration failed": "auth.signUp.failed",
  "Google sign-in failed": "auth.google.failed",
  "Google sign-in timed out. Try again.": "auth.google.timedOut",
};

/** The line to show for a failed sign-in: the error's message, in the catalogue's words when it is a fixed one. */
function errorText(error: unknown, fallback: string, t?: Translate): string {
  const message = error instanceof Error && error.message ? error.message : "";
  if (!message) return fallback;
  const key = FIXED_MESSAGES[message];
  return key && t ? t(key) : message;
}

/**
 * The busy flag and error line of the sign-in and sign-up screens: `attempt` runs one sign-in, goes to `to` when it
 * succeeds, and otherwise shows the service's message (or the `failure` text) and frees the form again. A cancelled
 * attempt (the user closed the browser sign-in) shows nothing when `quietWhenCancelled` is set.
 */
export function useAuthAttempt() {
  const navigate = useNavigate();
  const { t } = useT();
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const attempt = async (
    run: () => Promise<unknown>,
    failure: MessageKey,
    to: "/week" | "/onboarding",
    quietWhenCancelled = false,
  ): Promise<void> => {
    setError(null);
    setBusy(true);
    try {
      await run();
      await navigate({ to });
    } catch (caught) {
      if (!(quietWhenCancelled && isAbortError(caught))) setError(errorText(caught, t(failure), t));
      setBusy(false);
    }
  };

  /** A Google sign-in, from the button or the desktop's system browser. */
  const google = (run: () => Promise<unknown>) => attempt(run, "auth.google.failed", "/week", true);

  return { error, setError, busy, attempt, google };
}
