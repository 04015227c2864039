// Drawing a new block on the time grid: pressed on an empty slot and pulled down (or grown from the
// keyboard), its length goes in quarter-hour steps, at least one step, never past midnight.

/** One step of a drawn length. */
export const DRAW_STEP_MINUTES = 15;
const MINUTES_IN_DAY = 24 * 60;

function clampLength(startMinutes: number, minutes: number): number {
  const most = Math.max(DRAW_STEP_MINUTES, MINUTES_IN_DAY - startMinutes);
  return Math.min(Math.max(DRAW_STEP_MINUTES, minutes), most);
}

/** The length drawn from `startMinutes` to the pointer, rounded to the nearest step. */
export function drawnLength(startMinutes: number, pointerMinutes: number): number {
  const steps = Math.round((pointerMinutes - startMinutes) / DRAW_STEP_MINUTES);
  return clampLength(startMinutes, steps * DRAW_STEP_MINUTES);
}

/** The length one key press makes of `minutes`: a step longer (`+1`) or shorter (`-1`). */
export function steppedLength(startMinutes: number, minutes: number, direction: 1 | -1): number {
  return clampLength(startMinutes, minutes + direction * DRAW_STEP_MINUTES);
}
