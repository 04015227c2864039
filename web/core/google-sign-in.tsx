import { useEffect, useRef, useState } from "react";
import { Button } from "@/ui/button";
import { Spinner } from "@/ui/spinner";
import { SignInCodeField } from "@/desktop/sign-in-code-field";
import { fetchGoogleClientId, knownGoogleClientId, loadGoogleIdentity, type GoogleButtonOptions } from "./google-client";
import { isDesktopHost } from "./host";
import { useT } from "./i18n";
import { useTheme } from "./theme";

export type GoogleButtonText = GoogleButtonOptions["text"];

interface GoogleSignInBlockProps {
  text: GoogleButtonText;
  /** Browser: receives the credential from Google's button. */
  onCredential: (credential: string) => void;
  /** Desktop host: runs the sign-in through the system browser; the signal cancels it. */
  onDesktopSignIn: (signal: AbortSignal) => Promise<void>;
  footnote?: string;
}

function useGoogleClientId(): string | null {
  const [clientId, setClientId] = useState<string | null>(knownGoogleClientId);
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

function GoogleLogo({ className }: { className?: string }) {
  return (
    <svg viewBox="0 0 48 48" aria-hidden="true" className={className}>
      <path fill="#EA4335" d="M24 9.5c3.54 0 6.71 1.22 9.21 3.6l6.85-6.85C35.9 2.38 30.47 0 24 0 14.62 0 6.51 5.38 2.56 13.22l7.98 6.19C12.43 13.72 17.74 9.5 24 9.5z" />
      <path fill="#4285F4" d="M46.98 24.55c0-1.57-.15-3.09-.38-4.55H24v9.02h12.94c-.58 2.96-2.26 5.48-4.78 7.18l7.73 6c4.51-4.18 7.09-10.36 7.09-17.65z" />
      <path fill="#FBBC05" d="M10.53 28.59c-.48-1.45-.76-2.99-.76-4.59s.27-3.14.76-4.59l-7.98-6.19C.92 16.46 0 20.12 0 24c0 3.88.92 7.54 2.56 10.78l7.97-6.19z" />
      <path fill="#34A853" d="M24 48c6.48 0 11.93-2.13 15.89-5.81l-7.73-6c-2.15 1.45-4.92 2.3-8.16 2.3-6.26 0-11.57-4.22-13.47-9.91l-7.98 6.19C6.51 42.62 14.62 48 24 48z" />
    </svg>
  );
}

function DesktopGoogleButton({ text, onDesktopSignIn }: Pick<GoogleSignInBlockProps, "text" | "onDesktopSignIn">) {
  const { t } = useT();
  const [controller, setController] = useState<AbortController | null>(null);
  const running = useRef<AbortController | null>(null);

  useEffect(() => () => running.current?.abort(), []);

  const start = async () => {
    const attempt = new AbortController();
    running.current = attempt;
    setController(attempt);
    try {
      await onDesktopSignIn(attempt.signal);
    } finally {
      if (running.current === attempt) {
        running.current = null;
        setController(null);
      }
    }
  };

  if (controller) {
    return (
      <div className="grid justify-items-center gap-1.5">
        <Button variant="outlined" className="w-full" disabled>
          <Spinner />
          {t("auth.google.continueInBrowser")}
        </Button>
        <button type="button" className="text-xs text-muted-foreground underline" onClick={() => controller.abort()}>
          {t("common.cancel")}
        </button>
        <SignInCodeField />
      </div>
    );
  }
  return (
    <Button variant="outlined" className="w-full" onClick={() => void start()}>
      <GoogleLogo className="size-4" />
      {t(text === "signup_with" ? "auth.google.signUp" : "auth.google.signIn")}
    </Button>
  );
}

/** Google's own button, drawn by its script; `onUnavailable` is called when the script does not load. */
export function BrowserGoogleButton({
  clientId,
  text,
  onCredential,
  onUnavailable,
}: {
  clientId: string;
  text: GoogleButtonText;
  onCredential: (credential: string) => void;
  onUnavailable: () => void;
}) {
  const host = useRef<HTMLDivElement>(null);
  const { theme } = useTheme();
  const callback = useRef(onCredential);
  callback.current = onCredential;

  useEffect(() => {
    let live = true;
    loadGoogleIdentity().then(
      (identity) => {
        const element = host.current;
        if (!live || !element) return;
        identity.initialize({
          client_id: clientId,
          callback: (response) => {
            if (response.credential) callback.current(response.credential);
          },
          ux_mode: "popup",
          use_fedcm_for_button: true,
        });
        const width = Math.min(400, Math.max(200, Math.round(element.getBoundingClientRect().width)));
        element.replaceChildren();
        identity.renderButton(element, {
          type: "standard",
          theme: theme === "dark" ? "filled_black" : "outline",
          size: "large",
          shape: "rectangular",
          locale: "en",
          text,
          width,
        });
      },
      () => {
        if (live) onUnavailable();
      },
    );
    return () => {
      live = false;
    };
  }, [clientId, theme, text, onUnavailable]);

  return <div ref={host} className="flex min-h-10 w-full justify-center" />;
}

/**
 * Google sign-in: Google's own button in a browser, a button that continues in the system browser inside
 * the desktop host. Shows nothing while the service offers no Google client or the button did not load.
 */
export function GoogleSignInBlock({ text, onCredential, onDesktopSignIn, footnote }: GoogleSignInBlockProps) {
  const { t } = useT();
  const clientId = useGoogleClientId();
  const [failed, setFailed] = useState(false);
  const [markUnavailable] = useState(() => () => setFailed(true));

  if (!clientId || failed) return null;
  return (
    <div className="grid gap-4" data-testid="google-sign-in">
      {isDesktopHost() ? (
        <DesktopGoogleButton text={text} onDesktopSignIn={onDesktopSignIn} />
      ) : (
        <BrowserGoogleButton clientId={clientId} text={text} onCredential={onCredential} onUnavailable={markUnavailable} />
      )}
      {footnote ? <p className="text-center text-xs text-muted-foreground">{footnote}</p> : null}
      <div className="flex items-center gap-3" aria-hidden="true">
        <span className="h-px flex-1 bg-border" />
        <span className="text-[0.65rem] font-medium tracking-wider text-muted-foreground uppercase">{t("auth.google.or")}</span>
        <span className="h-px flex-1 bg-border" />
      </div>
    </div>
  );
}
