import { useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { Plus, Trash2 } from "lucide-react";
import { useId, useMemo, useState, type ReactNode } from "react";
import { LOCALES, isLocale, useT } from "@/core/i18n";
import { usePageHeader } from "@/core/page-header";
import { isTheme, useTheme } from "@/core/theme";
import { Button } from "@/ui/button";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/ui/select";
import { AccountSection } from "./account-section";
import { keysOfScope, apiKeyQueries, useRevokeApiKey, type ApiKey } from "./api";
import { CalendarsSection } from "./calendars-section";
import { DevicesSection } from "./devices-section";
import { HowToDialog } from "./how-to-dialog";
import { KeyRow } from "./key-row";
import { LinkGoogle } from "./link-google";
import { NewKeyDialog } from "./new-key-dialog";
import { NotificationsRow } from "./notifications-row";
import { RevokeKeyDialog } from "./revoke-key-dialog";
import { YourDataSection } from "./your-data-section";

type SettingsDialog = { kind: "new-key" } | { kind: "how-to" } | { kind: "revoke"; key: ApiKey } | null;

function Section({ title, children }: { title: string; children: (headingId: string) => ReactNode }) {
  const headingId = useId();
  return (
    <section aria-labelledby={headingId} className="grid gap-2">
      <h2 id={headingId} className="text-sm font-medium">
        {title}
      </h2>
      {children(headingId)}
    </section>
  );
}

/** The settings screen: language, theme, the way to the trash and the assistant keys. */
export function SettingsPage() {
  const { t, locale, setLocale } = useT();
  const { theme, setTheme } = useTheme();
  const navigate = useNavigate();
  const keys = useQuery(apiKeyQueries.all());
  const revoke = useRevokeApiKey();
  const [dialog, setDialog] = useState<SettingsDialog>(null);
  const title = t("settings.title");

  const header = useMemo(() => <h1 className="min-w-0 flex-1 truncate text-base font-semibold">{title}</h1>, [title]);
  usePageHeader(header, title);

  const close = (open: boolean) => {
    if (!open) setDialog(null);
  };
  const keyList = keysOfScope(keys.data ?? [], "assistant");

  return (
    <main className="h-full overflow-y-auto p-4 md:p-0">
      <div className="mx-auto grid w-full max-w-md gap-8 pb-8">
        <Section title={t("settings.language")}>
          {(headingId) => (
            <Select value={locale} onValueChange={(value) => isLocale(value) && setLocale(value)}>
              <SelectTrigger aria-labelledby={headingId}>
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {LOCALES.map((option) => (
                  <SelectItem key={option.code} value={option.code} lang={option.code}>
                    {option.name}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          )}
        </Section>

        <Section title={t("settings.theme")}>
          {(headingId) => (
            <Select value={theme} onValueChange={(value) => isTheme(value) && setTheme(value)}>
              <SelectTrigger aria-labelledby={headingId}>
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                <SelectItem value="light">{t("settings.theme.light")}</SelectItem>
                <SelectItem value="dark">{t("settings.theme.dark")}</SelectItem>
              </SelectContent>
            </Select>
          )}
        </Section>

        <NotificationsRow />

        <Section title={t("settings.data")}>
          {() => (
            <>
              <Button variant="outlined" className="w-full" onClick={() => void navigate({ to: "/trash" })}>
                <Trash2 aria-hidden="true" />
                {t("trash.title")}
              </Button>
              <p className="text-xs text-muted-foreground">{t("settings.trashHint")}</p>
            </>
          )}
        </Section>

        <YourDataSection />

        <LinkGoogle />

        <Section title={t("mcp.title")}>
          {() => (
            <>
              <p className="text-sm text-muted-foreground">{t("mcp.hint")}</p>
              {keyList.length > 0 ? (
                <ul className="min-w-0 divide-y rounded-md border">
                  {keyList.map((key) => (
                    <KeyRow key={key.id} apiKey={key} onRevoke={() => setDialog({ kind: "revoke", key })} />
                  ))}
                </ul>
              ) : null}
              <div className="flex flex-wrap gap-2">
                <Button variant="outlined" onClick={() => setDialog({ kind: "new-key" })}>
                  <Plus aria-hidden="true" />
                  {t("mcp.newKey")}
                </Button>
                <Button variant="plain" onClick={() => setDialog({ kind: "how-to" })}>
                  {t("mcp.howTo")}
                </Button>
              </div>
            </>
          )}
        </Section>

        <Section title={t("calendars.title")}>{() => <CalendarsSection />}</Section>

        <Section title={t("devices.title")}>{() => <DevicesSection />}</Section>

        <AccountSection />
      </div>

      <NewKeyDialog open={dialog?.kind === "new-key"} onOpenChange={close} />
      <HowToDialog open={dialog?.kind === "how-to"} onOpenChange={close} />
      <RevokeKeyDialog
        open={dialog?.kind === "revoke"}
        onOpenChange={close}
        keyName={dialog?.kind === "revoke" ? dialog.key.name : ""}
        onConfirm={() => {
          if (dialog?.kind === "revoke") revoke.mutate(dialog.key.id);
          setDialog(null);
        }}
      />
    </main>
  );
}
