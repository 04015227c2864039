import { useEffect, useState } from "react";
import { apiRequest } from "@/core/api";
import { readErrorMessage } from "@/core/auth";
import { fetchGoogleClientId, knownGoogleClientId } from "@/core/google-client";
import { BrowserGoogleButton } from "@/core/google-sign-in";
import { isDesktopHost } from "@/core/host";
import { useT } from "@/core/i18n";

/**
 * "Link Google": how the owner of a password account, signed in with the password, adds Google sign-in. The service
 * binds the Google account to this one; the password keeps working. Shown in a browser when the service offers
 * Google sign-in (the desktop window signs in with Google through the system browser instead).
 */
export function LinkGoogle() {
  const { t } = useT();
  const failed = t("settings.linkGoogle.failed");
  const [clientId, setClientId] = useState<string | null>(knownGoogleClientId);
  const [state, setState] = useState<{ kind: "idle" | "linking" | "linked" } | { kind: "failed"; message: string }>({ kind: "idle" });
  const [unavailable, setUnavailable] = useState(false);
  const desktop = isDesktopHost();

  useEffect(() => {
    if (clientId || desktop) return;
    let live = true;
    void fetchGoogleClientId().then((id) => {
      if (live) setClientId(id);
    });
    return () => {
      live = false;
    };
  }, [clientId, desktop]);

  if (desktop || !clientId || unavailable) return null;

  const link = async (credential: string) => {
    setState({ kind: "linking" });
    try {
      const response = await apiRequest("/me/google", { method: "POST", body: JSON.stringify({ credential }) });
      if (!response.ok) {
        setState({ kind: "failed", message: await readErrorMessage(response, failed) });
        return;
      }
      setState({ kind: "linked" });
    } catch (caught) {
      setState({ kind: "failed", message: caught instanceof Error && caught.message ? caught.message : failed });
    }
  };

  return (
    <section aria-label={t("settings.linkGoogle.title")} className="grid gap-2">
      <h2 className="text-sm font-medium">{t("settings.linkGoogle.title")}</h2>
      {state.kind === "linked" ? (
        <p role="status" className="text-sm text-muted-foreground">
          {t("settings.linkGoogle.done")}
        </p>
      ) : (
        <>
          <p className="text-sm text-muted-foreground">{t("settings.linkGoogle.text")}</p>
          <BrowserGoogleButton clientId={clientId} text="continue_with" onCredential={(c) => void link(c)} onUnavailable={() => setUnavailable(true)} />
          {state.kind === "failed" ? (
            <p role="alert" className="text-sm text-destructive">
              {state.message}
            </p>
          ) : null}
        </>
      )}
    </section>
  );
}
