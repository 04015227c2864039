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
import { MIN_PASSWORD_LENGTH, validateSignUp, type SignUpErrors } from "./sign-up-rules";

const STEPS = [
  ["Roles", "Name the few people you already are: father, partner, colleague, yourself."],
  ["Goals", "Write down what you want in each one, so it can get a first step and a date."],
  ["Week", "Plan the week against those, not against whatever landed in the inbox."],
  ["Review", "On Sunday put the plan next to what actually happened, and start again."],
] as const;

export function SignUpPage() {
  const { register, loginWithGoogle, loginWithGoogleApp } = useAuth();
  const termsId = useId();
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [accepted, setAccepted] = useState(false);
  const [errors, setErrors] = useState<SignUpErrors>({});
  const { error, setError, busy, attempt, google } = useAuthAttempt();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setError(null);
    const found = validateSignUp(email, password, accepted);
    setErrors(found);
    if (found.email || found.password || found.terms) return;
    await attempt(() => register(email.trim(), password), "Registration failed", "/onboarding");
  };

  return (
    <div className="grid min-h-full gap-6 p-4 md:grid-cols-2 md:p-6">
      <main className="flex flex-col py-8">
        <Logo className="self-center md:self-start" />
        <div className="flex flex-1 items-center justify-center pt-6">
          <div className="grid w-full max-w-sm gap-6">
            <div className="grid gap-1.5">
              <h1 className="text-2xl font-semibold tracking-tight">Create an account</h1>
              <p className="text-sm text-muted-foreground">Let's get started. Fill in the details below to create your account.</p>
            </div>
            <GoogleSignInBlock
              text="signup_with"
              footnote="By continuing with Google you agree to the Terms & Conditions."
              onCredential={(credential) => void google(() => loginWithGoogle(credential))}
              onDesktopSignIn={(signal) => google(() => loginWithGoogleApp(signal))}
            />
            <form className="grid gap-4" onSubmit={(event) => void submit(event)} noValidate>
              <FloatingField
                label="Email"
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
                label="Password"
                type="password"
                autoComplete="new-password"
                name="password"
                value={password}
                error={errors.password}
                hint={`Minimum ${MIN_PASSWORD_LENGTH} characters.`}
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
                    I agree to the Terms &amp; Conditions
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
              <Button type="submit" className="w-full" disabled={busy}>
                {busy ? (
                  <>
                    <Spinner />
                    Creating account...
                  </>
                ) : (
                  "Sign up"
                )}
              </Button>
            </form>
            <p className="text-center text-sm text-muted-foreground">
              Already have account?{" "}
              <Link to="/signin" className="font-medium text-foreground underline underline-offset-4">
                Sign in
              </Link>
            </p>
            <p className="text-center text-xs text-muted-foreground">
              Free while in early access. Paid plans will come later — with generous notice, and your data always yours to
              take with you.
            </p>
          </div>
        </div>
      </main>
      <AuthArtPanel>
        <h2 className="text-3xl font-semibold tracking-tight">A week planned around the roles that matter.</h2>
        <ol className="mt-8 grid gap-5">
          {STEPS.map(([title, text], index) => (
            <li key={title} className="flex gap-4">
              <span className="flex size-8 shrink-0 items-center justify-center rounded-full bg-zinc-900 text-sm font-semibold text-white dark:bg-white dark:text-zinc-900">
                {index + 1}
              </span>
              <div>
                <p className="font-medium">{title}</p>
                <p className="text-sm text-zinc-700 dark:text-zinc-300">{text}</p>
              </div>
            </li>
          ))}
        </ol>
      </AuthArtPanel>
    </div>
  );
}
