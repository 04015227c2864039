import { Trash2, Undo2 } from "lucide-react";
import { useId } from "react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { cn } from "@/ui/cn";
import { Tooltip } from "@/ui/tooltip";
import type { TrashItem } from "./api";

/** The day of a deletion: day and short month, with the year when it is not this year; empty when unreadable. */
export function deletionDay(iso: string, locale: string, now: Date = new Date()): string {
  const date = new Date(iso);
  if (iso === "" || Number.isNaN(date.getTime())) return "";
  const withYear = date.getFullYear() !== now.getFullYear();
  return new Intl.DateTimeFormat(locale, { day: "numeric", month: "short", ...(withYear ? { year: "numeric" } : {}) }).format(date);
}

export interface TrashRowProps {
  item: TrashItem;
  restoreDisabled: boolean;
  /** The line that says another record now holds the name. */
  nameTaken: boolean;
  onRestore: () => void;
  onPurge: () => void;
}

/** One deleted record with its two commands. */
export function TrashRow({ item, restoreDisabled, nameTaken, onRestore, onPurge }: TrashRowProps) {
  const { t, locale } = useT();
  const conflictId = useId();
  const day = deletionDay(item.deletedAt, locale);
  return (
    <li className="px-3 py-2">
      <div className="flex items-center gap-2">
        <span className={cn("min-w-0 flex-1 truncate text-sm", item.title === "" && "text-muted-foreground")}>
          {item.title === "" ? t("trash.untitled") : item.title}
        </span>
        {day ? <span className="shrink-0 text-xs text-muted-foreground">{day}</span> : null}
        <Tooltip content={t("trash.restore")}>
          <Button
            variant="plain"
            size="icon"
            className="size-8"
            aria-label={t("trash.restore")}
            aria-describedby={nameTaken ? conflictId : undefined}
            disabled={restoreDisabled}
            onClick={onRestore}
          >
            <Undo2 aria-hidden="true" />
          </Button>
        </Tooltip>
        <Tooltip content={t("trash.purge")}>
          <Button
            variant="plain"
            size="icon"
            className="size-8 text-muted-foreground hover:bg-destructive/10 hover:text-destructive"
            aria-label={t("trash.purge")}
            onClick={onPurge}
          >
            <Trash2 aria-hidden="true" />
          </Button>
        </Tooltip>
      </div>
      {nameTaken ? (
        <p id={conflictId} role="alert" className="mt-1 text-xs text-destructive">
          {t("trash.nameTaken")}
        </p>
      ) : null}
    </li>
  );
}
