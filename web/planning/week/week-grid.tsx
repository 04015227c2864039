// The calendar area of the week planner: day headers, the all-day row and the time grid, with dragging
// of blocks between slots and days (mouse, touch and keyboard).
//
// The time grid scrolls on its own, both ways; the header and all-day rows sit above it, follow its
// sideways scroll and are padded by its scroll bar's width so that the columns line up. The hour labels
// stay at the left and follow its vertical scroll.

import { DndContext, DragOverlay } from "@dnd-kit/core";
import { useCallback, useMemo, useRef, type ReactNode } from "react";
import type { Task } from "../tasks";
import { AllDayCell } from "./all-day-row";
import { BlockActionsContext, type BlockActions } from "./binding-block";
import { DayColumn } from "./day-column";
import { DayHeaders } from "./day-headers";
import type { TargetData } from "./drop-targets";
import { GUTTER_PX, columnWidths, dropExtent, drawnExtent, gridHeightPx, nowTopPx } from "./grid-geometry";
import { HourLabels } from "./hour-labels";
import {
  DEFAULT_DURATION,
  MIN_COLUMNS_WIDTH_PX,
  layoutWeek,
  type OverflowMark,
  type PlacedBlock,
  type TimedItem,
  type WeekItem,
} from "./layout";
import { useDrawBlock } from "./use-draw-block";
import { useGridScroll } from "./use-grid-scroll";
import { useSlotInput } from "./use-slot-input";
import { GridLines, HoverTint, SlotCursor } from "./slot-cursor";
import { SidewaysScrollRemeasure, useWeekDrag } from "./use-week-drag";
import { useWeekLabels, weekAnnouncements } from "./week-labels";

/** A click that comes this soon after a drag belongs to the drag. */
const CLICK_AFTER_DRAG_MS = 400;

export interface Point {
  x: number;
  y: number;
}

export interface WeekGridProps {
  weekKey: string;
  /** Local midnight of Monday … Sunday. */
  days: readonly Date[];
  todayIndex: number | null;
  /** The day of the `date` address parameter, when it lies in the week. */
  focusIndex: number | null;
  startHour: number;
  /** The week's timed bindings, laid out here for the columns' widths. */
  timed: readonly TimedItem[];
  allDay: readonly (readonly WeekItem[])[];
  /** Per day, the date occurrences (birthdays, anniversaries, memorials) shown first in its all-day cell. */
  dateItems?: readonly ReactNode[];
  roleColors: ReadonlyMap<string, string>;
  /** Per day, the minutes its timed blocks plan (overlaps once). */
  plannedMinutes?: readonly number[];
  placing: boolean;
  now: Date;
  /** A click, tap or long touch on a half-hour slot. */
  onSlot: (day: number, slot: number, point: Point, how: "click" | "keyboard" | "long-touch") => void;
  /** A click on a day's header. */
  onDayHeader: (day: number, point: Point) => void;
  /** A click on an all-day cell (acted on in placing mode only). */
  onAllDayCell: (day: number) => void;
  onOpen: (item: WeekItem) => void;
  onDrop: (item: WeekItem, target: TargetData) => void;
  /** The check target of a block: completes (or reopens) its occurrence, or its task. */
  onComplete: (item: WeekItem) => void;
  /** A timed block's lower edge dragged, or Shift with an arrow key: the binding's new length. */
  onResize: (item: WeekItem, durationMinutes: number, by: "pointer" | "keyboard") => void;
  /** Beside the grid, inside its dragging (the backlog); given whether a click now belongs to a drag. */
  side?: (isClickOfDrag: () => boolean) => ReactNode;
  /** A task from the backlog dropped on a slot or an all-day cell. */
  onPlaceTask?: (task: Task, target: TargetData) => void;
  /** A block dropped on the backlog. */
  onUnplan?: (item: WeekItem) => void;
  /** A new block drawn from a slot: its day, its first half-hour slot and its length. */
  onDraw?: (day: number, slot: number, durationMinutes: number) => void;
}

export function WeekGrid({
  weekKey,
  days,
  todayIndex,
  focusIndex,
  startHour,
  timed,
  allDay,
  dateItems,
  roleColors,
  plannedMinutes,
  placing,
  now,
  onSlot,
  onDayHeader,
  onAllDayCell,
  onOpen,
  onDrop,
  onComplete,
  onResize,
  side,
  onPlaceTask,
  onUnplan,
  onDraw,
}: WeekGridProps) {
  const leadingDay = focusIndex ?? todayIndex;
  const { scrollerRef, scroller, setScrollerNode, columnsRef, headerViewRef, allDayViewRef, syncSideways, scrollbar, dayPx } = useGridScroll(
    weekKey,
    startHour,
    leadingDay,
    todayIndex,
  );
  const lastDragEnd = useRef(0);

  const widths = useMemo(() => columnWidths(todayIndex), [todayIndex]);
  const gridHeight = gridHeightPx(startHour);

  const { t, dayLabels, slotLabel, allDayLabels, blockLabel, placeLabel, drawingLabel } = useWeekLabels(days);

  // ---- blocks by day ----
  const { blocksByDay, overflowsByDay } = useMemo(() => {
    const { blocks, overflows } = layoutWeek(timed, startHour, roleColors, dayPx);
    const byDay: PlacedBlock[][] = [[], [], [], [], [], [], []];
    for (const block of blocks) byDay[block.item.day]?.push(block);
    const marks: OverflowMark[][] = [[], [], [], [], [], [], []];
    for (const mark of overflows) marks[mark.day]?.push(mark);
    return { blocksByDay: byDay, overflowsByDay: marks };
  }, [timed, startHour, roleColors, dayPx]);

  // ---- dragging ----
  const { dndProps, active, activeTask, over, overlay, currentTarget } = useWeekDrag({
    scrollerRef,
    columnsRef,
    startHour,
    leadingDay,
    lastDragEnd,
    onDrop,
    onPlaceTask,
    onUnplan,
  });
  const announcements = useMemo(() => weekAnnouncements(t, placeLabel, currentTarget), [placeLabel, t, currentTarget]);

  const blockActions = useMemo<BlockActions>(
    () => ({
      onComplete,
      onResize,
      completeLabel: (item) => t("week.markDone", { name: item.task.text }),
      onResizeEnd: () => {
        lastDragEnd.current = Date.now();
      },
    }),
    [onComplete, onResize, t],
  );

  const openBlock = useCallback(
    (item: WeekItem) => {
      if (Date.now() - lastDragEnd.current < CLICK_AFTER_DRAG_MS) return;
      onOpen(item);
    },
    [onOpen],
  );

  // ---- drawing a new block ----
  const { drawing, setDrawing, drawingRef, drawPress, lastDraw } = useDrawBlock(columnsRef, startHour, onDraw);

  // ---- the future extent of the dragged block ----
  const preview = useMemo(() => {
    if (drawing) return { day: drawing.day, ...drawnExtent(drawing.slot, drawing.minutes, startHour) };
    const duration = active ? active.duration : activeTask ? DEFAULT_DURATION : null;
    if (duration === null || !over || over.kind !== "slot" || over.slot === null) return null;
    return { day: over.day, ...dropExtent(over.slot, duration, startHour) };
  }, [drawing, active, activeTask, over, startHour]);

  // ---- the grid's empty space: click, long touch, drawing, the keyboard's slot cursor ----
  const slots = useSlotInput({
    columnsRef,
    startHour,
    leadingDay,
    placing,
    drawing,
    setDrawing,
    drawPress,
    lastDraw,
    clickAfterMs: CLICK_AFTER_DRAG_MS,
    onSlot,
    onDraw,
  });

  // ---- the now line ----
  const nowTop = nowTopPx(now, startHour);

  const placeAllDay = placing ? onAllDayCell : null;
  const { keyed } = slots;
  const statusText = useMemo(() => {
    if (drawing?.by === "keyboard") return drawingLabel(drawing);
    return keyed ? slotLabel(keyed.day, keyed.slot) : "";
  }, [drawing, drawingLabel, keyed, slotLabel]);
  const isClickOfDrag = useCallback(() => Date.now() - lastDragEnd.current < CLICK_AFTER_DRAG_MS, []);

  return (
    <DndContext
      {...dndProps}
      accessibility={{ announcements, screenReaderInstructions: { draggable: `${t("week.dragHelp")} ${t("week.resizeHelp")}` } }}
    >
      <SidewaysScrollRemeasure scroller={scroller} />
      <BlockActionsContext.Provider value={blockActions}>
      <div className="flex h-full min-h-0">
      <div className="group/week flex h-full min-w-0 flex-1 flex-col" data-placing={placing}>
        <div
          className="grid shrink-0 border-b border-border"
          style={{ gridTemplateColumns: `${GUTTER_PX}px minmax(0, 1fr)`, paddingRight: scrollbar }}
        >
          <div ref={headerViewRef} className="col-start-2 overflow-hidden">
            <DayHeaders days={days} widths={widths} todayIndex={todayIndex} plannedMinutes={plannedMinutes} onDay={onDayHeader} />
          </div>
          <div className="flex items-start justify-end border-t border-border px-1.5 pt-1 text-[11px] text-muted-foreground">
            {t("week.allDay")}
          </div>
          <div ref={allDayViewRef} className="overflow-hidden border-t border-border">
            <div className="flex" style={{ minWidth: MIN_COLUMNS_WIDTH_PX }}>
              {days.map((date, day) => (
                <AllDayCell
                  key={day}
                  day={day}
                  date={date}
                  items={allDay[day] ?? []}
                  dates={dateItems?.[day]}
                  roleColors={roleColors}
                  widthPercent={widths[day]}
                  isToday={day === todayIndex}
                  isWeekend={day >= 5}
                  label={allDayLabels[day]}
                  blockLabel={blockLabel}
                  onOpen={openBlock}
                  onPlace={placeAllDay}
                />
              ))}
            </div>
          </div>
        </div>
        <div ref={setScrollerNode} onScroll={syncSideways} className="relative min-h-0 flex-1 overflow-auto" data-week-grid="">
          <div className="flex" style={{ height: gridHeight }}>
            <HourLabels startHour={startHour} />
            <div
              ref={columnsRef}
              className="relative flex flex-1"
              style={{ minWidth: MIN_COLUMNS_WIDTH_PX }}
              {...slots.handlers}
              onBlur={(event) => {
                // A keyboard drawing lasts while the slot cursor has the focus.
                if (drawingRef.current?.by === "keyboard" && !event.currentTarget.contains(event.relatedTarget as Node | null)) setDrawing(null);
              }}
            >
              {days.map((date, day) => (
                <DayColumn
                  key={day}
                  day={day}
                  date={date}
                  startHour={startHour}
                  blocks={blocksByDay[day]}
                  overflows={overflowsByDay[day]}
                  widthPercent={widths[day]}
                  isToday={day === todayIndex}
                  isWeekend={day >= 5}
                  dayLabel={dayLabels[day]}
                  blockLabel={blockLabel}
                  preview={preview && preview.day === day ? preview : null}
                  nowTop={day === todayIndex ? nowTop : null}
                  onOpen={openBlock}
                />
              ))}
              <GridLines />
              {slots.hover ? <HoverTint place={slots.hover} widths={widths} startHour={startHour} /> : null}
              <SlotCursor cursorRef={slots.cursorRef} place={slots.cursor} widths={widths} startHour={startHour} label={slotLabel(slots.cursor.day, slots.cursor.slot)} />
            </div>
          </div>
        </div>
      </div>
      {side?.(isClickOfDrag)}
      <p role="status" className="sr-only" aria-live="polite">
        {statusText}
      </p>
      </div>
      </BlockActionsContext.Provider>
      <DragOverlay dropAnimation={null} zIndex={1000}>
        {overlay}
      </DragOverlay>
    </DndContext>
  );
}
