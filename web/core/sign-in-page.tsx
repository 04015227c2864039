import { Link } from "@tanstack/react-router";
import { useState, type FormEvent } from "react";
import { Button } from "@/ui/button";
import { FloatingField } from "@/ui/floating-field";
import { Spinner } from "@/ui/spinner";
import { AuthArtPanel } from "./auth-art-panel";
import { useAuthAttempt } from "./auth-attempt";
import { useAuth } from "./auth";
import { Logo } from "./brand";
import { GoogleSignInBlock } from "./google-sign-in";
import { useGoogleTakeOver } from "./google-take-over";
import { useT } from "./i18n";

export function SignInPage() {
  const { login, loginWithGoogle, loginWithGoogleApp } = useAuth();
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const { error, busy, attempt, google } = useAuthAttempt();
  const googleTakeOver = useGoogleTakeOver(google, loginWithGoogle);
  const { t } = useT();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    await attempt(() => login(email.trim(), password), "auth.signIn.failed", "/week");
  };

  return (
    <div className="grid min-h-full gap-6 p-4 md:grid-cols-2 md:p-6">
      <main className="flex items-center justify-center py-8">
        <div className="grid w-full max-w-sm gap-6">
          <Logo />
          <div className="grid gap-1.5">
            <h1 className="text-2xl font-semibold tracking-tight">{t("auth.signIn.title")}</h1>
            <p className="text-sm text-muted-foreground">{t("auth.signIn.lead")}</p>
          </div>
          <GoogleSignInBlock
            text="signin_with"
            onCredential={(credential) => void googleTakeOver.signIn(credential)}
            onDesktopSignIn={(signal) => google(() => loginWithGoogleApp(signal))}
          />
          <form className="grid gap-4" onSubmit={(event) => void submit(event)} noValidate>
            <FloatingField
              label={t("auth.email")}
              type="email"
              inputMode="email"
              autoComplete="email"
              name="email"
              value={email}
              onChange={(event) => setEmail(event.target.value)}
            />
            <FloatingField
              label={t("auth.password")}
              type="password"
              autoComplete="current-password"
              name="password"
              value={password}
              onChange={(event) => setPassword(event.target.value)}
            />
            {error ? (
              <p role="alert" className="text-sm text-destructive">
                {error}
              </p>
            ) : null}
            {error ? googleTakeOver.choice : null}
            <Button type="submit" className="w-full" disabled={busy}>
              {busy ? (
                <>
                  <Spinner />
                  {t("auth.signIn.busy")}
                </>
              ) : (
                t("auth.signIn.submit")
              )}
            </Button>
          </form>
          <p className="text-center text-sm text-muted-foreground">
            {t("auth.signIn.noAccount")}{" "}
            <Link to="/signup" className="font-medium text-foreground underline underline-offset-4">
              {t("auth.signIn.toSignUp")}
            </Link>
          </p>
        </div>
      </main>
      <AuthArtPanel>
        <h2 className="text-3xl font-semibold tracking-tight">{t("auth.signIn.artTitle")}</h2>
        <p className="mt-3 text-base text-zinc-700 dark:text-zinc-300">
          {t("auth.signIn.artText")}
        </p>
      </AuthArtPanel>
    </div>
  );
}
