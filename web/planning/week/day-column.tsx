import { useDroppable } from "@dnd-kit/core";
import { memo, useMemo, type CSSProperties } from "react";
import { cn } from "@/ui/cn";
import { slotTargetId } from "./collision";
import { DraggableBlock } from "./binding-block";
import { slotTarget, type TargetData } from "./drop-targets";
import { HOURS_IN_DAY, SLOT_PX, type OverflowMark, type PlacedBlock, type WeekItem } from "./layout";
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

interface SlotProps {
  day: number;
  slot: number;
  target: TargetData;
  label: string;
  tabbable: boolean;
}

/** The slot's button; skipped when the kit re-renders the slot for a change elsewhere. */
const SlotButton = memo(function SlotButton({
  day,
  slot,
  label,
  tabbable,
  setNodeRef,
}: Omit<SlotProps, "target"> & { setNodeRef: (element: HTMLElement | null) => void }) {
  return (
    <button
      ref={setNodeRef}
      type="button"
      tabIndex={tabbable ? 0 : -1}
      aria-label={label}
      data-day={day}
      data-slot={slot}
      className={cn(
        "block w-full shrink-0 border-border outline-none focus-visible:bg-sky-500/15 focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-inset",
        slot % 2 === 1 ? "border-b" : "border-b border-dashed border-b-border/60",
        "group-data-[placing=true]/week:cursor-pointer group-data-[placing=true]/week:hover:bg-sky-500/15",
      )}
      style={SLOT_STYLE}
    />
  );
});

const SLOT_STYLE = { height: SLOT_PX };

const Slot = memo(function Slot({ day, slot, target, label, tabbable }: SlotProps) {
  const { setNodeRef } = useDroppable({ id: slotTargetId(day, slot), data: target });
  return <SlotButton day={day} slot={slot} label={label} tabbable={tabbable} setNodeRef={setNodeRef} />;
});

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
  /** The slot that takes the Tab stop of the grid, when it is in this column. */
  tabbableSlot: number | null;
  /** The day as read out ("Mon Jan 5"). */
  dayLabel: string;
  /** Accessible names of the slots, from the start hour on. */
  slotLabels: readonly string[];
  blockLabel: (item: WeekItem) => string;
  /** The future extent of a dragged block over a slot of this column. */
  preview: { top: number; height: number } | null;
  /** The now line, in pixels from the grid's top; null when it is not shown here. */
  nowTop: number | null;
  onOpen: (item: WeekItem) => void;
}

/** One day of the time grid: its half-hour slots, its blocks, the now line and the drop preview. */
export const DayColumn = memo(function DayColumn({
  day,
  date,
  startHour,
  blocks,
  overflows,
  widthPercent,
  isToday,
  isWeekend,
  tabbableSlot,
  dayLabel,
  slotLabels,
  blockLabel,
  preview,
  nowTop,
  onOpen,
}: DayColumnProps) {
  const slots = useMemo(() => {
    const list: { slot: number; target: TargetData }[] = [];
    for (let slot = startHour * 2; slot < HOURS_IN_DAY * 2; slot++) list.push({ slot, target: slotTarget(day, date, slot) });
    return list;
  }, [day, date, startHour]);

  return (
    <div
      role="group"
      aria-label={dayLabel}
      data-column={day}
      className="relative min-w-0 shrink-0 overflow-hidden border-l border-border"
      style={{ width: `${widthPercent}%`, ...dayBackground(isToday, isWeekend) }}
    >
      {slots.map(({ slot, target }, index) => (
        <Slot key={slot} day={day} slot={slot} target={target} label={slotLabels[index] ?? ""} tabbable={tabbableSlot === slot} />
      ))}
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
        <div aria-hidden="true" data-now-line="" className="pointer-events-none absolute inset-x-0 z-40" style={{ top: nowTop - 1 }}>
          <div className="absolute -top-[3px] -left-1 size-2 rounded-full bg-red-500" />
          <div className="h-0.5 bg-red-500" />
        </div>
      ) : null}
    </div>
  );
});
