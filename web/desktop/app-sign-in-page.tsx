import { useSearch } from "@tanstack/react-router";
import { useCallback, useEffect, useState } from "react";
import { CircleCheck } from "lucide-react";
import { Logo } from "@/core/brand";
import { API_BASE_URL } from "@/core/config";
import { fetchGoogleClientId, knownGoogleClientId } from "@/core/google-client";
import { BrowserGoogleButton } from "@/core/google-sign-in";
import { Button } from "@/ui/button";
import { Spinner } from "@/ui/spinner";
import { SIGNED_IN_URL } from "./browser-sign-in";

type Phase = "ready" | "sending" | "done";

const FAILED = "Google sign-in failed";

/** The service's own words for a refused sign-in: the body as text, or the fixed line when it is empty. */
async function bodyText(response: Response): Promise<string> {
  try {
    return (await response.text()).trim() || FAILED;
  } catch {
    return FAILED;
  }
}

/** Sends the credential from Google's button and the desktop window's challenge to the service. */
async function recordSignIn(credential: string, challenge: string): Promise<void> {
  const response = await fetch(`${API_BASE_URL}/auth/google/app`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ credential, challenge }),
  });
  if (!response.ok) throw new Error(await bodyText(response));
}

/** The Google client identifier: undefined while it loads, null when the service has none. */
function useClientId(): string | null | undefined {
  const [clientId, setClientId] = useState<string | null | undefined>(() => knownGoogleClientId() ?? undefined);
  useEffect(() => {
    if (clientId) return;
    let live = true;
    void fetchGoogleClientId().then((id) => {
      if (live) setClientId(id);
    });
    return () => {
      live = false;
    };
  }, [clientId]);
  return clientId;
}

/**
 * The page that the desktop window opens in the system browser: the user signs in with Google here, the service
 * records the sign-in under the window's challenge, and the page hands control back through "orbela://signed-in".
 * Its texts are English only: it is shown outside the application, before any language was chosen.
 */
export function AppSignInPage({
  challenge,
  openApp = (url) => window.location.assign(url),
}: {
  challenge: string;
  /** Hands the application's own URL to the browser, which passes it to the system. */
  openApp?: (url: string) => void;
}) {
  const clientId = useClientId();
  const [phase, setPhase] = useState<Phase>("ready");
  const [error, setError] = useState("");

  const onCredential = useCallback(
    async (credential: string) => {
      setError("");
      setPhase("sending");
      try {
        await recordSignIn(credential, challenge);
      } catch (caught) {
        setError(caught instanceof Error && caught.message ? caught.message : FAILED);
        setPhase("ready");
        return;
      }
      setPhase("done");
      openApp(SIGNED_IN_URL);
    },
    [challenge, openApp],
  );
  const [onUnavailable] = useState(() => () => setError("Google sign-in did not load. Reload the page."));

  let body;
  if (!challenge) {
    body = <p className="text-sm text-muted-foreground">This page signs the Orbela app in. Open it from the app: Sign in → Sign in with Google.</p>;
  } else if (phase === "done") {
    body = (
      <div className="grid justify-items-center gap-4 text-center">
        <CircleCheck aria-hidden="true" className="size-12 text-green-600" />
        <h1 className="text-2xl font-semibold tracking-tight">You're signed in</h1>
        <p className="text-sm text-muted-foreground">Return to the Orbela app — it is signing you in now. You can close this tab.</p>
        <Button asChild className="w-full">
          <a href={SIGNED_IN_URL}>Open Orbela</a>
        </Button>
      </div>
    );
  } else {
    body = (
      <div className="grid gap-6">
        <div className="grid gap-1.5">
          <h1 className="text-2xl font-semibold tracking-tight">Sign in to the Orbela app</h1>
          <p className="text-sm text-muted-foreground">Choose your Google account. The app will pick up the sign-in once you are done here.</p>
        </div>
        {clientId === undefined || phase === "sending" ? (
          <div className="flex min-h-10 justify-center" role="status" aria-label="Signing in">
            <Spinner className="size-6" />
          </div>
        ) : clientId === null ? (
          <p className="text-sm text-destructive">Google sign-in is not available right now.</p>
        ) : (
          <BrowserGoogleButton clientId={clientId} text="continue_with" onCredential={(c) => void onCredential(c)} onUnavailable={onUnavailable} />
        )}
        <p className="text-center text-xs text-muted-foreground">By continuing with Google you agree to the Terms &amp; Conditions.</p>
        {error ? (
          <p role="alert" className="text-sm text-destructive">
            {error}
          </p>
        ) : null}
      </div>
    );
  }

  return (
    <main className="flex min-h-full items-center justify-center bg-background p-4">
      <div className="grid w-full max-w-sm gap-8">
        <Logo />
        {body}
      </div>
    </main>
  );
}

/** The "/app-signin" screen: the page with the challenge from its address. */
export function AppSignInScreen() {
  const { challenge } = useSearch({ from: "/app-signin" });
  return <AppSignInPage challenge={challenge} />;
}
