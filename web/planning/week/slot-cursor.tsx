// What the time grid draws over its day columns instead of an element per half-hour slot: the lines of
// the hours and half-hours, the slot cursor (the grid's one Tab stop) and the tint of the slot under the
// mouse in placing mode.

import { memo, type CSSProperties, type RefObject } from "react";
import { columnSpan, slotTopPx } from "./grid-geometry";
import { HOUR_PX, SLOT_PX } from "./layout";
import { SLOT_CURSOR_ATTRIBUTE, type SlotPlace } from "./use-slot-input";

// One hour of lines, repeated down the grid: a dashed line under the first half-hour, a full one under
// the hour. Drawn in the border colour through a mask, so that it follows the theme.
const LINES_TILE =
  `url("data:image/svg+xml,${encodeURIComponent(
    `<svg xmlns='http://www.w3.org/2000/svg' width='6' height='${HOUR_PX}'><rect y='${SLOT_PX - 1}' width='3' height='1' fill-opacity='0.6'/><rect y='${HOUR_PX - 1}' width='6' height='1'/></svg>`,
  )}")`;
const LINES_STYLE: CSSProperties = {
  backgroundColor: "var(--border)",
  maskImage: LINES_TILE,
  WebkitMaskImage: LINES_TILE,
  maskSize: `6px ${HOUR_PX}px`,
  WebkitMaskSize: `6px ${HOUR_PX}px`,
};

/** The hour and half-hour lines across all the day columns. */
export const GridLines = memo(function GridLines() {
  return <div aria-hidden="true" className="pointer-events-none absolute inset-0" style={LINES_STYLE} />;
});

function placeStyle(widths: readonly number[], place: SlotPlace, startHour: number): CSSProperties {
  const { left, width } = columnSpan(widths, place.day);
  return { left: `${left}%`, width: `${width}%`, top: slotTopPx(place.slot, startHour), height: SLOT_PX };
}

export interface SlotCursorProps {
  cursorRef: RefObject<HTMLButtonElement | null>;
  place: SlotPlace;
  widths: readonly number[];
  startHour: number;
  /** The slot as it is read out ("Mon Jan 5, 9:30 AM"). */
  label: string;
}

/**
 * The grid's one Tab stop: a button over the slot the keyboard is on, named after it. The arrows move
 * it, Enter or Space opens the slot's add menu (or places the task in placing mode), Shift with the
 * arrows draws a block from it. It shows only while it has the keyboard's focus.
 */
export function SlotCursor({ cursorRef, place, widths, startHour, label }: SlotCursorProps) {
  return (
    <button
      ref={cursorRef}
      type="button"
      aria-label={label}
      {...{ [SLOT_CURSOR_ATTRIBUTE]: "" }}
      data-day={place.day}
      data-slot={place.slot}
      className="absolute z-[1] block outline-none focus-visible:bg-sky-500/15 focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-inset"
      style={placeStyle(widths, place, startHour)}
    />
  );
}

/** The tint of the slot under the mouse while a task is being placed. */
export function HoverTint({ place, widths, startHour }: { place: SlotPlace; widths: readonly number[]; startHour: number }) {
  return <div aria-hidden="true" className="pointer-events-none absolute z-[1] bg-sky-500/15" style={placeStyle(widths, place, startHour)} />;
}
