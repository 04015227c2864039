import { useNavigate } from "@tanstack/react-router";
import { useEffect, useId, useRef, useState, type ChangeEvent, type ComponentProps, type FormEvent } from "react";
import { useAuth } from "@/core/auth";
import { fetchGoogleClientId, knownGoogleClientId } from "@/core/google-client";
import { BrowserGoogleButton } from "@/core/google-sign-in";
import { isDesktopHost } from "@/core/host";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { Label } from "@/ui/label";
import { AccountRefusal, changePassword, deleteAccount, type DeletionProof } from "./account-api";

type FieldErrors = Partial<Record<string, string>>;

/** A labelled field whose error, when there is one, stands under it and is what a screen reader hears with it. */
function Field({
  id,
  label,
  error,
  ...input
}: { id: string; label: string; error?: string } & ComponentProps<typeof Input>) {
  const errorId = `${id}-error`;
  return (
    <div className="grid gap-1.5">
      <Label htmlFor={id}>{label}</Label>
      <Input id={id} aria-invalid={error ? true : undefined} aria-describedby={error ? errorId : undefined} {...input} />
      {error ? (
        <p id={errorId} className="text-xs text-destructive">
          {error}
        </p>
      ) : null}
    </div>
  );
}

function messageOf(caught: unknown, fallback: string): AccountRefusal {
  if (caught instanceof AccountRefusal) return caught;
  return new AccountRefusal(caught instanceof Error && caught.message ? caught.message : fallback, "", 0);
}

/** Current, new and repeated password; the service's refusals stand at their fields. */
function ChangePassword() {
  const { t } = useT();
  const id = useId();
  const [fields, setFields] = useState({ current: "", next: "", repeat: "" });
  const [errors, setErrors] = useState<FieldErrors>({});
  const [busy, setBusy] = useState(false);
  const [done, setDone] = useState(false);
  const form = useRef<HTMLFormElement>(null);
  const failed = t("account.changeFailed");

  // The first field with an error takes the focus, so that the keyboard lands where the fix is.
  useEffect(() => {
    form.current?.querySelector<HTMLInputElement>('input[aria-invalid="true"]')?.focus();
  }, [errors]);

  const edit = (name: keyof typeof fields, field: string) => (event: ChangeEvent<HTMLInputElement>) => {
    const value = event.target.value;
    setFields((current) => ({ ...current, [name]: value }));
    setErrors((current) => ({ ...current, [field]: undefined, general: undefined }));
    setDone(false);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    if (fields.next !== fields.repeat) {
      setErrors({ repeatPassword: t("account.passwordsDiffer") });
      return;
    }
    setBusy(true);
    setErrors({});
    try {
      await changePassword(fields.current, fields.next, failed);
      setFields({ current: "", next: "", repeat: "" });
      setDone(true);
    } catch (caught) {
      const refusal = messageOf(caught, failed);
      const field = refusal.field === "currentPassword" || refusal.field === "newPassword" ? refusal.field : "general";
      setErrors({ [field]: refusal.message });
    } finally {
      setBusy(false);
    }
  };

  return (
    <form ref={form} className="grid gap-3" onSubmit={(event) => void submit(event)} aria-labelledby={`${id}-title`} noValidate>
      <h3 id={`${id}-title`} className="text-sm font-medium">
        {t("account.changePassword")}
      </h3>
      <Field
        id={`${id}-current`}
        label={t("account.currentPassword")}
        type="password"
        autoComplete="current-password"
        value={fields.current}
        onChange={edit("current", "currentPassword")}
        error={errors.currentPassword}
      />
      <Field
        id={`${id}-new`}
        label={t("account.newPassword")}
        type="password"
        autoComplete="new-password"
        value={fields.next}
        onChange={edit("next", "newPassword")}
        error={errors.newPassword}
      />
      <Field
        id={`${id}-repeat`}
        label={t("account.repeatPassword")}
        type="password"
        autoComplete="new-password"
        value={fields.repeat}
        onChange={edit("repeat", "repeatPassword")}
        error={errors.repeatPassword}
      />
      <p className="text-xs text-muted-foreground">{t("account.passwordHint", { n: 8 })}</p>
      {errors.general ? (
        <p role="alert" className="text-sm text-destructive">
          {errors.general}
        </p>
      ) : null}
      {done ? (
        <p role="status" className="text-sm text-muted-foreground">
          {t("account.passwordChanged")}
        </p>
      ) : null}
      <div>
        <Button type="submit" variant="outlined" disabled={busy || !fields.current || !fields.next || !fields.repeat}>
          {busy ? t("common.saving") : t("account.changePassword")}
        </Button>
      </div>
    </form>
  );
}

const sameAddress = (typed: string, address: string) => typed.trim().toLowerCase() === address.trim().toLowerCase();

/** The confirmation of a deletion: what goes, the address typed again, and the password or a fresh Google sign-in. */
function DeleteAccountDialog({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  const { t } = useT();
  const id = useId();
  const { username, logout } = useAuth();
  const navigate = useNavigate();
  const address = username ?? "";
  const [typed, setTyped] = useState("");
  const [password, setPassword] = useState("");
  const [errors, setErrors] = useState<FieldErrors>({});
  const [busy, setBusy] = useState(false);
  const [clientId, setClientId] = useState<string | null>(knownGoogleClientId);
  const [googleUnavailable, setGoogleUnavailable] = useState(false);
  const desktop = isDesktopHost();
  const failed = t("account.deleteFailed");

  useEffect(() => {
    if (!open) {
      setTyped("");
      setPassword("");
      setErrors({});
      return;
    }
    if (clientId || desktop) return;
    let live = true;
    void fetchGoogleClientId().then((found) => {
      if (live) setClientId(found);
    });
    return () => {
      live = false;
    };
  }, [open, clientId, desktop]);

  const confirmed = sameAddress(typed, address);

  const remove = async (proof: DeletionProof) => {
    if (busy) return;
    if (!confirmed) {
      setErrors({ address: t("account.addressMismatch") });
      return;
    }
    setBusy(true);
    setErrors({});
    try {
      await deleteAccount(proof, failed);
      // Out to the sign-in screen, with this device's session and every cached answer gone (as at sign-out).
      void navigate({ to: "/signin" })
        .catch(() => undefined)
        .finally(() => logout());
    } catch (caught) {
      const refusal = messageOf(caught, failed);
      const field = refusal.field === "password" || refusal.field === "googleCredential" ? refusal.field : "general";
      setErrors({ [field]: refusal.message });
      setBusy(false);
    }
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void remove({ password });
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !busy && onOpenChange(next)}>
      <DialogContent closeLabel={t("common.cancel")}>
        <form className="grid gap-4" onSubmit={submit} noValidate>
          <DialogHeader>
            <DialogTitle>{t("account.deleteTitle")}</DialogTitle>
            <DialogDescription>{t("account.deleteWhat")}</DialogDescription>
          </DialogHeader>
          <Field
            id={`${id}-address`}
            label={t("account.typeAddress", { name: address })}
            type="email"
            autoComplete="off"
            value={typed}
            onChange={(event) => {
              setTyped(event.target.value);
              setErrors((current) => ({ ...current, address: undefined }));
            }}
            error={errors.address}
          />
          <Field
            id={`${id}-password`}
            label={t("account.password")}
            type="password"
            autoComplete="current-password"
            value={password}
            onChange={(event) => {
              setPassword(event.target.value);
              setErrors((current) => ({ ...current, password: undefined }));
            }}
            error={errors.password}
          />
          {!desktop && clientId && !googleUnavailable ? (
            <div className="grid gap-2">
              <p className="text-sm text-muted-foreground">{t("account.orGoogle")}</p>
              <BrowserGoogleButton
                clientId={clientId}
                text="continue_with"
                onCredential={(googleCredential) => void remove({ googleCredential })}
                onUnavailable={() => setGoogleUnavailable(true)}
              />
            </div>
          ) : null}
          {errors.googleCredential ? (
            <p role="alert" className="text-sm text-destructive">
              {errors.googleCredential}
              {desktop || !clientId || googleUnavailable ? ` ${t("account.googleElsewhere")}` : ""}
            </p>
          ) : null}
          {errors.general ? (
            <p role="alert" className="text-sm text-destructive">
              {errors.general}
            </p>
          ) : null}
          <DialogFooter>
            <Button variant="outlined" onClick={() => onOpenChange(false)} disabled={busy}>
              {t("common.cancel")}
            </Button>
            <Button type="submit" variant="destructive" disabled={busy || !confirmed || !password}>
              {busy ? t("account.deleting") : t("account.deleteConfirm")}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}

/** "Account": who is signed in, changing the password, and deleting the account. */
export function AccountSection() {
  const { t } = useT();
  const { username } = useAuth();
  const headingId = useId();
  const [deleting, setDeleting] = useState(false);
  return (
    <section aria-labelledby={headingId} className="grid gap-4">
      <h2 id={headingId} className="text-sm font-medium">
        {t("account.title")}
      </h2>
      {username ? <p className="text-sm text-muted-foreground">{t("account.signedInAs", { name: username })}</p> : null}
      <ChangePassword />
      <div className="grid gap-2">
        <h3 className="text-sm font-medium">{t("account.delete")}</h3>
        <p className="text-xs text-muted-foreground">{t("account.deleteHint")}</p>
        <div>
          <Button variant="destructive" onClick={() => setDeleting(true)}>
            {t("account.delete")}
          </Button>
        </div>
      </div>
      <DeleteAccountDialog open={deleting} onOpenChange={setDeleting} />
    </section>
  );
}
