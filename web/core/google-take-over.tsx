import { useState } from "react";
import { Button } from "@/ui/button";
import { PasswordAccountError } from "./auth";
import { useT } from "./i18n";

/**
 * A Google sign-in that may meet a password account of the same address. The service then joins nothing and says
 * why; the user either signs in with the password (and links Google in the settings) or chooses here to let Google
 * take the account over, which removes the password and ends every other session.
 */
export function useGoogleTakeOver(
  google: (run: () => Promise<unknown>) => Promise<void>,
  loginWithGoogle: (credential: string, replacePassword?: boolean) => Promise<void>,
) {
  const { t } = useT();
  const [pending, setPending] = useState<string | null>(null);

  const signIn = (credential: string, replacePassword = false) =>
    google(async () => {
      setPending(null);
      try {
        await loginWithGoogle(credential, replacePassword);
      } catch (caught) {
        if (caught instanceof PasswordAccountError) setPending(credential);
        throw caught;
      }
    });

  const choice = pending ? (
    <Button type="button" variant="outlined" className="w-full" onClick={() => void signIn(pending, true)}>
      {t("signIn.google.takeOver")}
    </Button>
  ) : null;

  return { signIn, choice };
}
