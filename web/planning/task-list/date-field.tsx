import { CalendarDays, X } from "lucide-react";
import { useState } from "react";
import { useT } from "@/core/i18n";
import { parseDateKey } from "@/planning/calendar";
import { Button } from "@/ui/button";
import { cn } from "@/ui/cn";
import { Popover, PopoverContent, PopoverTrigger } from "@/ui/popover";
import { MonthCalendar } from "./month-calendar";

/** A date as the date field shows it: short weekday, day and short month. */
function dateFieldLabel(dateKey: string, locale: string): string {
  return new Intl.DateTimeFormat(locale, { weekday: "short", day: "numeric", month: "short" }).format(parseDateKey(dateKey));
}

export interface DateFieldProps {
  value: string | null;
  onChange: (value: string | null) => void;
  className?: string;
}

/** A button showing the chosen date (or "No date") that opens a month calendar; a clear mark while set. */
export function DateField({ value, onChange, className }: DateFieldProps) {
  const { t, locale } = useT();
  const [open, setOpen] = useState(false);
  return (
    <div className={cn("flex min-w-0 items-center gap-1", className)}>
      <Popover open={open} onOpenChange={setOpen}>
        <PopoverTrigger asChild>
          <Button variant="outlined" className="min-w-0 justify-start font-normal">
            <CalendarDays aria-hidden="true" className="text-muted-foreground" />
            {value ? (
              <span className="truncate">{dateFieldLabel(value, locale)}</span>
            ) : (
              <span className="truncate text-muted-foreground">{t("tasks.undated")}</span>
            )}
          </Button>
        </PopoverTrigger>
        <PopoverContent align="start" className="w-auto p-3">
          <MonthCalendar
            value={value}
            onSelect={(key) => {
              onChange(key);
              setOpen(false);
            }}
          />
        </PopoverContent>
      </Popover>
      {value ? (
        <Button
          variant="plain"
          size="icon"
          className="size-8"
          aria-label={t("tasks.undated")}
          title={t("tasks.undated")}
          onClick={() => onChange(null)}
        >
          <X aria-hidden="true" />
        </Button>
      ) : null}
    </div>
  );
}
