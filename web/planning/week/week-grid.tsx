// The calendar area of the week planner: day headers, the all-day row and the time grid, with dragging
// of blocks between slots and days (mouse, touch and keyboard).
//
// The time grid scrolls on its own, both ways; the header and all-day rows sit above it, follow its
// sideways scroll and are padded by its scroll bar's width so that the columns line up. The hour labels
// stay at the left and follow its vertical scroll.

import {
  DndContext,
  DragOverlay,
  KeyboardSensor,
  MouseSensor,
  TouchSensor,
  useDndContext,
  useSensor,
  useSensors,
  type Announcements,
  type DragEndEvent,
  type DragMoveEvent,
  type DragOverEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { useT } from "@/core/i18n";
import { clockLabel, dayHeaderDate, dayHeaderWeekday, hourLabel } from "../calendar";
import { isBindingShownDone, isVirtualBinding, type Task } from "../tasks";
import { cn } from "@/ui/cn";
import { AllDayCell } from "./all-day-row";
import {
  BLOCK_INK_CLASS,
  BlockActionsContext,
  BlockFace,
  blockColors,
  isBlockDragData,
  type BlockActions,
  type BlockDragData,
} from "./binding-block";
import { BACKLOG_TARGET_ID, isBacklogDragData, type BacklogDragData } from "./backlog-drag";
import { allDayTargetId, weekCollisionDetection, type SlotGeometry } from "./collision";
import { DayColumn } from "./day-column";
import { DayHeaders } from "./day-headers";
import { isTargetData, slotTime, type TargetData } from "./drop-targets";
import { weekKeyboardCoordinates, type KeyboardPlace } from "./keyboard-moves";
import {
  DEFAULT_DURATION,
  HOURS_IN_DAY,
  HOUR_PX,
  MIN_COLUMNS_WIDTH_PX,
  OPEN_AT_HOUR,
  SLOT_PX,
  drawnTimeText,
  layoutWeek,
  type OverflowMark,
  type PlacedBlock,
  type TimedItem,
  type WeekItem,
} from "./layout";
import { blockSelector, focusWhenDrawn } from "./focus-block";
import { useLongTouch } from "./use-long-touch";
import { drawnLength, steppedLength } from "./draw-block";

/** Width of the hour-label column. */
const GUTTER_PX = 56;
/** A click that comes this soon after a drag belongs to the drag. */
const CLICK_AFTER_DRAG_MS = 400;

/** The mouse starts a drag after moving 8 px; a finger after resting 350 ms (moving less than 8 px). */
const MOUSE_OPTIONS = { activationConstraint: { distance: 8 } };
const TOUCH_OPTIONS = { activationConstraint: { delay: 350, tolerance: 8 } };
/** Space picks a block up and drops it (Enter drops too), Escape puts it back. */
/** The grid scrolls by itself only while the pointer is close to its edges, not from a fifth of its size in. */
const AUTO_SCROLL = { threshold: { x: 0.05, y: 0.08 } };
const KEYBOARD_OPTIONS = {
  keyboardCodes: { start: ["Space"], cancel: ["Escape"], end: ["Space", "Enter"] },
  scrollBehavior: "auto" as const,
};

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

/** A block being drawn: from a slot, this long; by the pointer pulled down or by Shift and the arrows. */
interface Drawing {
  day: number;
  slot: number;
  minutes: number;
  by: "pointer" | "keyboard";
}

/** Where the pointer was when a drag began (none from the keyboard). */
function pointerXOf(event: DragStartEvent): number | null {
  const source = event.activatorEvent;
  if (typeof MouseEvent !== "undefined" && source instanceof MouseEvent) return source.clientX;
  if (typeof TouchEvent !== "undefined" && source instanceof TouchEvent) return source.touches[0]?.clientX ?? null;
  return null;
}

/** The dragged copy's width and offset when it is over a column of another width than its own. */
interface OverlayShape {
  width: number;
  left: number;
}

/** Column widths in percent: today's column counts twice. */
export function columnWidths(todayIndex: number | null): number[] {
  const factors = [0, 1, 2, 3, 4, 5, 6].map((day) => (day === todayIndex ? 2 : 1));
  const total = factors.reduce((a, b) => a + b, 0);
  return factors.map((f) => (f / total) * 100);
}

/** Re-measures the all-day cells while a drag runs and the grid scrolls sideways under them. */
function SidewaysScrollRemeasure({ scroller }: { scroller: HTMLElement | null }) {
  const { active, measureDroppableContainers } = useDndContext();
  useEffect(() => {
    if (!active || !scroller) return;
    let left = scroller.scrollLeft;
    const onScroll = () => {
      if (scroller.scrollLeft === left) return;
      left = scroller.scrollLeft;
      measureDroppableContainers([0, 1, 2, 3, 4, 5, 6].map(allDayTargetId));
    };
    scroller.addEventListener("scroll", onScroll, { passive: true });
    return () => scroller.removeEventListener("scroll", onScroll);
  }, [active, scroller, measureDroppableContainers]);
  return null;
}

const HourLabels = memo(function HourLabels({ startHour }: { startHour: number }) {
  const { locale } = useT();
  const hours: number[] = [];
  for (let h = startHour; h < HOURS_IN_DAY; h++) hours.push(h);
  return (
    <div
      aria-hidden="true"
      className="sticky left-0 z-50 shrink-0 border-r border-border bg-background"
      style={{ width: GUTTER_PX }}
    >
      {hours.map((h) => (
        <div
          key={h}
          className="absolute right-1.5 text-[11px] leading-none text-muted-foreground"
          // Just below its line, so that the hour the grid opens at is read whole under the all-day row.
          style={{ top: (h - startHour) * HOUR_PX + 2 }}
        >
          {hourLabel(h, locale)}
        </div>
      ))}
    </div>
  );
});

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
  const { t, locale } = useT();
  const scrollerRef = useRef<HTMLDivElement | null>(null);
  const [scroller, setScroller] = useState<HTMLDivElement | null>(null);
  const columnsRef = useRef<HTMLDivElement | null>(null);
  const headerViewRef = useRef<HTMLDivElement | null>(null);
  const allDayViewRef = useRef<HTMLDivElement | null>(null);
  /** The grid as it was when the drag began, with the scroll offsets of that moment. */
  const dragGrid = useRef<{ geometry: SlotGeometry; scrollTop: number; scrollLeft: number } | null>(null);
  const lastDragEnd = useRef(0);
  const [scrollbar, setScrollbar] = useState(0);
  const [active, setActive] = useState<BlockDragData | null>(null);
  const [activeTask, setActiveTask] = useState<BacklogDragData | null>(null);
  const [over, setOver] = useState<TargetData | null>(null);
  const [tabStop, setTabStop] = useState<{ day: number; slot: number } | null>(null);
  /** The day columns' widths in whole pixels, for the layout's readable widths. */
  const [dayPx, setDayPx] = useState<readonly number[] | null>(null);
  const grab = useRef<{ pointerX: number } | null>(null);
  const [overlayShape, setOverlayShape] = useState<OverlayShape | null>(null);

  const widths = useMemo(() => columnWidths(todayIndex), [todayIndex]);
  const gridHeight = (HOURS_IN_DAY - startHour) * HOUR_PX;

  const setScrollerNode = useCallback((node: HTMLDivElement | null) => {
    scrollerRef.current = node;
    setScroller(node);
  }, []);

  // ---- scrolling ----
  const syncSideways = useCallback(() => {
    const left = scrollerRef.current?.scrollLeft ?? 0;
    if (headerViewRef.current) headerViewRef.current.scrollLeft = left;
    if (allDayViewRef.current) allDayViewRef.current.scrollLeft = left;
  }, []);

  useLayoutEffect(() => {
    const node = scrollerRef.current;
    if (node) node.scrollTop = HOUR_PX * (OPEN_AT_HOUR - startHour);
  }, [weekKey, startHour]);

  const leadingDay = focusIndex ?? todayIndex;
  useLayoutEffect(() => {
    const node = scrollerRef.current;
    const columns = columnsRef.current;
    if (!node || !columns) return;
    const column = leadingDay === null ? null : (columns.children[leadingDay] as HTMLElement | undefined);
    node.scrollLeft = column ? column.getBoundingClientRect().left - columns.getBoundingClientRect().left : 0;
    syncSideways();
  }, [weekKey, leadingDay, syncSideways]);

  useEffect(() => {
    const node = scroller;
    if (!node) return;
    const measure = () => setScrollbar(Math.max(0, node.offsetWidth - node.clientWidth));
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(node);
    window.addEventListener("resize", measure);
    return () => {
      observer.disconnect();
      window.removeEventListener("resize", measure);
    };
  }, [scroller]);

  useEffect(() => {
    const columns = columnsRef.current;
    if (!columns) return;
    const measure = () => {
      const widths = [...columns.children].map((child) => Math.round(child.getBoundingClientRect().width));
      setDayPx((old) => (old && old.length === widths.length && old.every((w, i) => w === widths[i]) ? old : widths));
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(columns);
    return () => observer.disconnect();
  }, [todayIndex]);

  const measureGrid = useCallback(() => {
    const node = scrollerRef.current;
    const columns = columnsRef.current;
    if (!node || !columns) {
      dragGrid.current = null;
      return;
    }
    const rect = node.getBoundingClientRect();
    dragGrid.current = {
      scrollTop: node.scrollTop,
      scrollLeft: node.scrollLeft,
      geometry: {
        columns: [...columns.children].map((child, day) => {
          const box = child.getBoundingClientRect();
          return { day, left: box.left, right: box.right };
        }),
        top: columns.getBoundingClientRect().top,
        firstSlot: startHour * 2,
        lastSlot: HOURS_IN_DAY * 2 - 1,
        slotPx: SLOT_PX,
        view: { left: rect.left + GUTTER_PX, top: rect.top, right: rect.left + node.clientWidth, bottom: rect.top + node.clientHeight },
      },
    };
  }, [startHour]);

  /** The grid now: the geometry of the drag's start, moved by what the grid has scrolled since. */
  const currentGrid = useCallback((): SlotGeometry | null => {
    const start = dragGrid.current;
    const node = scrollerRef.current;
    if (!start || !node) return null;
    const dx = node.scrollLeft - start.scrollLeft;
    const dy = node.scrollTop - start.scrollTop;
    if (dx === 0 && dy === 0) return start.geometry;
    const { geometry } = start;
    return {
      ...geometry,
      columns: geometry.columns.map((c) => ({ day: c.day, left: c.left - dx, right: c.right - dx })),
      top: geometry.top - dy,
    };
  }, []);

  // ---- labels ----
  const dayLabels = useMemo(
    () => days.map((date) => `${dayHeaderWeekday(date, locale)} ${dayHeaderDate(date, locale)}`),
    [days, locale],
  );
  const slotLabels = useMemo(() => {
    const times: string[] = [];
    for (let slot = startHour * 2; slot < HOURS_IN_DAY * 2; slot++) {
      const [h, m] = slotTime(slot).split(":").map(Number);
      times.push(clockLabel(new Date(2000, 0, 1, h, m), locale));
    }
    return dayLabels.map((day) => times.map((time) => `${day}, ${time}`));
  }, [dayLabels, startHour, locale]);
  // What a screen reader says for a block: the text, the time, the day, then whether it is done and repeats.
  const blockLabel = useCallback(
    (item: WeekItem) => {
      const parts = [item.task.text, drawnTimeText(item.binding, locale, t), dayLabels[item.day] ?? ""];
      if (isBindingShownDone(item.binding, item.task)) parts.push(t("week.blockDone"));
      if (item.binding.repeatId || isVirtualBinding(item.binding)) parts.push(t("week.blockRepeats"));
      return parts.join(", ");
    },
    [dayLabels, locale, t],
  );
  const placeLabel = useCallback(
    (target: TargetData) => {
      const day = dayLabels[target.day] ?? "";
      if (!target.time) return `${day}, ${t("week.allDay")}`;
      const [h, m] = target.time.split(":").map(Number);
      return `${day}, ${clockLabel(new Date(2000, 0, 1, h, m), locale)}`;
    },
    [dayLabels, locale, t],
  );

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
  const latestActive = useRef<BlockDragData | null>(null);
  const latestTask = useRef<BacklogDragData | null>(null);
  const keyboardCoordinates = useMemo(
    () =>
      weekKeyboardCoordinates(
        () => currentGrid()?.view ?? null,
        (): KeyboardPlace | null => {
          const item = latestActive.current?.item;
          // A task from the backlog comes in over the all-day row of the day the grid leads with.
          if (!item) return latestTask.current ? { kind: "allday", day: leadingDay ?? 0 } : null;
          if (!item.binding.time) return { kind: "allday", day: item.day };
          const [h, m] = item.binding.time.split(":").map(Number);
          return { kind: "slot", day: item.day, slot: Math.floor((h * 60 + m) / 30) };
        },
      ),
    [currentGrid, leadingDay],
  );
  const sensors = useSensors(
    useSensor(MouseSensor, MOUSE_OPTIONS),
    useSensor(TouchSensor, TOUCH_OPTIONS),
    useSensor(KeyboardSensor, useMemo(() => ({ ...KEYBOARD_OPTIONS, coordinateGetter: keyboardCoordinates }), [keyboardCoordinates])),
  );
  const collisionDetection = useMemo(() => weekCollisionDetection(currentGrid), [currentGrid]);

  const dragStart = useCallback(
    (event: DragStartEvent) => {
      measureGrid();
      const data = event.active.data.current;
      latestActive.current = isBlockDragData(data) ? data : null;
      latestTask.current = isBacklogDragData(data) ? data : null;
      setActive(latestActive.current);
      setActiveTask(latestTask.current);
      setOver(null);
      const pointerX = pointerXOf(event);
      grab.current = pointerX === null ? null : { pointerX };
      setOverlayShape(null);
    },
    [measureGrid],
  );
  // The dragged copy takes the width of the column under the pointer, keeping the grabbed point under it.
  const dragMove = useCallback(
    (event: DragMoveEvent) => {
      const held = grab.current;
      const grid = currentGrid();
      // The block as it was picked up (measured once the drag has begun).
      const initial = event.active.rect.current.initial;
      if (!held || !grid || !initial || initial.width <= 0) return;
      const share = Math.min(1, Math.max(0, (held.pointerX - initial.left) / initial.width));
      const x = held.pointerX + event.delta.x;
      const column = grid.columns.find((c) => c.left <= x && x < c.right);
      const own = initial.width;
      // Inside a block 1 px in from the column's left and 3 px narrower.
      const width = column ? column.right - column.left - 3 : own;
      const next = Math.abs(width - own) < 1 ? null : { width, left: share * (own - width) };
      setOverlayShape((old) => {
        if (old === next) return old;
        if (old && next && Math.abs(old.width - next.width) < 1 && Math.abs(old.left - next.left) < 1) return old;
        return next;
      });
    },
    [currentGrid],
  );
  const dragOver = useCallback((event: DragOverEvent) => {
    const data = event.over?.data.current;
    setOver(isTargetData(data) ? data : null);
  }, []);
  const dragFinish = useCallback(() => {
    lastDragEnd.current = Date.now();
    latestActive.current = null;
    latestTask.current = null;
    grab.current = null;
    setActive(null);
    setActiveTask(null);
    setOver(null);
    setOverlayShape(null);
  }, []);
  const dragEnd = useCallback(
    (event: DragEndEvent) => {
      const data = event.active.data.current;
      const target = event.over?.data.current;
      dragFinish();
      if (isBacklogDragData(data)) {
        if (isTargetData(target)) onPlaceTask?.(data.task, target);
        return;
      }
      if (isBlockDragData(data) && event.over?.id === BACKLOG_TARGET_ID) {
        onUnplan?.(data.item);
        return;
      }
      if (isBlockDragData(data) && isTargetData(target)) {
        onDrop(data.item, target);
        // A block dropped from the keyboard keeps the focus where it is drawn anew.
        if (event.activatorEvent instanceof KeyboardEvent) {
          const { task, binding } = data.item;
          focusWhenDrawn(blockSelector(task.id, binding.id), blockSelector(task.id));
        }
      }
    },
    [dragFinish, onDrop, onPlaceTask, onUnplan],
  );

  const announcements = useMemo<Announcements>(() => {
    const textOf = (data: unknown) => (isBlockDragData(data) || isBacklogDragData(data) ? data.text : "");
    return {
      onDragStart: ({ active: a }) => t("week.dragPickedUp", { name: textOf(a.data.current) }),
      onDragOver: ({ active: a, over: o }) => {
        if (o?.id === BACKLOG_TARGET_ID) return isBlockDragData(a.data.current) ? t("week.backlogDrop") : undefined;
        const target = o?.data.current;
        return isTargetData(target) ? t("week.dragOver", { name: textOf(a.data.current), date: placeLabel(target) }) : undefined;
      },
      onDragEnd: ({ active: a, over: o }) => {
        if (o?.id === BACKLOG_TARGET_ID && isBlockDragData(a.data.current)) return t("week.undoUnplanned", { name: textOf(a.data.current) });
        const target = o?.data.current;
        return isTargetData(target)
          ? t("week.dragDropped", { name: textOf(a.data.current), date: placeLabel(target) })
          : t("week.dragNotMoved", { name: textOf(a.data.current) });
      },
      onDragCancel: ({ active: a }) => t("week.dragNotMoved", { name: textOf(a.data.current) }),
    };
  }, [placeLabel, t]);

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
  const [drawing, setDrawing] = useState<Drawing | null>(null);
  const drawingRef = useRef<Drawing | null>(null);
  drawingRef.current = drawing;
  /** Where the mouse was pressed on an empty slot; `pulled` once it has moved down far enough. */
  const drawPress = useRef<{ day: number; slot: number; y: number; pulled: boolean } | null>(null);
  const lastDraw = useRef(0);
  const onDrawRef = useRef(onDraw);
  onDrawRef.current = onDraw;
  const startHourRef = useRef(startHour);
  startHourRef.current = startHour;
  useEffect(() => {
    const stop = () => {
      drawPress.current = null;
      lastDraw.current = Date.now();
      setDrawing(null);
    };
    const move = (event: PointerEvent) => {
      const press = drawPress.current;
      const columns = columnsRef.current;
      if (!press || !columns) return;
      if ((event.buttons & 1) === 0) {
        drawPress.current = null;
        return;
      }
      if (!press.pulled && event.clientY - press.y < 8) return;
      press.pulled = true;
      event.preventDefault();
      const pointerMinutes = startHourRef.current * 60 + ((event.clientY - columns.getBoundingClientRect().top) / HOUR_PX) * 60;
      const minutes = drawnLength(press.slot * 30, pointerMinutes);
      setDrawing((old) =>
        old && old.day === press.day && old.slot === press.slot && old.minutes === minutes ? old : { day: press.day, slot: press.slot, minutes, by: "pointer" },
      );
    };
    const up = () => {
      const press = drawPress.current;
      if (!press) return;
      const drawn = drawingRef.current;
      const pulled = press.pulled;
      drawPress.current = null;
      if (!pulled) return;
      stop();
      if (drawn) onDrawRef.current?.(drawn.day, drawn.slot, drawn.minutes);
    };
    const key = (event: globalThis.KeyboardEvent) => {
      if (event.key !== "Escape" || !drawPress.current?.pulled) return;
      event.preventDefault();
      event.stopPropagation();
      stop();
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
    window.addEventListener("keydown", key, true);
    return () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      window.removeEventListener("keydown", key, true);
    };
  }, []);

  // ---- the future extent of the dragged block ----
  const preview = useMemo(() => {
    if (drawing) {
      const top = (drawing.slot - startHour * 2) * SLOT_PX;
      return { day: drawing.day, top, height: Math.min((drawing.minutes / 60) * HOUR_PX, gridHeight - top) };
    }
    const duration = active ? active.duration : activeTask ? DEFAULT_DURATION : null;
    if (duration === null || !over || over.kind !== "slot" || over.slot === null) return null;
    const top = (over.slot - startHour * 2) * SLOT_PX;
    const height = Math.min(Math.max(duration, SLOT_PX), gridHeight - top);
    return { day: over.day, top, height };
  }, [drawing, active, activeTask, over, startHour, gridHeight]);

  // ---- slots: click, long touch, keyboard ----
  // A slot is a button with both a day and a slot number; the interface kit marks its own parts (the
  // page's frame among them) with "data-slot" too, so a touch on a block would otherwise find one of those.
  const slotElement = useCallback((target: EventTarget | null): HTMLElement | null => {
    if (!(target instanceof Element)) return null;
    const element = target.closest<HTMLElement>("[data-day][data-slot]");
    return element && columnsRef.current?.contains(element) ? element : null;
  }, []);
  const slotOf = (element: HTMLElement) => ({ day: Number(element.dataset.day), slot: Number(element.dataset.slot) });

  const { handlers: longTouch, takeClick } = useLongTouch(slotElement, (element, point) => {
    const { day, slot } = slotOf(element);
    onSlot(day, slot, point, "long-touch");
  });

  const slotClick = (event: MouseEvent<HTMLDivElement>) => {
    const element = slotElement(event.target);
    if (!element) return;
    if (takeClick()) return;
    // The click that ends drawing a block (or cancelling it) belongs to the drawing.
    if (Date.now() - lastDraw.current < CLICK_AFTER_DRAG_MS) return;
    const { day, slot } = slotOf(element);
    setTabStop({ day, slot });
    let point: Point = { x: event.clientX, y: event.clientY };
    // A click with no pointer behind it comes from Enter or Space on the slot.
    const keyboard = event.detail === 0;
    if (keyboard) {
      const rect = element.getBoundingClientRect();
      point = { x: rect.left + rect.width / 2, y: rect.bottom };
    }
    onSlot(day, slot, point, keyboard ? "keyboard" : "click");
  };

  const slotKeys = (event: KeyboardEvent<HTMLDivElement>) => {
    const element = slotElement(event.target);
    if (!element || element !== event.target) return;
    const { day, slot } = slotOf(element);
    // Shift with the up or down arrow draws a new block from the slot, a quarter of an hour a step; Enter
    // takes it, Escape lets it go.
    if (event.key === "Shift" || event.key === "Control" || event.key === "Alt" || event.key === "Meta") return;
    const held = drawingRef.current?.by === "keyboard" && drawingRef.current.day === day && drawingRef.current.slot === slot ? drawingRef.current : null;
    if (event.shiftKey && (event.key === "ArrowDown" || event.key === "ArrowUp")) {
      event.preventDefault();
      const minutes = steppedLength(slot * 30, held?.minutes ?? 30, event.key === "ArrowDown" ? 1 : -1);
      setDrawing({ day, slot, minutes, by: "keyboard" });
      return;
    }
    if (held && (event.key === "Enter" || event.key === "Escape")) {
      event.preventDefault();
      event.stopPropagation();
      setDrawing(null);
      if (event.key === "Enter") onDraw?.(day, slot, held.minutes);
      return;
    }
    if (held) setDrawing(null);
    const first = startHour * 2;
    const last = HOURS_IN_DAY * 2 - 1;
    let next: { day: number; slot: number } | null = null;
    if (event.key === "ArrowUp") next = { day, slot: Math.max(first, slot - 1) };
    else if (event.key === "ArrowDown") next = { day, slot: Math.min(last, slot + 1) };
    else if (event.key === "ArrowLeft") next = { day: Math.max(0, day - 1), slot };
    else if (event.key === "ArrowRight") next = { day: Math.min(6, day + 1), slot };
    if (!next) return;
    event.preventDefault();
    setTabStop(next);
    const target = columnsRef.current?.querySelector<HTMLElement>(`[data-day="${next.day}"][data-slot="${next.slot}"]`);
    target?.focus();
  };

  const defaultTabDay = leadingDay ?? 0;
  const defaultTabSlot = Math.max(startHour * 2, OPEN_AT_HOUR * 2);
  const tab = tabStop && tabStop.slot >= startHour * 2 ? tabStop : { day: defaultTabDay, slot: defaultTabSlot };

  // ---- the now line ----
  const nowMinutes = now.getHours() * 60 + now.getMinutes();
  const nowTop = nowMinutes >= startHour * 60 ? ((nowMinutes - startHour * 60) / 60) * HOUR_PX : null;

  const placeAllDay = placing ? onAllDayCell : null;
  const drawingText = useMemo(() => {
    if (!drawing || drawing.by !== "keyboard") return "";
    const from = drawing.slot * 30;
    const to = from + drawing.minutes;
    const at = (minutes: number) => clockLabel(new Date(2000, 0, 1, Math.floor(minutes / 60), minutes % 60), locale);
    return t("week.drawing", { date: `${dayLabels[drawing.day] ?? ""}, ${at(from)}\u2013${at(to)}` });
  }, [drawing, dayLabels, locale, t]);
  const allDayLabels = useMemo(() => dayLabels.map((day) => `${day}, ${t("week.allDay")}`), [dayLabels, t]);

  let overlay: ReactNode = null;
  if (active) {
    overlay = (
      <div
        data-drag-copy=""
        className={cn("h-full w-full overflow-hidden rounded-md border text-foreground opacity-85 shadow-lg", BLOCK_INK_CLASS)}
        style={{
          ...blockColors(active.color, isVirtualBinding(active.item.binding)),
          ...(overlayShape ? { position: "relative", width: overlayShape.width, left: overlayShape.left } : {}),
        }}
      >
        <BlockFace item={active.item} lines={active.lines} duration={active.item.binding.time ? active.duration : null} />
      </div>
    );
  } else if (activeTask) {
    // A half-hour block's size, as it will be placed.
    overlay = (
      <div
        data-drag-copy=""
        className="w-36 overflow-hidden rounded-md border border-border bg-background px-1.5 py-0.5 text-xs text-foreground opacity-85 shadow-lg"
        style={{ height: SLOT_PX }}
      >
        <span className="line-clamp-1">{activeTask.text}</span>
      </div>
    );
  }
  const isClickOfDrag = useCallback(() => Date.now() - lastDragEnd.current < CLICK_AFTER_DRAG_MS, []);

  return (
    <DndContext
      sensors={sensors}
      collisionDetection={collisionDetection}
      autoScroll={AUTO_SCROLL}
      onDragStart={dragStart}
      onDragMove={dragMove}
      onDragOver={dragOver}
      onDragEnd={dragEnd}
      onDragCancel={dragFinish}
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
          <div />
          <div ref={headerViewRef} className="overflow-hidden">
            <div style={{ minWidth: MIN_COLUMNS_WIDTH_PX }}>
              <DayHeaders days={days} widths={widths} todayIndex={todayIndex} plannedMinutes={plannedMinutes} onDay={onDayHeader} />
            </div>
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
              className={cn("flex flex-1")}
              style={{ minWidth: MIN_COLUMNS_WIDTH_PX }}
              onClick={slotClick}
              onKeyDown={slotKeys}
              onPointerDown={(event) => {
                if (event.pointerType !== "mouse" || event.button !== 0) return;
                const element = slotElement(event.target);
                if (!element) return;
                const { day, slot } = slotOf(element);
                drawPress.current = { day, slot, y: event.clientY, pulled: false };
              }}
              onBlur={(event) => {
                // A keyboard drawing lasts while its slot has the focus.
                if (drawingRef.current?.by === "keyboard" && !event.currentTarget.contains(event.relatedTarget as Node | null)) setDrawing(null);
              }}
              {...longTouch}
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
                  tabbableSlot={tab.day === day ? tab.slot : null}
                  dayLabel={dayLabels[day]}
                  slotLabels={slotLabels[day]}
                  blockLabel={blockLabel}
                  preview={preview && preview.day === day ? preview : null}
                  nowTop={day === todayIndex ? nowTop : null}
                  onOpen={openBlock}
                />
              ))}
            </div>
          </div>
        </div>
      </div>
      {side?.(isClickOfDrag)}
      <p role="status" className="sr-only" aria-live="polite">
        {drawingText}
      </p>
      </div>
      </BlockActionsContext.Provider>
      <DragOverlay dropAnimation={null} zIndex={1000}>
        {overlay}
      </DragOverlay>
    </DndContext>
  );
}
