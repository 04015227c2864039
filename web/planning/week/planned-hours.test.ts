import { describe, expect, it } from "vitest";
import type { Task } from "@/planning/tasks";
import { sortWeekBindings } from "./layout";
import { hoursText, plannedMinutesByDay, plannedMinutesByRole } from "./planned-hours";
import { aBinding, aTask } from "./week-fixtures";

// The week of Monday 2027-01-04.
const WEEK = "2027-01-04";

function byDay(tasks: Task[]): number[] {
  return plannedMinutesByDay(sortWeekBindings(tasks, WEEK).timed);
}

describe("planned minutes of each day", () => {
  it.each<[string, Task[], number[]]>([
    ["nothing planned", [], [0, 0, 0, 0, 0, 0, 0]],
    [
      "two overlapping blocks count their union once",
      [
        aTask("a", { calendarBindings: [aBinding("2027-01-06", "09:00", 60)] }),
        aTask("b", { calendarBindings: [aBinding("2027-01-06", "09:30", 60)] }),
      ],
      [0, 0, 90, 0, 0, 0, 0],
    ],
    [
      "a block inside another adds nothing; separate blocks add up",
      [
        aTask("a", { calendarBindings: [aBinding("2027-01-04", "09:00", 120), aBinding("2027-01-04", "14:00", 45)] }),
        aTask("b", { calendarBindings: [aBinding("2027-01-04", "09:15", 30)] }),
      ],
      [165, 0, 0, 0, 0, 0, 0],
    ],
    [
      "all-day blocks count nothing; a timed block without a length counts as drawn",
      [aTask("a", { calendarBindings: [aBinding("2027-01-05", null, 0), aBinding("2027-01-05", "10:00", 0)] })],
      [0, 30, 0, 0, 0, 0, 0],
    ],
    [
      "an overnight block counts on each day for its part",
      [aTask("a", { calendarBindings: [aBinding("2027-01-07", "22:00", 180)] })],
      [0, 0, 0, 120, 60, 0, 0],
    ],
    [
      "a block begun the Sunday before counts its rest on Monday; one after the week nothing",
      [aTask("a", { calendarBindings: [aBinding("2027-01-03", "23:00", 120), aBinding("2027-01-11", "09:00", 60)] })],
      [60, 0, 0, 0, 0, 0, 0],
    ],
    [
      "generated occurrences count like stored ones",
      [
        aTask("a", {
          calendarBindings: [
            aBinding("2027-01-08", "07:00", 60, { id: "virtual-r1-2027-01-08", isVirtual: true, repeatId: "r1" }),
            aBinding("2027-01-09", "07:00", 60, { id: "virtual-r1-2027-01-09", isVirtual: true, repeatId: "r1" }),
          ],
        }),
      ],
      [0, 0, 0, 0, 60, 60, 0],
    ],
  ])("%s", (_, tasks, expected) => {
    expect(byDay(tasks)).toEqual(expected);
  });
});

describe("planned minutes of each role", () => {
  it("counts a task for its first role of the week, overlaps within a role once, in the roles' order", () => {
    const tasks = [
      aTask("a", { roleIds: ["work"], calendarBindings: [aBinding("2027-01-04", "09:00", 60)] }),
      aTask("b", { roleIds: ["work", "home"], calendarBindings: [aBinding("2027-01-04", "09:30", 60)] }),
      aTask("c", { roleIds: ["home"], calendarBindings: [aBinding("2027-01-04", "09:00", 30), aBinding("2027-01-05", null, 0)] }),
      aTask("d", { roleIds: ["gone"], calendarBindings: [aBinding("2027-01-06", "23:00", 120)] }),
      aTask("e", { lifeRoleId: "idle", calendarBindings: [aBinding("2027-01-04", null, 0)] }),
    ];
    expect(plannedMinutesByRole(sortWeekBindings(tasks, WEEK).timed, ["home", "work", "idle"])).toEqual([
      { roleId: "home", minutes: 30 },
      { roleId: "work", minutes: 90 },
      { roleId: null, minutes: 120 },
    ]);
  });
});

describe("hours as read", () => {
  it.each([
    [0, "en", "0"],
    [90, "en", "1.5"],
    [120, "en", "2"],
    [50, "ru", "0,8"],
  ])("%i minutes in %s read %s", (minutes, locale, text) => {
    expect(hoursText(minutes, locale)).toBe(text);
  });
});
