import { useDroppable } from "@dnd-kit/core";
import { memo, useMemo, type CSSProperties } from "react";
import { dayTargetId } from "./collision";
import { DraggableBlock } from "./binding-block";
import { dayColumnData } from "./drop-targets";
import { type OverflowMark, type PlacedBlock, type WeekItem } from "./layout";
import { OverflowButton } from "./overflow-mark";

/** Today's column carries a diagonal stripe pattern; weekend columns a muted tint. */
export function dayBackground(isToday: boolean, isWeekend: boolean): CSSProperties | undefined {
  if (isToday) {
    return {
      backgroundImage:
        "repeating-linear-gradient(135deg, transparent 0 10px, color-mix(in srgb, var(--foreground) 4%, transparent) 10px 12px)",
    };
  }
  if (isWeekend) return { backgroundColor: "color-mix(in srgb, var(--muted) 60%, transparent)" };
  return undefined;
}

export interface DayColumnProps {
  day: number;
  date: Date;
  startHour: number;
  blocks: readonly PlacedBlock[];
  /** The "+N" marks of busy hours whose blocks do not all fit side by side. */
  overflows?: readonly OverflowMark[];
  widthPercent: number;
  isToday: boolean;
  isWeekend: boolean;
  /** The day as read out ("Mon Jan 5"). */
  dayLabel: string;
  blockLabel: (item: WeekItem) => string;
  /** The future extent of a dragged block over a slot of this column. */
  preview: { top: number; height: number } | null;
  /** The now line, in pixels from the grid's top; null when it is not shown here. */
  nowTop: number | null;
  onOpen: (item: WeekItem) => void;
}

/**
 * One day of the time grid: its blocks, the now line and the drop preview. The column is one drop
 * target; its half-hour slots are drawn by the grid's lines, and a click, touch or drop finds its slot
 * from where it lands.
 */
export const DayColumn = memo(function DayColumn({
  day,
  date,
  startHour,
  blocks,
  overflows,
  widthPercent,
  isToday,
  isWeekend,
  dayLabel,
  blockLabel,
  preview,
  nowTop,
  onOpen,
}: DayColumnProps) {
  const column = useMemo(() => dayColumnData(day, date), [day, date]);
  const { setNodeRef } = useDroppable({ id: dayTargetId(day), data: column });

  return (
    <div
      ref={setNodeRef}
      role="group"
      aria-label={dayLabel}
      data-column={day}
      className="relative min-w-0 shrink-0 overflow-hidden border-l border-border group-data-[placing=true]/week:cursor-pointer"
      style={{ width: `${widthPercent}%`, ...dayBackground(isToday, isWeekend) }}
    >
      {preview ? (
        <div
          aria-hidden="true"
          data-preview=""
          className="pointer-events-none absolute inset-x-0.5 z-30 rounded-md border-2 border-dashed border-sky-500 bg-sky-500/15"
          style={{ top: preview.top, height: preview.height }}
        />
      ) : null}
      {blocks.map((block) => (
        <DraggableBlock
          key={block.id}
          id={block.id}
          item={block.item}
          color={block.color}
          lines={block.lines}
          duration={block.item.duration}
          placed={block}
          label={blockLabel(block.item)}
          onOpen={onOpen}
        />
      ))}
      {overflows?.map((mark) => (
        <OverflowButton key={mark.id} mark={mark} startHour={startHour} blockLabel={blockLabel} onOpen={onOpen} />
      ))}
      {nowTop !== null ? (
        <div
          aria-hidden="true"
          data-now-line=""
          className="pointer-events-none absolute inset-x-0 z-40 h-0.5 bg-red-500 before:absolute before:-top-[3px] before:-left-1 before:size-2 before:rounded-full before:bg-red-500"
          style={{ top: nowTop - 1 }}
        />
      ) : null}
    </div>
  );
});
