// Changing a timed block's length: by dragging its lower edge (the pointer's way down or up in pixels
// turns into whole quarter hours) or from the keyboard (a quarter hour per key press).
//
// A binding is never shorter than a quarter hour, and its end moves only within the day it ends on:
// a block ending at 23:00 can grow to midnight, not past it.

import { HOUR_PX } from "./layout";

/** A length changes in quarter hours. */
export const RESIZE_STEP_MINUTES = 15;
export const MIN_DURATION_MINUTES = 15;
const MINUTES_IN_DAY = 24 * 60;

export interface DurationBounds {
  min: number;
  max: number;
}

/** The shortest and longest the binding starting at `startMinutes` (after its day's midnight) may be. */
export function resizeBounds(startMinutes: number, duration: number): DurationBounds {
  const end = startMinutes + Math.max(duration, MIN_DURATION_MINUTES);
  const midnight = Math.ceil(end / MINUTES_IN_DAY) * MINUTES_IN_DAY;
  return { min: MIN_DURATION_MINUTES, max: Math.max(duration, midnight - startMinutes) };
}

function clamp(value: number, { min, max }: DurationBounds): number {
  return Math.min(max, Math.max(min, value));
}

/** The length after the lower edge has been dragged `deltaPx` down (negative: up), in whole quarter hours. */
export function resizedByDrag(duration: number, deltaPx: number, bounds: DurationBounds): number {
  const minutes = (deltaPx / HOUR_PX) * 60;
  const steps = Math.round(minutes / RESIZE_STEP_MINUTES);
  if (steps === 0) return duration;
  return clamp(duration + steps * RESIZE_STEP_MINUTES, bounds);
}

/** The length after `steps` key presses (negative: shorter). */
export function resizedBySteps(duration: number, steps: number, bounds: DurationBounds): number {
  return clamp(duration + steps * RESIZE_STEP_MINUTES, bounds);
}
