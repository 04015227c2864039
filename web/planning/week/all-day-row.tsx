import { useDroppable } from "@dnd-kit/core";
import { Children, memo, useMemo, useState, type ReactNode } from "react";
import { KindMark, kindLabelKey, useOccurrencePreview, useOccurrencesInRange, type Occurrence } from "@/areas/anniversaries";
import { useT } from "@/core/i18n";
import { cn } from "@/ui/cn";
import { dayOffset } from "../calendar";
import { DraggableBlock } from "./binding-block";
import { allDayTargetId } from "./collision";
import { dayBackground } from "./day-column";
import { allDayTarget } from "./drop-targets";
import { taskColor, type WeekItem } from "./layout";

/** A crowded cell shows this many lines: the first ones, then the button that reveals the rest. */
export const ALL_DAY_LINES = 3;

/** How many of a cell's items show while it is folded; all of them when they fit. */
export function shownAllDayCount(total: number, expanded: boolean): number {
  return expanded || total <= ALL_DAY_LINES ? total : ALL_DAY_LINES - 1;
}

/** A date's occurrence in the all-day row: kind mark, title and age, dashed; opens the date's preview. */
function DateChip({ occurrence, onOpen }: { occurrence: Occurrence; onOpen: (occurrence: Occurrence) => void }) {
  const { t, tn } = useT();
  const { anniversary, age } = occurrence;
  return (
    <button
      type="button"
      data-date-occurrence={anniversary.id}
      className="flex h-[22px] w-full min-w-0 shrink-0 items-center gap-1 rounded-md border border-dashed border-pink-600/70 bg-background/60 px-1.5 text-left text-xs outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring dark:border-pink-400/70"
      onClick={(event) => {
        event.stopPropagation();
        onOpen(occurrence);
      }}
    >
      <KindMark kind={anniversary.kind} className="size-3.5 shrink-0 text-pink-600 dark:text-pink-400" />
      <span className="sr-only">{t(kindLabelKey(anniversary.kind))}: </span>
      <span className="min-w-0 flex-1 truncate">{anniversary.title}</span>
      {age !== null ? <span className="shrink-0 text-muted-foreground">{tn("dates.years", age)}</span> : null}
    </button>
  );
}

export interface WeekDates {
  /** Per day of the week, its occurrences' chips, to show first in the day's all-day cell. */
  dateItems: ReactNode[];
  /** The preview dialog the chips open, for the screen to mount. */
  preview: ReactNode;
}

/** The dates (birthdays, anniversaries, memorials) of a week, by day, as chips of the all-day row. */
export function useWeekDates(days: readonly Date[]): WeekDates {
  const occurrences = useOccurrencesInRange(days[0], days[6]);
  const { open, dialog } = useOccurrencePreview();
  const monday = days[0];
  const dateItems = useMemo(() => {
    const byDay: ReactNode[][] = days.map(() => []);
    for (const occurrence of occurrences) {
      const day = dayOffset(monday, occurrence.date);
      if (day >= 0 && day <= 6) {
        byDay[day].push(<DateChip key={`${occurrence.anniversary.id}-${occurrence.year}`} occurrence={occurrence} onOpen={open} />);
      }
    }
    return byDay;
  }, [occurrences, days, monday, open]);
  return { dateItems, preview: dialog };
}

export interface AllDayCellProps {
  day: number;
  date: Date;
  items: readonly WeekItem[];
  /** Date occurrences of the day (birthdays and the like), shown before the tasks. */
  dates?: ReactNode;
  roleColors: ReadonlyMap<string, string>;
  widthPercent: number;
  isToday: boolean;
  isWeekend: boolean;
  label: string;
  blockLabel: (item: WeekItem) => string;
  onOpen: (item: WeekItem) => void;
  /** Placing mode only: a click on the cell places the task here, all day. */
  onPlace: ((day: number) => void) | null;
}

/** A day's cell of the all-day row: a drop target holding the day's all-day items, one line each. */
export const AllDayCell = memo(function AllDayCell({
  day,
  date,
  items,
  dates,
  roleColors,
  widthPercent,
  isToday,
  isWeekend,
  label,
  blockLabel,
  onOpen,
  onPlace,
}: AllDayCellProps) {
  const target = useMemo(() => allDayTarget(day, date), [day, date]);
  const { setNodeRef, isOver } = useDroppable({ id: allDayTargetId(day), data: target });
  const { t } = useT();
  // Unfolded until the cell shows another day.
  const [expandedOn, setExpandedOn] = useState<number | null>(null);
  const expanded = expandedOn === date.getTime();
  const dateNodes = Children.toArray(dates);
  const total = dateNodes.length + items.length;
  const shown = shownAllDayCount(total, expanded);
  const shownDates = dateNodes.slice(0, shown);
  const shownItems = items.slice(0, Math.max(0, shown - dateNodes.length));
  return (
    <div
      ref={setNodeRef}
      role="group"
      aria-label={label}
      data-allday={day}
      onClick={onPlace ? () => onPlace(day) : undefined}
      className={cn(
        "flex min-h-10 min-w-0 shrink-0 flex-col gap-0.5 border-l border-border p-0.5",
        onPlace && "cursor-pointer hover:bg-sky-500/15",
        isOver && "bg-sky-500/15 ring-2 ring-sky-500 ring-inset",
      )}
      style={{ width: `${widthPercent}%`, ...(isOver ? undefined : dayBackground(isToday, isWeekend)) }}
    >
      {shownDates}
      {shownItems.map((item) => (
        <DraggableBlock
          key={item.binding.id}
          id={`binding-${item.task.id}-${item.binding.id}`}
          item={item}
          color={taskColor(item.task, roleColors)}
          lines={1}
          duration={null}
          label={blockLabel(item)}
          onOpen={onOpen}
        />
      ))}
      {total > ALL_DAY_LINES ? (
        <button
          type="button"
          aria-expanded={expanded}
          className="h-5 shrink-0 rounded-md px-1.5 text-left text-xs text-muted-foreground outline-none hover:bg-accent hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring"
          onClick={(event) => {
            event.stopPropagation();
            setExpandedOn(expanded ? null : date.getTime());
          }}
        >
          {expanded ? t("week.allDayFewer") : t("week.allDayMore", { n: total - shown })}
        </button>
      ) : null}
    </div>
  );
});
