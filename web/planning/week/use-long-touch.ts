import { useCallback, useEffect, useMemo, useRef, type MouseEvent, type TouchEvent } from "react";

/** How long a finger rests on a slot before the add menu opens. */
export const LONG_TOUCH_MS = 500;
/** A finger that moves further than this is scrolling, not resting. */
const MOVE_TOLERANCE_PX = 8;

export interface LongTouchHandlers {
  onTouchStart: (event: TouchEvent<HTMLElement>) => void;
  onTouchMove: (event: TouchEvent<HTMLElement>) => void;
  onTouchEnd: () => void;
  onTouchCancel: () => void;
  onContextMenu: (event: MouseEvent<HTMLElement>) => void;
}

/**
 * A long touch on an element that `accepts`: after 500 ms of resting, `onLongTouch` is called with the
 * element and the touch point. Moving or lifting the finger earlier cancels; the click that follows a
 * long touch is to be ignored (`takeClick` answers true once for it); the context menu is suppressed.
 */
export function useLongTouch(
  accepts: (target: EventTarget | null) => HTMLElement | null,
  onLongTouch: (element: HTMLElement, point: { x: number; y: number }) => void,
): { handlers: LongTouchHandlers; takeClick: () => boolean } {
  const timer = useRef<number | null>(null);
  const start = useRef<{ x: number; y: number } | null>(null);
  const fired = useRef(false);
  const latest = useRef(onLongTouch);
  latest.current = onLongTouch;

  const cancel = useCallback(() => {
    if (timer.current !== null) window.clearTimeout(timer.current);
    timer.current = null;
    start.current = null;
  }, []);

  useEffect(() => cancel, [cancel]);

  const handlers = useMemo<LongTouchHandlers>(
    () => ({
      onTouchStart: (event) => {
        cancel();
        fired.current = false;
        const element = accepts(event.target);
        const touch = event.touches[0];
        if (!element || !touch || event.touches.length > 1) return;
        const point = { x: touch.clientX, y: touch.clientY };
        start.current = point;
        timer.current = window.setTimeout(() => {
          timer.current = null;
          fired.current = true;
          latest.current(element, point);
        }, LONG_TOUCH_MS);
      },
      onTouchMove: (event) => {
        const touch = event.touches[0];
        const from = start.current;
        if (!from || !touch) return;
        if (Math.hypot(touch.clientX - from.x, touch.clientY - from.y) > MOVE_TOLERANCE_PX) cancel();
      },
      onTouchEnd: cancel,
      onTouchCancel: cancel,
      onContextMenu: (event) => {
        if (accepts(event.target)) event.preventDefault();
      },
    }),
    [accepts, cancel],
  );

  const takeClick = useCallback(() => {
    if (!fired.current) return false;
    fired.current = false;
    return true;
  }, []);

  return { handlers, takeClick };
}
