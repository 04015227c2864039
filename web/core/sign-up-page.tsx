import { Link } from "@tanstack/react-router";
import { useId, useState, type FormEvent } from "react";
import { Button } from "@/ui/button";
import { Checkbox } from "@/ui/checkbox";
import { cn } from "@/ui/cn";
import { FloatingField } from "@/ui/floating-field";
import { Spinner } from "@/ui/spinner";
import { AuthArtPanel } from "./auth-art-panel";
import { useAuthAttempt } from "./auth-attempt";
import { useAuth } from "./auth";
import { Logo } from "./brand";
import { GoogleSignInBlock } from "./google-sign-in";
import { useGoogleTakeOver } from "./google-take-over";
import { useT } from "./i18n";
import { MIN_PASSWORD_LENGTH, validateSignUp, type SignUpErrors } from "./sign-up-rules";

const STEPS = [
  ["auth.signUp.step.roles", "auth.signUp.step.rolesText"],
  ["auth.signUp.step.goals", "auth.signUp.step.goalsText"],
  ["auth.signUp.step.week", "auth.signUp.step.weekText"],
  ["auth.signUp.step.review", "auth.signUp.step.reviewText"],
] as const;

export function SignUpPage() {
  const { register, loginWithGoogle, loginWithGoogleApp } = useAuth();
  const termsId = useId();
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [accepted, setAccepted] = useState(false);
  const [errors, setErrors] = useState<SignUpErrors>({});
  const { error, setError, busy, attempt, google } = useAuthAttempt();
  const googleTakeOver = useGoogleTakeOver(google, loginWithGoogle);
  const { t } = useT();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setError(null);
    const found = validateSignUp(email, password, accepted, t);
    setErrors(found);
    if (found.email || found.password || found.terms) return;
    await attempt(() => register(email.trim(), password), "auth.signUp.failed", "/onboarding");
  };

  return (
    <div className="grid min-h-full gap-6 p-4 md:grid-cols-2 md:p-6">
      <main className="flex flex-col py-8">
        <Logo className="self-center md:self-start" />
        <div className="flex flex-1 items-center justify-center pt-6">
          <div className="grid w-full max-w-sm gap-6">
            <div className="grid gap-1.5">
              <h1 className="text-2xl font-semibold tracking-tight">{t("auth.signUp.title")}</h1>
              <p className="text-sm text-muted-foreground">{t("auth.signUp.lead")}</p>
            </div>
            <GoogleSignInBlock
              text="signup_with"
              footnote={t("auth.signUp.googleFootnote")}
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
                error={errors.email}
                onChange={(event) => {
                  setEmail(event.target.value);
                  setErrors((current) => ({ ...current, email: undefined }));
                }}
              />
              <FloatingField
                label={t("auth.password")}
                type="password"
                autoComplete="new-password"
                name="password"
                value={password}
                error={errors.password}
                hint={t("auth.signUp.passwordHint", { n: MIN_PASSWORD_LENGTH })}
                onChange={(event) => {
                  setPassword(event.target.value);
                  setErrors((current) => ({ ...current, password: undefined }));
                }}
              />
              <div className="grid gap-1.5">
                <div className="flex items-center gap-2">
                  <Checkbox
                    id={termsId}
                    checked={accepted}
                    aria-invalid={errors.terms ? true : undefined}
                    aria-describedby={errors.terms ? `${termsId}-message` : undefined}
                    onCheckedChange={(checked) => {
                      setAccepted(checked === true);
                      setErrors((current) => ({ ...current, terms: undefined }));
                    }}
                  />
                  <label htmlFor={termsId} className={cn("text-sm", errors.terms && "text-destructive")}>
                    {t("auth.signUp.terms")}
                  </label>
                </div>
                {errors.terms ? (
                  <p id={`${termsId}-message`} className="text-xs text-destructive">
                    {errors.terms}
                  </p>
                ) : null}
              </div>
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
                    {t("auth.signUp.busy")}
                  </>
                ) : (
                  t("auth.signUp.submit")
                )}
              </Button>
            </form>
            <p className="text-center text-sm text-muted-foreground">
              {t("auth.signUp.haveAccount")}{" "}
              <Link to="/signin" className="font-medium text-foreground underline underline-offset-4">
                {t("auth.signUp.toSignIn")}
              </Link>
            </p>
            <p className="text-center text-xs text-muted-foreground">
              {t("auth.signUp.earlyAccess")}
            </p>
          </div>
        </div>
      </main>
      <AuthArtPanel>
        <h2 className="text-3xl font-semibold tracking-tight">{t("auth.signUp.artTitle")}</h2>
        <ol className="mt-8 grid gap-5">
          {STEPS.map(([title, text], index) => (
            <li key={title} className="flex gap-4">
              <span className="flex size-8 shrink-0 items-center justify-center rounded-full bg-zinc-900 text-sm font-semibold text-white dark:bg-white dark:text-zinc-900">
                {index + 1}
              </span>
              <div>
                <p className="font-medium">{t(title)}</p>
                <p className="text-sm text-zinc-700 dark:text-zinc-300">{t(text)}</p>
              </div>
            </li>
          ))}
        </ol>
      </AuthArtPanel>
    </div>
  );
}
