// The week planner's layout of timed blocks for a week of 300 heavily overlapping bindings: sorting the
// week's bindings into the view, the start hour and the overlap layout, as the screen recomputes them
// when the week's tasks, the start hour or the role colours change.
import { bench, describe } from "vitest";
import { readTask, type Task } from "@/planning/tasks";
import { layoutTimedBlocks, sortWeekBindings, startHourOf } from "@/planning/week";
import { heavyWeek } from "./week-fixture.mjs";

const WEEK = "2026-01-05";
const MONDAY = new Date(2026, 0, 5);
const COLORS = new Map([
  ["r0", "#fecaca"],
  ["r1", "#bfdbfe"],
  ["r2", "#bbf7d0"],
  ["r3", "#fef08a"],
]);

function tasksOf(placements: ReturnType<typeof heavyWeek>): Task[] {
  return placements.map((p, i) => ({
    ...readTask({ id: `t${i}`, text: `Task ${i}`, roleIds: [`r${p.roleIndex}`] }),
    calendarBindings: [
      { id: `b${i}`, date: p.date, time: p.time, durationMinutes: p.durationMinutes, reminderMinutes: null, completed: false, repeatId: null, isVirtual: false },
    ],
  }));
}

const spread = tasksOf(heavyWeek(MONDAY, { count: 300, days: 7 }));
const oneDay = tasksOf(heavyWeek(MONDAY, { count: 300, days: 1 }));
const spreadTimed = sortWeekBindings(spread, WEEK).timed;
const oneDayTimed = sortWeekBindings(oneDay, WEEK).timed;

describe("week layout, 300 bindings", () => {
  bench("spread over 7 days: sort, start hour and layout", () => {
    const { timed } = sortWeekBindings(spread, WEEK);
    layoutTimedBlocks(timed, startHourOf(timed), COLORS);
  });
  bench("spread over 7 days: layout only", () => {
    layoutTimedBlocks(spreadTimed, startHourOf(spreadTimed), COLORS);
  });
  bench("all on one day: layout only", () => {
    layoutTimedBlocks(oneDayTimed, startHourOf(oneDayTimed), COLORS);
  });
});
