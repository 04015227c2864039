import { useQuery } from "@tanstack/react-query";
import { Plus } from "lucide-react";
import { useRef, useState } from "react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { ConfirmDialog } from "@/ui/alert-dialog";
import { keysOfScope, apiKeyQueries, useRevokeApiKey, type ApiKey } from "./api";
import { CalendarHowToDialog, NewCalendarKeyDialog } from "./calendars-key-dialog";
import { KeyRow } from "./key-row";

type CalendarsDialog = { kind: "new-key" } | { kind: "how-to" } | { kind: "revoke"; key: ApiKey } | null;

/** The calendar keys: the list with revoke, a new key with its addresses, and the set-up steps. */
export function CalendarsSection() {
  const { t } = useT();
  const keys = useQuery(apiKeyQueries.all());
  const revoke = useRevokeApiKey();
  const [dialog, setDialog] = useState<CalendarsDialog>(null);
  const newKeyButton = useRef<HTMLButtonElement>(null);
  const close = (open: boolean) => {
    if (!open) setDialog(null);
  };
  const calendarKeys = keysOfScope(keys.data ?? [], "calendar");

  return (
    <>
      <p className="text-sm text-muted-foreground">{t("calendars.hint")}</p>
      {calendarKeys.length > 0 ? (
        <ul aria-label={t("calendars.keys")} className="min-w-0 divide-y rounded-md border">
          {calendarKeys.map((key) => (
            <KeyRow key={key.id} apiKey={key} onRevoke={() => setDialog({ kind: "revoke", key })} />
          ))}
        </ul>
      ) : null}
      <div className="flex flex-wrap gap-2">
        <Button ref={newKeyButton} variant="outlined" onClick={() => setDialog({ kind: "new-key" })}>
          <Plus aria-hidden="true" />
          {t("calendars.newKey")}
        </Button>
        <Button variant="plain" onClick={() => setDialog({ kind: "how-to" })}>
          {t("calendars.howTo")}
        </Button>
      </div>

      <NewCalendarKeyDialog open={dialog?.kind === "new-key"} onOpenChange={close} returnFocus={newKeyButton} />
      <CalendarHowToDialog open={dialog?.kind === "how-to"} onOpenChange={close} />
      <ConfirmDialog
        open={dialog?.kind === "revoke"}
        onOpenChange={close}
        title={t("mcp.revoke")}
        description={t("calendars.revokeConfirm", { name: dialog?.kind === "revoke" ? dialog.key.name : "" })}
        cancelLabel={t("common.cancel")}
        confirmLabel={t("mcp.revoke")}
        onConfirm={() => {
          if (dialog?.kind === "revoke") revoke.mutate(dialog.key.id);
          setDialog(null);
        }}
      />
    </>
  );
}
