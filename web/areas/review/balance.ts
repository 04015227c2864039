// The week's time per role: the minutes of its timed blocks (overlaps within a role counted once) and of
// the blocks completed, and the colours its chart draws them in. Pure functions only.

import { minutesOfTimeKey, shiftDateKey, shiftWeek } from "@/planning/calendar";
import { isBindingShownDone, roleIdsOf, type Task } from "@/planning/tasks";

export type BalanceTask = Pick<Task, "done" | "roleIds" | "lifeRoleId" | "calendarBindings">;

export interface RoleMinutes {
  /** The role's id, or null for the tasks without a role. */
  roleId: string | null;
  planned: number;
  completed: number;
}

/** A timed block with no length is drawn, and counted, as half an hour. */
const SHORTEST_BLOCK = 30;
const DAY = 24 * 60;

type Span = [start: number, end: number];

/** The minutes the spans cover together. */
function coveredMinutes(spans: Span[]): number {
  const sorted = [...spans].sort((a, b) => a[0] - b[0]);
  let total = 0;
  let open: Span | null = null;
  for (const [start, end] of sorted) {
    if (open && start <= open[1]) {
      open[1] = Math.max(open[1], end);
      continue;
    }
    if (open) total += open[1] - open[0];
    open = [start, end];
  }
  return open ? total + open[1] - open[0] : total;
}

/**
 * Planned and completed minutes per role in the week of `weekKey`, from the timed blocks dated in that week
 * (all-day ones take no time). A task counts in each of its roles, a task without one in the null row;
 * blocks of one role that overlap count once. Rows come in the order their roles first appear.
 */
export function roleMinutes(tasks: readonly BalanceTask[], weekKey: string): RoleMinutes[] {
  const dayIndex = new Map(Array.from({ length: 7 }, (_, i) => [shiftDateKey(weekKey, i), i]));
  const spans = new Map<string | null, { planned: Span[]; completed: Span[] }>();
  for (const task of tasks) {
    const roles = roleIdsOf(task);
    for (const binding of task.calendarBindings) {
      const day = dayIndex.get(binding.date.slice(0, 10));
      const minute = binding.time ? minutesOfTimeKey(binding.time) : null;
      if (day === undefined || minute === null) continue;
      const start = day * DAY + minute;
      const span: Span = [start, start + (binding.durationMinutes > 0 ? binding.durationMinutes : SHORTEST_BLOCK)];
      for (const role of roles.length > 0 ? roles : [null]) {
        let entry = spans.get(role);
        if (!entry) spans.set(role, (entry = { planned: [], completed: [] }));
        entry.planned.push(span);
        if (isBindingShownDone(binding, task)) entry.completed.push(span);
      }
    }
  }
  return [...spans].map(([roleId, { planned, completed }]) => ({
    roleId,
    planned: coveredMinutes(planned),
    completed: coveredMinutes(completed),
  }));
}

/** The minutes of one role (or of the tasks without one) in a week's rows; 0 when it has none. */
export function minutesOf(rows: readonly RoleMinutes[], roleId: string | null, field: "planned" | "completed"): number {
  return rows.find((row) => row.roleId === roleId)?.[field] ?? 0;
}

// ---------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------

type Rgb = [number, number, number];

function parseHex(color: string): Rgb | null {
  const m = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(color.trim());
  if (!m) return null;
  const hex = m[1].length === 3 ? [...m[1]].map((c) => c + c).join("") : m[1];
  return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16)) as Rgb;
}

function toHex(rgb: Rgb): string {
  return `#${rgb.map((v) => Math.round(v).toString(16).padStart(2, "0")).join("")}`;
}

/** The relative luminance of an sRGB colour. */
export function luminance(rgb: Rgb): number {
  const [r, g, b] = rgb.map((v) => {
    const c = v / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

export function contrastRatio(a: string, b: string): number {
  const la = luminance(parseHex(a) ?? [0, 0, 0]);
  const lb = luminance(parseHex(b) ?? [0, 0, 0]);
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

/** Bars and marks stand out from the page at least this much. */
export const MIN_GRAPHIC_CONTRAST = 3;

type Hsl = [hue: number, saturation: number, lightness: number];

function toHsl([r, g, b]: Rgb): Hsl {
  const [rr, gg, bb] = [r / 255, g / 255, b / 255];
  const max = Math.max(rr, gg, bb);
  const min = Math.min(rr, gg, bb);
  const l = (max + min) / 2;
  if (max === min) return [0, 0, l];
  const d = max - min;
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
  const h = max === rr ? (gg - bb) / d + (gg < bb ? 6 : 0) : max === gg ? (bb - rr) / d + 2 : (rr - gg) / d + 4;
  return [h * 60, s, l];
}

function fromHsl([h, s, l]: Hsl): Rgb {
  const c = (1 - Math.abs(2 * l - 1)) * s;
  const x = c * (1 - Math.abs(((h / 60) % 2) - 1));
  const m = l - c / 2;
  const [r, g, b] = h < 60 ? [c, x, 0] : h < 120 ? [x, c, 0] : h < 180 ? [0, c, x] : h < 240 ? [0, x, c] : h < 300 ? [x, 0, c] : [c, 0, x];
  return [(r + m) * 255, (g + m) * 255, (b + m) * 255];
}

/**
 * The role's colour as the chart draws it on `background`: kept when it stands out enough, else made darker
 * (on a light page) or lighter (on a dark one), hue and saturation kept, until it does. Unreadable colours
 * count as grey.
 */
export function chartColor(color: string, background: string): string {
  const [h, s, l] = toHsl(parseHex(color) ?? [148, 163, 184]);
  const darker = luminance(parseHex(background) ?? [255, 255, 255]) > 0.5;
  for (let step = 0; step <= 50; step++) {
    const lightness = darker ? l * (1 - step / 50) : l + (1 - l) * (step / 50);
    const hex = toHex(fromHsl([h, s, lightness]));
    if (contrastRatio(hex, background) >= MIN_GRAPHIC_CONTRAST) return hex;
  }
  return darker ? "#000000" : "#ffffff";
}

/** The Monday keys of the `count` weeks up to and including `weekKey`, oldest first. */
export function weeksUpTo(weekKey: string, count: number): string[] {
  return Array.from({ length: count }, (_, i) => shiftWeek(weekKey, i - (count - 1)));
}
