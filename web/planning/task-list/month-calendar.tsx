import { ChevronLeft, ChevronRight } from "lucide-react";
import { useMemo, useState } from "react";
import { useT } from "@/core/i18n";
import { addDays, dateKeyOf, mondayOf, parseDateKey, todayKey } from "@/planning/calendar";
import { Button } from "@/ui/button";
import { cn } from "@/ui/cn";

function firstOfMonth(date: Date): Date {
  return new Date(date.getFullYear(), date.getMonth(), 1);
}

function shiftMonth(date: Date, n: number): Date {
  return new Date(date.getFullYear(), date.getMonth() + n, 1);
}

/** The weeks (Monday first) that show a month: from the Monday of its first day to the Sunday of its last. */
function monthGrid(month: Date): Date[][] {
  const first = firstOfMonth(month);
  const last = new Date(first.getFullYear(), first.getMonth() + 1, 0);
  const weeks: Date[][] = [];
  for (let monday = mondayOf(first); monday <= last; monday = addDays(monday, 7)) {
    weeks.push(Array.from({ length: 7 }, (_, i) => addDays(monday, i)));
  }
  return weeks;
}

export interface MonthCalendarProps {
  /** The chosen date key, if any; the calendar opens on its month (else on today's). */
  value: string | null;
  onSelect: (dateKey: string) => void;
  className?: string;
}

/** A month of days in weeks starting on Monday; choosing a day gives its date key. */
export function MonthCalendar({ value, onSelect, className }: MonthCalendarProps) {
  const { locale } = useT();
  const [month, setMonth] = useState(() => firstOfMonth(value ? parseDateKey(value) : new Date()));
  const today = todayKey();
  const formats = useMemo(
    () => ({
      title: new Intl.DateTimeFormat(locale, { month: "long", year: "numeric" }),
      weekday: new Intl.DateTimeFormat(locale, { weekday: "short" }),
      weekdayLong: new Intl.DateTimeFormat(locale, { weekday: "long" }),
      day: new Intl.DateTimeFormat(locale, { weekday: "long", day: "numeric", month: "long", year: "numeric" }),
    }),
    [locale],
  );
  const weeks = monthGrid(month);
  const previous = shiftMonth(month, -1);
  const next = shiftMonth(month, 1);

  return (
    <div className={cn("flex w-full max-w-72 flex-col gap-2", className)} data-slot="month-calendar">
      <div className="flex items-center justify-between gap-2">
        <Button
          variant="plain"
          size="icon"
          className="size-8"
          aria-label={formats.title.format(previous)}
          title={formats.title.format(previous)}
          onClick={() => setMonth(previous)}
        >
          <ChevronLeft aria-hidden="true" />
        </Button>
        <p className="text-sm font-medium first-letter:uppercase" aria-live="polite">
          {formats.title.format(month)}
        </p>
        <Button
          variant="plain"
          size="icon"
          className="size-8"
          aria-label={formats.title.format(next)}
          title={formats.title.format(next)}
          onClick={() => setMonth(next)}
        >
          <ChevronRight aria-hidden="true" />
        </Button>
      </div>
      <table className="w-full table-fixed border-collapse text-center text-sm">
        <thead>
          <tr>
            {weeks[0].map((day) => (
              <th key={day.getDay()} scope="col" abbr={formats.weekdayLong.format(day)} className="pb-1 text-xs font-normal text-muted-foreground">
                {formats.weekday.format(day)}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {weeks.map((week) => (
            <tr key={dateKeyOf(week[0])}>
              {week.map((day) => {
                const key = dateKeyOf(day);
                const outside = day.getMonth() !== month.getMonth();
                return (
                  <td key={key} className="p-0.5">
                    <button
                      type="button"
                      aria-label={formats.day.format(day)}
                      aria-pressed={key === value}
                      aria-current={key === today ? "date" : undefined}
                      onClick={() => onSelect(key)}
                      className={cn(
                        "flex h-8 w-full items-center justify-center rounded-md tabular-nums outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring",
                        outside && "text-muted-foreground",
                        key === today && "border border-sky-500",
                        key === value && "bg-primary text-primary-foreground hover:bg-primary/90",
                      )}
                    >
                      {day.getDate()}
                    </button>
                  </td>
                );
              })}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
