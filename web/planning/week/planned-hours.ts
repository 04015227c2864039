// The week's load: how many hours are planned on each day and for each role. Timed blocks only (an
// all-day block plans no hours); blocks that overlap are counted once; a block that runs past midnight
// counts on each day for its part of it (the pieces `sortWeekBindings` cuts it into).

import { roleIdsOf } from "../tasks";
import type { TimedItem } from "./layout";

type HoursItem = Pick<TimedItem, "day" | "startMinutes" | "duration"> & { task: Pick<TimedItem["task"], "roleIds" | "lifeRoleId"> };

/** The minutes covered by a set of intervals, each counted once however many cover it. */
function coveredMinutes(intervals: [number, number][]): number {
  const sorted = intervals.filter(([start, end]) => end > start).sort((a, b) => a[0] - b[0]);
  let total = 0;
  let from = -Infinity;
  let to = -Infinity;
  for (const [start, end] of sorted) {
    if (start > to) {
      if (to > from) total += to - from;
      from = start;
      to = end;
    } else if (end > to) {
      to = end;
    }
  }
  if (to > from) total += to - from;
  return total;
}

function intervalOf(item: HoursItem): [number, number] {
  return [item.startMinutes, item.startMinutes + item.duration];
}

/** Planned minutes of each day, Monday first. */
export function plannedMinutesByDay(timed: readonly HoursItem[]): number[] {
  const byDay: [number, number][][] = [[], [], [], [], [], [], []];
  for (const item of timed) byDay[item.day]?.push(intervalOf(item));
  return byDay.map(coveredMinutes);
}

/** A role's share of the week: `roleId` null for the tasks without a role of the week. */
export interface RoleLoad {
  roleId: string | null;
  minutes: number;
}

/**
 * Planned minutes per role over the week, in the order of `roleOrder`, then the tasks without a role of
 * the week; roles with nothing planned are left out. A task counts for its first role; its overlapping
 * blocks on one day are counted once.
 */
export function plannedMinutesByRole(timed: readonly HoursItem[], roleOrder: readonly string[]): RoleLoad[] {
  const known = new Set(roleOrder);
  const intervals = new Map<string | null, [number, number][][]>();
  for (const item of timed) {
    const first = roleIdsOf(item.task)[0];
    const roleId = first !== undefined && known.has(first) ? first : null;
    let days = intervals.get(roleId);
    if (!days) {
      days = [[], [], [], [], [], [], []];
      intervals.set(roleId, days);
    }
    days[item.day]?.push(intervalOf(item));
  }
  const loads: RoleLoad[] = [];
  for (const roleId of [...roleOrder, null]) {
    const days = intervals.get(roleId);
    if (!days) continue;
    const minutes = days.reduce((sum, day) => sum + coveredMinutes(day), 0);
    if (minutes > 0) loads.push({ roleId, minutes });
  }
  return loads;
}

/** Minutes as hours for a label: whole hours plain, else one decimal ("1.5"), in the locale's digits. */
export function hoursText(minutes: number, locale: string): string {
  const hours = Math.round((minutes / 60) * 10) / 10;
  return new Intl.NumberFormat(locale, { maximumFractionDigits: 1 }).format(hours);
}
