import { describe, expect, it } from "vitest";
import type { CalendarBinding } from "@/planning/tasks";
import { aTask } from "@/test/tasks";
import { MIN_GRAPHIC_CONTRAST, chartColor, contrastRatio, roleMinutes, weeksUpTo } from "./balance";

const WEEK = "2026-03-09"; // Monday 9 March 2026

let ids = 0;
function block(date: string, time: string | null, durationMinutes: number, completed = false): CalendarBinding {
  ids += 1;
  return { id: `b${ids}`, date, time, durationMinutes, reminderMinutes: null, completed, repeatId: null, isVirtual: false };
}

describe("roleMinutes", () => {
  it("counts a hand-worked week: overlaps once per role, shared tasks in each role, all-day and other weeks not at all", () => {
    const tasks = [
      // Work: Mon 09:00–11:00 done, Mon 10:00–11:00 overlapping it, Tue 14:00 with no length (half an hour).
      aTask({ id: "a", roleIds: ["work"], lifeRoleId: "work", calendarBindings: [block("2026-03-09", "09:00", 120, true), block("2026-03-09", "10:00", 60), block("2026-03-10", "14:00", 0)] }),
      // Work and Home: Wed 09:00–10:30, the task closed (its blocks count as completed).
      aTask({ id: "b", done: true, roleIds: ["work", "home"], lifeRoleId: "work", calendarBindings: [block("2026-03-11", "09:00", 90)] }),
      // Home: an all-day binding, Sun 23:30 for an hour (into the next week), a block of the week before.
      aTask({ id: "c", roleIds: ["home"], lifeRoleId: "home", calendarBindings: [block("2026-03-12", null, 0, true), block("2026-03-15", "23:30", 60), block("2026-03-08", "10:00", 60)] }),
      // No role: two blocks that overlap another task's in the same bucket.
      aTask({ id: "d", calendarBindings: [block("2026-03-13", "08:00", 60, true)] }),
      aTask({ id: "e", calendarBindings: [block("2026-03-13", "08:30", 60)] }),
    ];
    expect(roleMinutes(tasks, WEEK)).toEqual([
      { roleId: "work", planned: 120 + 30 + 90, completed: 120 + 90 },
      { roleId: "home", planned: 90 + 60, completed: 90 },
      { roleId: null, planned: 90, completed: 60 },
    ]);
  });

  it("two blocks that only touch add up; a week without timed blocks has no rows", () => {
    const touching = aTask({ roleIds: ["work"], calendarBindings: [block(WEEK, "09:00", 60), block(WEEK, "10:00", 30)] });
    expect(roleMinutes([touching], WEEK)).toEqual([{ roleId: "work", planned: 90, completed: 0 }]);
    expect(roleMinutes([aTask({ calendarBindings: [block(WEEK, null, 0)] })], WEEK)).toEqual([]);
  });
});

describe("chartColor", () => {
  it.each(["#fecaca", "#fef08a", "#bbf7d0", "#bfdbfe", "#cbd5e1", "#1e3a8a", "#ef4444", "not a colour"])(
    "%s stands out on the light and the dark page",
    (color) => {
      for (const page of ["#ffffff", "#0a0a0a"]) {
        expect(contrastRatio(chartColor(color, page), page)).toBeGreaterThanOrEqual(MIN_GRAPHIC_CONTRAST);
      }
    },
  );

  it("keeps a colour that already stands out", () => {
    expect(chartColor("#1e3a8a", "#ffffff")).toBe("#1e3a8a");
    expect(chartColor("#fecaca", "#0a0a0a")).toBe("#fecaca");
  });
});

it("weeksUpTo gives the twelve Mondays ending with the week, oldest first, across a year's end", () => {
  const weeks = weeksUpTo("2026-01-05", 12);
  expect(weeks).toHaveLength(12);
  expect([weeks[0], weeks[10], weeks[11]]).toEqual(["2025-10-20", "2025-12-29", "2026-01-05"]);
});
