import { KeyRound, Trash2 } from "lucide-react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import type { ApiKey } from "./api";

/** A day written in the language: numeric day, short month name, numeric year; empty when unreadable. */
export function keyDate(iso: string, locale: string): string {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return "";
  return new Intl.DateTimeFormat(locale, { day: "numeric", month: "short", year: "numeric" }).format(date);
}

export interface KeyRowProps {
  apiKey: ApiKey;
  onRevoke: () => void;
}

/** One assistant key: its name, its first characters, when it was made and last used, and when it expires. */
export function KeyRow({ apiKey, onRevoke }: KeyRowProps) {
  const { t, locale } = useT();
  const created = keyDate(apiKey.createdAt, locale);
  const lastUsed = apiKey.lastUsedAt === null ? "" : keyDate(apiKey.lastUsedAt, locale);
  // A date that cannot be read leaves its part out rather than a label with nothing after it.
  const parts = [
    created && `${t("mcp.created")} ${created}`,
    apiKey.lastUsedAt === null ? t("mcp.neverUsed") : lastUsed && `${t("mcp.lastUsed")} ${lastUsed}`,
  ].filter(Boolean);
  const expiry = apiKey.expiresAt ? new Date(apiKey.expiresAt).getTime() : Number.NaN;
  return (
    <li className="flex min-w-0 items-center gap-3 px-3 py-2">
      <KeyRound aria-hidden="true" className="size-4 shrink-0 text-muted-foreground" />
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-medium" title={apiKey.name}>
          {apiKey.name}
        </p>
        <p className="text-xs text-muted-foreground">
          <code className="font-mono">{apiKey.prefix}…</code>
          {parts.map((part) => ` · ${part}`).join("")}
          {Number.isNaN(expiry) ? null : (
            <>
              {" · "}
              {expiry <= Date.now() ? (
                <span className="text-destructive">{t("mcp.expired")}</span>
              ) : (
                <>
                  {t("mcp.expires")} {keyDate(apiKey.expiresAt!, locale)}
                </>
              )}
            </>
          )}
        </p>
      </div>
      <Button variant="plain" size="icon" className="size-8 text-muted-foreground hover:text-destructive" aria-label={t("mcp.revoke")} onClick={onRevoke}>
        <Trash2 aria-hidden="true" />
      </Button>
    </li>
  );
}
