// Dragging on the week: the sensors (mouse, touch, keyboard), where a dragged block is over, the copy
// that follows the pointer, and what a drop does. The place under the block (a slot of a day column, or
// an all-day cell) comes with the collisions on every move, so that moving within one column is
// followed as well as moving between targets.

import {
  KeyboardSensor,
  MouseSensor,
  TouchSensor,
  useDndContext,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragMoveEvent,
  type DragOverEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from "react";
import type { Collision } from "@dnd-kit/core";
import { isVirtualBinding, type Task } from "../tasks";
import { cn } from "@/ui/cn";
import { BLOCK_INK_CLASS, BlockFace, blockColors, isBlockDragData, type BlockDragData } from "./binding-block";
import { BACKLOG_TARGET_ID, isBacklogDragData, type BacklogDragData } from "./backlog-drag";
import { allDayTargetId, targetOfCollisions, weekCollisionDetection, type SlotGeometry } from "./collision";
import type { TargetData } from "./drop-targets";
import { blockSelector, focusWhenDrawn } from "./focus-block";
import { GUTTER_PX, scrolledGeometry } from "./grid-geometry";
import { weekKeyboardCoordinates, type KeyboardPlace } from "./keyboard-moves";
import { HOURS_IN_DAY, SLOT_PX, type WeekItem } from "./layout";

/** The mouse starts a drag after moving 8 px; a finger after resting 350 ms (moving less than 8 px). */
const MOUSE_OPTIONS = { activationConstraint: { distance: 8 } };
const TOUCH_OPTIONS = { activationConstraint: { delay: 350, tolerance: 8 } };
/** Space picks a block up and drops it (Enter drops too), Escape puts it back. */
const KEYBOARD_OPTIONS = {
  keyboardCodes: { start: ["Space"], cancel: ["Escape"], end: ["Space", "Enter"] },
  scrollBehavior: "auto" as const,
};
/** The grid scrolls by itself only while the pointer is close to its edges, not from a fifth of its size in. */
export const AUTO_SCROLL = { threshold: { x: 0.05, y: 0.08 } };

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

/** Re-measures the all-day cells while a drag runs and the grid scrolls sideways under them. */
export function SidewaysScrollRemeasure({ scroller }: { scroller: HTMLElement | null }) {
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

export interface WeekDragOptions {
  scrollerRef: RefObject<HTMLDivElement | null>;
  columnsRef: RefObject<HTMLDivElement | null>;
  startHour: number;
  /** The day a task from the backlog comes in over, from the keyboard. */
  leadingDay: number | null;
  /** When the last drag (or resize) ended, for telling its click from a click of its own. */
  lastDragEnd: RefObject<number>;
  onDrop: (item: WeekItem, target: TargetData) => void;
  onPlaceTask?: (task: Task, target: TargetData) => void;
  onUnplan?: (item: WeekItem) => void;
}

export function useWeekDrag({ scrollerRef, columnsRef, startHour, leadingDay, lastDragEnd, onDrop, onPlaceTask, onUnplan }: WeekDragOptions) {
  /** The grid as it was when the drag began, with the scroll offsets of that moment. */
  const dragGrid = useRef<{ geometry: SlotGeometry; scrollTop: number; scrollLeft: number } | null>(null);
  const [active, setActive] = useState<BlockDragData | null>(null);
  const [activeTask, setActiveTask] = useState<BacklogDragData | null>(null);
  const [over, setOver] = useState<TargetData | null>(null);
  const grab = useRef<{ pointerX: number } | null>(null);
  const [overlayShape, setOverlayShape] = useState<OverlayShape | null>(null);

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
  }, [scrollerRef, columnsRef, startHour]);

  /** The grid now: the geometry of the drag's start, moved by what the grid has scrolled since. */
  const currentGrid = useCallback((): SlotGeometry | null => {
    const start = dragGrid.current;
    const node = scrollerRef.current;
    if (!start || !node) return null;
    return scrolledGeometry(start.geometry, node.scrollLeft - start.scrollLeft, node.scrollTop - start.scrollTop);
  }, [scrollerRef]);

  const latestActive = useRef<BlockDragData | null>(null);
  const latestTask = useRef<BacklogDragData | null>(null);
  /** The place under the dragged block now; kept after the drop for what is announced of it. */
  const target = useRef<TargetData | null>(null);
  const startHourRef = useRef(startHour);
  startHourRef.current = startHour;
  const keyboardCoordinates = useMemo(
    () =>
      weekKeyboardCoordinates(
        () => currentGrid()?.view ?? null,
        () => ({ first: startHourRef.current * 2, last: HOURS_IN_DAY * 2 - 1 }),
        (): KeyboardPlace | null => {
          const place = target.current;
          if (!place) return null;
          return place.kind === "slot" && place.slot !== null ? { kind: "slot", day: place.day, slot: place.slot } : { kind: "allday", day: place.day };
        },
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

  const onDragStart = useCallback(
    (event: DragStartEvent) => {
      measureGrid();
      const data = event.active.data.current;
      latestActive.current = isBlockDragData(data) ? data : null;
      latestTask.current = isBacklogDragData(data) ? data : null;
      setActive(latestActive.current);
      setActiveTask(latestTask.current);
      target.current = null;
      setOver(null);
      const pointerX = pointerXOf(event);
      grab.current = pointerX === null ? null : { pointerX };
      setOverlayShape(null);
    },
    [measureGrid],
  );
  const follow = useCallback((collisions: Collision[] | null) => {
    const next = targetOfCollisions(collisions);
    const old = target.current;
    if (old === next || (old && next && old.day === next.day && old.kind === next.kind && old.slot === next.slot)) return;
    target.current = next;
    setOver(next);
  }, []);
  // The dragged copy takes the width of the column under the pointer, keeping the grabbed point under it.
  const onDragMove = useCallback(
    (event: DragMoveEvent) => {
      follow(event.collisions);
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
    [currentGrid, follow],
  );
  const onDragOver = useCallback((event: DragOverEvent) => follow(event.collisions), [follow]);
  const onDragCancel = useCallback(() => {
    lastDragEnd.current = Date.now();
    latestActive.current = null;
    latestTask.current = null;
    grab.current = null;
    setActive(null);
    setActiveTask(null);
    setOver(null);
    setOverlayShape(null);
  }, [lastDragEnd]);
  const onDragEnd = useCallback(
    (event: DragEndEvent) => {
      const data = event.active.data.current;
      const place = event.over ? targetOfCollisions(event.collisions) : null;
      target.current = place;
      onDragCancel();
      if (isBacklogDragData(data)) {
        if (place) onPlaceTask?.(data.task, place);
        return;
      }
      if (isBlockDragData(data) && event.over?.id === BACKLOG_TARGET_ID) {
        onUnplan?.(data.item);
        return;
      }
      if (isBlockDragData(data) && place) {
        onDrop(data.item, place);
        // A block dropped from the keyboard keeps the focus where it is drawn anew.
        if (event.activatorEvent instanceof KeyboardEvent) {
          const { task, binding } = data.item;
          focusWhenDrawn(blockSelector(task.id, binding.id), blockSelector(task.id));
        }
      }
    },
    [onDragCancel, onDrop, onPlaceTask, onUnplan],
  );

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

  return {
    dndProps: { sensors, collisionDetection, autoScroll: AUTO_SCROLL, onDragStart, onDragMove, onDragOver, onDragEnd, onDragCancel },
    /** The block, or the backlog task, being dragged. */
    active,
    activeTask,
    /** The target the dragged block is over. */
    over,
    /** The same, read at once (for what is announced); after a drop, where it was dropped. */
    currentTarget: useCallback(() => target.current, []),
    overlay,
  };
}
