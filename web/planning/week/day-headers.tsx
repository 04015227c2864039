import { memo, useId, type MouseEvent } from "react";
import { useT } from "@/core/i18n";
import { dayHeaderDate, dayHeaderWeekday } from "../calendar";
import { MIN_COLUMNS_WIDTH_PX } from "./layout";
import { hoursText } from "./planned-hours";
import { cn } from "@/ui/cn";

export interface DayHeadersProps {
  days: readonly Date[];
  widths: readonly number[];
  todayIndex: number | null;
  /** Per day, the planned minutes of its timed blocks (shown when there are any). */
  plannedMinutes?: readonly number[];
  /** A click on a day's header: the add menu for an all-day task, or the placing. */
  onDay: (day: number, point: { x: number; y: number }) => void;
}

function pointOf(event: MouseEvent<HTMLElement>): { x: number; y: number } {
  // A click from the keyboard has no pointer position: the menu opens under the button.
  if (event.detail === 0) {
    const rect = event.currentTarget.getBoundingClientRect();
    return { x: rect.left + rect.width / 2, y: rect.bottom };
  }
  return { x: event.clientX, y: event.clientY };
}

/** The seven column headers, Monday first, as wide as the grid's columns; each adds an all-day task to its day. */
export const DayHeaders = memo(function DayHeaders({ days, widths, todayIndex, plannedMinutes, onDay }: DayHeadersProps) {
  const { t, locale } = useT();
  const hoursId = useId();
  const title = t("week.addAllDayTask");
  return (
    <div className="flex" style={{ minWidth: MIN_COLUMNS_WIDTH_PX }}>
      {days.map((date, day) => {
        const weekday = dayHeaderWeekday(date, locale);
        const label = dayHeaderDate(date, locale);
        const today = day === todayIndex;
        const weekend = day >= 5;
        const minutes = plannedMinutes?.[day] ?? 0;
        const hours = minutes > 0 ? hoursText(minutes, locale) : null;
        return (
          <button
            key={day}
            type="button"
            title={title}
            aria-label={`${weekday} ${label}, ${title}`}
            aria-current={today ? "date" : undefined}
            aria-describedby={hours ? `${hoursId}-${day}` : undefined}
            onClick={(event) => onDay(day, pointOf(event))}
            className={cn(
              "relative flex min-w-0 shrink-0 flex-col items-center border-l border-border py-1 text-xs uppercase outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-inset",
              weekend && !today && "text-muted-foreground",
              today && "bg-sky-500/10 font-semibold text-sky-700 dark:text-sky-300",
            )}
            style={{ width: `${widths[day]}%` }}
          >
            {weekday}
            <span className={cn("text-sm normal-case", today && "rounded-full bg-sky-700 px-2 text-white")}>{label}</span>
            {hours ? (
              <span className="pointer-events-none absolute top-1 right-1.5 text-[10px] leading-none font-normal normal-case text-muted-foreground">
                <span aria-hidden="true">{t("week.hoursShort", { n: hours })}</span>
                <span id={`${hoursId}-${day}`} className="sr-only">
                  {t("week.plannedHours", { n: hours })}
                </span>
              </span>
            ) : null}
          </button>
        );
      })}
    </div>
  );
});
