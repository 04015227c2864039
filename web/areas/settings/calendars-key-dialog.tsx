import { useQuery } from "@tanstack/react-query";
import { useId, useState, type FormEvent, type RefObject } from "react";
import { rolesQueries } from "@/areas/roles";
import { useAuth } from "@/core/auth";
import { API_BASE_URL } from "@/core/config";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/ui/dialog";
import { keyName, useCreateApiKey } from "./api";
import { caldavAddress, feedAddress } from "./calendars-addresses";
import { CalendarsSetupTabs } from "./calendars-setup-tabs";
import { CopyBlock } from "./copy-block";
import { KeyNameField } from "./key-name-field";

export interface CalendarDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Where the focus goes back to when the dialog closes (the form and the key view are two panels). */
  returnFocus?: RefObject<HTMLElement | null>;
}

/** A copy block under its own label, named by it for screen readers. */
function LabelledCopy({ label, text }: { label: string; text: string }) {
  const labelId = useId();
  return (
    <div role="group" aria-labelledby={labelId} className="grid min-w-0 gap-1">
      <p id={labelId} className="text-xs font-medium text-muted-foreground">
        {label}
      </p>
      <CopyBlock text={text} />
    </div>
  );
}

/** The CalDAV address and the signed-in account's e-mail, which every calendar app asks for. */
function ConnectionDetails() {
  const { t } = useT();
  const { username } = useAuth();
  return (
    <>
      <LabelledCopy label={t("calendars.address")} text={caldavAddress(API_BASE_URL, window.location.origin)} />
      <LabelledCopy label={t("calendars.userName")} text={username ?? ""} />
    </>
  );
}

/** The feed of every role, then one feed per role, named after it. */
function FeedAddresses({ calendarKey }: { calendarKey: string }) {
  const { t } = useT();
  const headingId = useId();
  const roles = useQuery(rolesQueries.all());
  const origin = window.location.origin;
  return (
    <section aria-labelledby={headingId} className="grid min-w-0 gap-2">
      <h3 id={headingId} className="text-sm font-medium">
        {t("calendars.feeds")}
      </h3>
      <p className="text-xs text-muted-foreground">{t("calendars.feedsHint")}</p>
      <LabelledCopy label={t("calendars.feedAll")} text={feedAddress(API_BASE_URL, origin, calendarKey)} />
      {(roles.data ?? []).map((role) => (
        <LabelledCopy
          key={role.id}
          label={t("calendars.feedRole", { name: role.name })}
          text={feedAddress(API_BASE_URL, origin, calendarKey, role.id)}
        />
      ))}
    </section>
  );
}

/**
 * Names and creates a calendar key, then shows once what a calendar app needs: the CalDAV address, the user
 * name, the key and the feeds, with the set-up steps. Everything it held goes when it closes.
 */
export function NewCalendarKeyDialog({ open, onOpenChange, returnFocus }: CalendarDialogProps) {
  const refocus = (event: Event) => {
    if (!returnFocus?.current) return;
    event.preventDefault();
    returnFocus.current.focus();
  };
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      {open ? <NewCalendarKeyContent onClose={() => onOpenChange(false)} onCloseAutoFocus={refocus} /> : null}
    </Dialog>
  );
}

function NewCalendarKeyContent({ onClose, onCloseAutoFocus }: { onClose: () => void; onCloseAutoFocus: (event: Event) => void }) {
  const { t } = useT();
  const create = useCreateApiKey();
  const [name, setName] = useState("");
  const trimmed = keyName(name);
  const key = create.data;

  if (key !== undefined) {
    return (
      <DialogContent closeLabel={null} className="max-w-xl" onCloseAutoFocus={onCloseAutoFocus}>
        <DialogHeader>
          <DialogTitle>{t("calendars.keyReady")}</DialogTitle>
          <DialogDescription>{t("calendars.keyReadyHint")}</DialogDescription>
        </DialogHeader>
        <ConnectionDetails />
        <LabelledCopy label={t("calendars.password")} text={key} />
        <CalendarsSetupTabs />
        <FeedAddresses calendarKey={key} />
        <DialogFooter>
          <Button onClick={onClose}>{t("common.close")}</Button>
        </DialogFooter>
      </DialogContent>
    );
  }

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (trimmed === "" || create.isPending) return;
    create.mutate({ name: trimmed, lifetime: null, scope: "calendar" });
  };

  const failure = create.error?.message;
  return (
    <DialogContent closeLabel={t("common.close")} className="max-w-md" onCloseAutoFocus={onCloseAutoFocus}>
      <form onSubmit={submit} className="grid gap-4">
        <DialogHeader>
          <DialogTitle>{t("calendars.newKey")}</DialogTitle>
          <DialogDescription>{t("calendars.newKeyHint")}</DialogDescription>
        </DialogHeader>
        <KeyNameField
          value={name}
          onChange={setName}
          label={t("calendars.newKey")}
          placeholder={t("calendars.namePlaceholder")}
          failure={failure}
        />
        <DialogFooter>
          <Button variant="outlined" onClick={onClose}>
            {t("common.cancel")}
          </Button>
          <Button type="submit" disabled={trimmed === "" || create.isPending}>
            {create.isPending ? t("common.saving") : t("mcp.create")}
          </Button>
        </DialogFooter>
      </form>
    </DialogContent>
  );
}

/** The set-up steps with the CalDAV address and the user name, for a key made before. */
export function CalendarHowToDialog({ open, onOpenChange }: CalendarDialogProps) {
  const { t } = useT();
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent closeLabel={t("common.close")} className="max-w-xl">
        <DialogHeader>
          <DialogTitle>{t("calendars.howTo")}</DialogTitle>
          <DialogDescription>{t("calendars.howToHint")}</DialogDescription>
        </DialogHeader>
        <ConnectionDetails />
        <CalendarsSetupTabs />
      </DialogContent>
    </Dialog>
  );
}
