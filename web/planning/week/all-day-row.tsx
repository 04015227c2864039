import { useDroppable } from "@dnd-kit/core";
import { memo, useMemo, type ReactNode } from "react";
import { cn } from "@/ui/cn";
import { DraggableBlock } from "./binding-block";
import { allDayTargetId } from "./collision";
import { dayBackground } from "./day-column";
import { allDayTarget } from "./drop-targets";
import { taskColor, type WeekItem } from "./layout";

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
      {dates}
      {items.map((item) => (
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
    </div>
  );
});
