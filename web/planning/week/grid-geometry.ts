// The time grid's arithmetic: column widths, where a slot or a time stands in pixels, and the grid's
// slot geometry as it moves while the grid scrolls. Pure, so that it can be checked without a browser.

import type { SlotGeometry } from "./collision";
import { HOURS_IN_DAY, HOUR_PX, SLOT_PX } from "./layout";

/** Width of the hour-label column. */
export const GUTTER_PX = 56;

/** Column widths in percent: today's column counts twice. */
export function columnWidths(todayIndex: number | null): number[] {
  const factors = [0, 1, 2, 3, 4, 5, 6].map((day) => (day === todayIndex ? 2 : 1));
  const total = factors.reduce((a, b) => a + b, 0);
  return factors.map((f) => (f / total) * 100);
}

/** The grid's height: from the start hour to midnight. */
export function gridHeightPx(startHour: number): number {
  return (HOURS_IN_DAY - startHour) * HOUR_PX;
}

/** Top of a half-hour slot, in pixels from the grid's top. */
export function slotTopPx(slot: number, startHour: number): number {
  return (slot - startHour * 2) * SLOT_PX;
}

/** Where a time of day (minutes from midnight) stands, in pixels from the grid's top. */
export function minutesTopPx(minutes: number, startHour: number): number {
  return ((minutes - startHour * 60) / 60) * HOUR_PX;
}

/** The time of day (minutes from midnight, fractional) at `y` pixels below the grid's top. */
export function minutesAtPx(y: number, startHour: number): number {
  return startHour * 60 + (y / HOUR_PX) * 60;
}

/** The now line's offset from the grid's top; null when the time lies before the grid's start. */
export function nowTopPx(now: Date, startHour: number): number | null {
  const minutes = now.getHours() * 60 + now.getMinutes();
  return minutes >= startHour * 60 ? minutesTopPx(minutes, startHour) : null;
}

/**
 * What a block `durationMinutes` long would cover from a slot: its length in pixels, at least one
 * slot, at most to the end of the day.
 */
export function dropExtent(slot: number, durationMinutes: number, startHour: number): { top: number; height: number } {
  const top = slotTopPx(slot, startHour);
  return { top, height: Math.min(Math.max(durationMinutes, SLOT_PX), gridHeightPx(startHour) - top) };
}

/** What a block being drawn covers: from its slot, its length, at most to the end of the day. */
export function drawnExtent(slot: number, minutes: number, startHour: number): { top: number; height: number } {
  const top = slotTopPx(slot, startHour);
  return { top, height: Math.min((minutes / 60) * HOUR_PX, gridHeightPx(startHour) - top) };
}

/** The geometry measured at a drag's start, moved by what the grid has scrolled since. */
export function scrolledGeometry(geometry: SlotGeometry, dx: number, dy: number): SlotGeometry {
  if (dx === 0 && dy === 0) return geometry;
  return {
    ...geometry,
    columns: geometry.columns.map((c) => ({ day: c.day, left: c.left - dx, right: c.right - dx })),
    top: geometry.top - dy,
  };
}

/** The half-hour slot at `y` pixels below the grid's top, within the grid's slots. */
export function slotAtPx(y: number, startHour: number): number {
  const first = startHour * 2;
  return Math.min(HOURS_IN_DAY * 2 - 1, Math.max(first, first + Math.floor(y / SLOT_PX)));
}

/** Where a day's column starts and how wide it is, in percent of the grid's width. */
export function columnSpan(widths: readonly number[], day: number): { left: number; width: number } {
  let left = 0;
  for (let i = 0; i < day; i++) left += widths[i] ?? 0;
  return { left, width: widths[day] ?? 0 };
}
