// Drawing a new block on the grid: pressing the mouse on an empty slot and pulling down (Escape lets it
// go), or Shift with the arrows on a focused slot (handled with the slots' keys).

import { useEffect, useRef, useState, type RefObject } from "react";
import { drawnLength } from "./draw-block";
import { minutesAtPx } from "./grid-geometry";

/** A block being drawn: from a slot, this long; by the pointer pulled down or by Shift and the arrows. */
export interface Drawing {
  day: number;
  slot: number;
  minutes: number;
  by: "pointer" | "keyboard";
}

/** A press on a slot that may become a drawing: `pulled` once the pointer has moved down far enough. */
export interface DrawPress {
  day: number;
  slot: number;
  y: number;
  pulled: boolean;
}

export function useDrawBlock(
  columnsRef: RefObject<HTMLDivElement | null>,
  startHour: number,
  onDraw: ((day: number, slot: number, durationMinutes: number) => void) | undefined,
) {
  const [drawing, setDrawing] = useState<Drawing | null>(null);
  const drawingRef = useRef<Drawing | null>(null);
  drawingRef.current = drawing;
  const drawPress = useRef<DrawPress | null>(null);
  /** When the last pointer drawing ended: the click that follows it belongs to it. */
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
      const pointerMinutes = minutesAtPx(event.clientY - columns.getBoundingClientRect().top, startHourRef.current);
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
  }, [columnsRef]);
  return { drawing, setDrawing, drawingRef, drawPress, lastDraw };
}
