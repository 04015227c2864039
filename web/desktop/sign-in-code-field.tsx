import { useState, useSyncExternalStore, type FormEvent } from "react";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { activeSignInLabel, enterSignInCode, onActiveSignInChange } from "./browser-sign-in";

const REFUSED = "That code did not sign you in. Check it and try again.";

/**
 * The waiting window's way in when the browser page's link does not reach it: the user types the code that the
 * page shows. The label of the sign-in under way is shown so that it can be matched with the page.
 */
export function SignInCodeField() {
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
    if (!accepted) setError(REFUSED);
  };

  return (
    <form className="grid w-full gap-1.5 text-xs text-muted-foreground" onSubmit={(e) => void submit(e)}>
      <p>
        Sign-in <span className="font-mono">{label}</span>. If the app does not sign in by itself, type the code from the browser page:
      </p>
      <div className="flex gap-2">
        <Input
          aria-label="Code from the browser"
          autoComplete="one-time-code"
          spellCheck={false}
          value={code}
          onChange={(e) => setCode(e.target.value)}
          className="font-mono uppercase"
        />
        <Button type="submit" variant="outlined" disabled={busy || !code.trim()}>
          Use code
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
