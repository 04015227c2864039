import { useSearch } from "@tanstack/react-router";
import { useCallback, useEffect, useState } from "react";
import { CircleCheck } from "lucide-react";
import { Logo } from "@/core/brand";
import { API_BASE_URL } from "@/core/config";
import { fetchGoogleClientId, knownGoogleClientId } from "@/core/google-client";
import { BrowserGoogleButton } from "@/core/google-sign-in";
import { Button } from "@/ui/button";
import { Spinner } from "@/ui/spinner";
import { SIGNED_IN_URL, signInLabel } from "./browser-sign-in";

type Phase = "ready" | "sending" | "done";

const FAILED = "Google sign-in failed";

/** A refused sign-in: the service's words, and whether it offers to let Google replace an account's password. */
class RecordError extends Error {
  constructor(
    message: string,
    readonly canReplacePassword = false,
  ) {
    super(message);
  }
}

/** The service's own words for a refused sign-in: its `error` text, else the body as text, else the fixed line. */
async function refusal(response: Response): Promise<RecordError> {
  let text = "";
  try {
    text = (await response.text()).trim();
  } catch {
    return new RecordError(FAILED);
  }
  try {
    const parsed: unknown = JSON.parse(text);
    if (parsed && typeof parsed === "object" && "error" in parsed && typeof parsed.error === "string" && parsed.error) {
      const replace = response.status === 409 && "field" in parsed && parsed.field === "replacePassword";
      return new RecordError(parsed.error, replace);
    }
  } catch {
    // Not JSON: shown as it stands.
  }
  return new RecordError(text || FAILED);
}

/**
 * Sends the credential from Google's button and the desktop window's challenge to the service; yields the
 * one-time code that the window redeems. `replacePassword` lets Google take over a password account.
 */
async function recordSignIn(credential: string, challenge: string, replacePassword: boolean): Promise<string> {
  const response = await fetch(`${API_BASE_URL}/auth/google/app`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(replacePassword ? { credential, challenge, replacePassword } : { credential, challenge }),
  });
  if (!response.ok) throw await refusal(response);
  const body: unknown = await response.json().catch(() => null);
  const code = body && typeof body === "object" && "code" in body && typeof body.code === "string" ? body.code : "";
  if (!code) throw new RecordError(FAILED);
  return code;
}

/** The app's own URL with the one-time code. */
export function signedInUrl(code: string): string {
  return `${SIGNED_IN_URL}?code=${encodeURIComponent(code)}`;
}

/** "ABCDEFGH" as "ABCD-EFGH": easier to read off one screen and type into another. */
function shownCode(code: string): string {
  return code.length === 8 ? `${code.slice(0, 4)}-${code.slice(4)}` : code;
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
  const [code, setCode] = useState("");
  // The credential of a sign-in that met a password account, kept while the user decides.
  const [pending, setPending] = useState<string | null>(null);

  const onCredential = useCallback(
    async (credential: string, replacePassword = false) => {
      setError("");
      setPending(null);
      setPhase("sending");
      let received: string;
      try {
        received = await recordSignIn(credential, challenge, replacePassword);
      } catch (caught) {
        setError(caught instanceof Error && caught.message ? caught.message : FAILED);
        if (caught instanceof RecordError && caught.canReplacePassword) setPending(credential);
        setPhase("ready");
        return;
      }
      setCode(received);
      setPhase("done");
      openApp(signedInUrl(received));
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
        <p className="text-sm text-muted-foreground">
          If the app does not sign in by itself, type this code into its window:{" "}
          <span className="font-mono text-base font-semibold text-foreground" aria-label="Sign-in code">
            {shownCode(code)}
          </span>
        </p>
        <Button asChild className="w-full">
          <a href={signedInUrl(code)}>Open Orbela</a>
        </Button>
      </div>
    );
  } else {
    body = (
      <div className="grid gap-6">
        <div className="grid gap-1.5">
          <h1 className="text-2xl font-semibold tracking-tight">Sign in to the Orbela app</h1>
          <p className="text-sm text-muted-foreground">Choose your Google account. The app will pick up the sign-in once you are done here.</p>
          <p className="text-sm text-muted-foreground">
            This signs in the Orbela desktop app on this computer, sign-in <span className="font-mono text-foreground">{signInLabel(challenge)}</span>. Go on only if you just pressed “Sign in with Google” in
            the app and it shows the same sign-in.
          </p>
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
        {pending && phase === "ready" ? (
          <Button variant="outlined" className="w-full" onClick={() => void onCredential(pending, true)}>
            Continue with Google and remove the password
          </Button>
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
