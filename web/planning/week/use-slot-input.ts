// The time grid's empty space, as the pointer, a finger and the keyboard use it. There is no element
// per half-hour slot: a click, a long touch, a press that starts drawing a block and the hover tint of
// placing mode find their slot from where they land in a day column, and the keyboard moves one slot
// cursor (the grid's single Tab stop, named after its slot) with the arrows.

import { useCallback, useLayoutEffect, useRef, useState, type KeyboardEvent, type MouseEvent, type PointerEvent, type RefObject } from "react";
import { steppedLength } from "./draw-block";
import { slotAtPx } from "./grid-geometry";
import { HOURS_IN_DAY, OPEN_AT_HOUR } from "./layout";
import type { Drawing, DrawPress } from "./use-draw-block";
import { useLongTouch } from "./use-long-touch";

export interface SlotPoint {
  x: number;
  y: number;
}

export interface SlotPlace {
  day: number;
  slot: number;
}

export interface SlotInputOptions {
  columnsRef: RefObject<HTMLDivElement | null>;
  startHour: number;
  /** The day the cursor starts on (the `date` parameter's, else today's). */
  leadingDay: number | null;
  placing: boolean;
  drawing: Drawing | null;
  setDrawing: (drawing: Drawing | null) => void;
  drawPress: RefObject<DrawPress | null>;
  /** When the last pointer drawing ended. */
  lastDraw: RefObject<number>;
  /** A click that comes this soon after drawing belongs to the drawing. */
  clickAfterMs: number;
  onSlot: (day: number, slot: number, point: SlotPoint, how: "click" | "keyboard" | "long-touch") => void;
  onDraw?: (day: number, slot: number, durationMinutes: number) => void;
}

/** The attribute the slot cursor carries, with its day and slot in `data-day` and `data-slot`. */
export const SLOT_CURSOR_ATTRIBUTE = "data-slot-cursor";

export function useSlotInput({
  columnsRef,
  startHour,
  leadingDay,
  placing,
  drawing,
  setDrawing,
  drawPress,
  lastDraw,
  clickAfterMs,
  onSlot,
  onDraw,
}: SlotInputOptions) {
  const cursorRef = useRef<HTMLButtonElement | null>(null);
  const [cursorAt, setCursorAt] = useState<SlotPlace | null>(null);
  const [hover, setHover] = useState<SlotPlace | null>(null);
  /** Where the arrows last took the cursor, to be read out: its name changes while it keeps the focus. */
  const [keyed, setKeyed] = useState<SlotPlace | null>(null);
  /** Set when the keyboard moved the cursor: it is brought into view once it is drawn there. */
  const reveal = useRef(false);
  const first = startHour * 2;
  const cursor = cursorAt && cursorAt.slot >= first ? cursorAt : { day: leadingDay ?? 0, slot: Math.max(first, OPEN_AT_HOUR * 2) };

  useLayoutEffect(() => {
    if (!reveal.current) return;
    reveal.current = false;
    cursorRef.current?.scrollIntoView?.({ block: "nearest", inline: "nearest" });
  }, [cursor.day, cursor.slot]);

  /**
   * The slot an event lands on: the cursor's own, or the one under the pointer in a day column's empty
   * space (not on a block or a mark in it). The interface kit marks its own parts with "data-slot", so
   * the cursor is told by its own attribute.
   */
  const slotAt = useCallback(
    (target: EventTarget | null, clientY: number): SlotPlace | null => {
      const columns = columnsRef.current;
      if (!(target instanceof HTMLElement) || !columns || !columns.contains(target)) return null;
      if (target.hasAttribute(SLOT_CURSOR_ATTRIBUTE)) return { day: Number(target.dataset.day), slot: Number(target.dataset.slot) };
      if (target.dataset.column === undefined) return null;
      return { day: Number(target.dataset.column), slot: slotAtPx(clientY - columns.getBoundingClientRect().top, startHour) };
    },
    [columnsRef, startHour],
  );

  // A finger resting on the grid's empty space opens the add menu for the slot under it.
  const { handlers: longTouch, takeClick } = useLongTouch(
    (target) => (target instanceof HTMLElement && slotAt(target, 0) ? target : null),
    (element, point) => {
      const place = slotAt(element, point.y);
      if (place) onSlot(place.day, place.slot, point, "long-touch");
    },
  );

  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    const place = slotAt(event.target, event.clientY);
    if (!place) return;
    if (takeClick()) return;
    // The click that ends drawing a block (or cancelling it) belongs to the drawing.
    if (Date.now() - lastDraw.current < clickAfterMs) return;
    setCursorAt(place);
    setKeyed(null);
    let point: SlotPoint = { x: event.clientX, y: event.clientY };
    // A click with no pointer behind it comes from Enter or Space on the cursor.
    const keyboard = event.detail === 0;
    if (keyboard && cursorRef.current) {
      const rect = cursorRef.current.getBoundingClientRect();
      point = { x: rect.left + rect.width / 2, y: rect.bottom };
    }
    // The cursor takes the focus, so that it gets it back when what the slot opens closes.
    if (!keyboard) cursorRef.current?.focus({ preventScroll: true });
    onSlot(place.day, place.slot, point, keyboard ? "keyboard" : "click");
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== cursorRef.current) return;
    const { day, slot } = cursor;
    // Shift with the up or down arrow draws a new block from the slot, a quarter of an hour a step; Enter
    // takes it, Escape lets it go.
    if (event.key === "Shift" || event.key === "Control" || event.key === "Alt" || event.key === "Meta") return;
    const held = drawing?.by === "keyboard" && drawing.day === day && drawing.slot === slot ? drawing : null;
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
    const last = HOURS_IN_DAY * 2 - 1;
    let next: SlotPlace | null = null;
    if (event.key === "ArrowUp") next = { day, slot: Math.max(first, slot - 1) };
    else if (event.key === "ArrowDown") next = { day, slot: Math.min(last, slot + 1) };
    else if (event.key === "ArrowLeft") next = { day: Math.max(0, day - 1), slot };
    else if (event.key === "ArrowRight") next = { day: Math.min(6, day + 1), slot };
    if (!next) return;
    event.preventDefault();
    reveal.current = true;
    setCursorAt(next);
    setKeyed(next);
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.pointerType !== "mouse" || event.button !== 0) return;
    const place = slotAt(event.target, event.clientY);
    if (place) drawPress.current = { ...place, y: event.clientY, pulled: false };
  };

  // In placing mode the slot under the mouse is tinted.
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (!placing || event.pointerType !== "mouse") return;
    const place = slotAt(event.target, event.clientY);
    setHover((old) => (old === place || (old && place && old.day === place.day && old.slot === place.slot) ? old : place));
  };
  const onPointerLeave = () => setHover(null);

  return {
    cursor,
    cursorRef,
    /** The cursor's place after a move by the arrows (null after a click). */
    keyed,
    hover: placing ? hover : null,
    handlers: { onClick, onKeyDown, onPointerDown, onPointerMove, onPointerLeave, ...longTouch },
  };
}
