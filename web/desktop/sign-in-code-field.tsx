import { useState, useSyncExternalStore, type FormEvent } from "react";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { useT } from "@/core/i18n";
import { activeSignInLabel, enterSignInCode, onActiveSignInChange } from "./browser-sign-in";

/**
 * The waiting window's way in when the browser page's link does not reach it: the user types the code that the
 * page shows. The label of the sign-in under way is shown so that it can be matched with the page.
 */
export function SignInCodeField() {
  const { t } = useT();
  const label = useSyncExternalStore(onActiveSignInChange, activeSignInLabel, () => null);
  const [code, setCode] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");

  if (!label) return null;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!code.trim() || busy) return;
    setBusy(true);
    setError("");
    const accepted = await enterSignInCode(code);
    setBusy(false);
    if (!accepted) setError(t("signIn.code.refused"));
  };

  return (
    <form className="grid w-full gap-1.5 text-xs text-muted-foreground" onSubmit={(e) => void submit(e)}>
      <p>
        {t("signIn.code.intro", { name: label })}
      </p>
      <div className="flex gap-2">
        <Input
          aria-label={t("signIn.code.field")}
          autoComplete="one-time-code"
          spellCheck={false}
          value={code}
          onChange={(e) => setCode(e.target.value)}
          className="font-mono uppercase"
        />
        <Button type="submit" variant="outlined" disabled={busy || !code.trim()}>
          {t("signIn.code.use")}
        </Button>
      </div>
      {error ? (
        <p role="alert" className="text-destructive">
          {error}
        </p>
      ) : null}
    </form>
  );
}
