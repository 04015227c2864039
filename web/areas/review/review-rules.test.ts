import { describe, expect, it } from "vitest";
import { TaskFlag, type CalendarBinding } from "@/planning/tasks";
import { earliestReview, isAchieved, reviewWeeks, roleProgress, tasksByProject, weekOfParam, type ReviewTask } from "./review-rules";

const WEEK = "2026-03-02"; // Monday; the week runs to 2026-03-08.

let nextId = 0;
function binding(date: string, completed: boolean, isVirtual = false): CalendarBinding {
  nextId += 1;
  return {
    id: isVirtual ? `virtual-${nextId}` : `b${nextId}`,
    date,
    time: null,
    durationMinutes: 0,
    reminderMinutes: null,
    completed,
    repeatId: isVirtual ? "rule" : null,
    isVirtual,
  };
}

function task(fields: Partial<ReviewTask> = {}): ReviewTask {
  return { done: false, flags: 0, targetCount: 0, calendarBindings: [], roleIds: [], lifeRoleId: null, ...fields };
}

const tracker = (target: number, bindings: CalendarBinding[], done = false) =>
  task({ flags: TaskFlag.RegularTarget, targetCount: target, calendarBindings: bindings, done, roleIds: ["work"] });

describe("whether a task of the week is achieved", () => {
  it.each([
    ["an open task", task(), false],
    ["a done task", task({ done: true }), true],
    ["a tracker with 3 of 3 completed", tracker(3, [binding("2026-03-02", true), binding("2026-03-04", true), binding("2026-03-08", true)]), true],
    ["a closed tracker with 2 of 3", tracker(3, [binding("2026-03-02", true), binding("2026-03-04", true), binding("2026-03-05", false)], true), false],
    ["a tracker whose completions of other weeks do not count", tracker(2, [binding("2026-03-01", true), binding("2026-03-09", true), binding("2026-03-03", true)]), false],
    ["a tracker completed through generated occurrences", tracker(2, [binding("2026-03-03", true, true), binding("2026-03-05", true, true)]), true],
  ])("%s", (_name, t, expected) => {
    expect(isAchieved(t, WEEK)).toBe(expected);
  });
});

describe("progress per role", () => {
  it("counts each task once per active role, skips inactive roles, and lists every role of the week in order", () => {
    const rows = roleProgress(
      [
        task({ roleIds: ["work", "home"], done: true }),
        task({ roleIds: ["work"] }),
        task({ roleIds: [], lifeRoleId: "home" }),
        task({ roleIds: ["gone"], done: true }),
        tracker(1, [binding("2026-03-06", true, true)]),
      ],
      ["home", "work", "sport"],
      WEEK,
    );
    expect(rows).toEqual([
      { roleId: "home", planned: 2, achieved: 1 },
      { roleId: "work", planned: 3, achieved: 2 },
      { roleId: "sport", planned: 0, achieved: 0 },
    ]);
  });

  it("adds the tasks without a role last, and only when there are any", () => {
    const rows = roleProgress([task({ done: true }), task(), task({ roleIds: ["work"] })], ["work"], WEEK);
    expect(rows).toEqual([
      { roleId: "work", planned: 1, achieved: 0 },
      { roleId: null, planned: 2, achieved: 1 },
    ]);
  });

  it("shows nothing for a week without tasks", () => {
    expect(roleProgress([], ["work", "home"], WEEK)).toEqual([]);
  });
});

describe("tasks by project", () => {
  it("puts the listed projects first in list order, then unknown projects, then the tasks without project", () => {
    const tasks = [
      { id: "1", projectId: null },
      { id: "2", projectId: "ghost" },
      { id: "3", projectId: "b" },
      { id: "4", projectId: "a" },
      { id: "5", projectId: "b" },
    ];
    const groups = tasksByProject(tasks, ["a", "b", "empty"]);
    expect(groups.map((g) => [g.key.kind === "project" ? g.key.projectId : null, g.tasks.map((t) => t.id)])).toEqual([
      ["a", ["4"]],
      ["b", ["3", "5"]],
      ["ghost", ["2"]],
      [null, ["1"]],
    ]);
  });
});

describe("the weeks of the review list", () => {
  const current = "2026-06-01";
  it.each([
    ["no reviews: only the current week, cut", null, 12, false, 1, true],
    ["earliest review eight weeks ago: nine weeks, cut", "2026-04-06", 12, false, 9, true],
    ["earliest review twenty weeks ago: twelve weeks, not cut", "2026-01-12", 12, false, 12, false],
    ["grown to 24 past that review: cut at it", "2026-01-12", 24, false, 21, true],
    ["earlier weeks asked for: every candidate", "2026-04-06", 12, true, 12, false],
  ])("%s", (_name, earliest, count, earlier, length, cut) => {
    const result = reviewWeeks(current, earliest, count, earlier);
    expect(result.weeks).toHaveLength(length);
    expect(result.cut).toBe(cut);
    expect(result.weeks[0]).toBe(current);
  });

  it("lists newest first across a year boundary, Monday keys only", () => {
    expect(reviewWeeks("2026-01-05", null, 3, true).weeks).toEqual(["2026-01-05", "2025-12-29", "2025-12-22"]);
  });

  it("finds the earliest review whatever the order the service sends", () => {
    expect(earliestReview([{ weekKey: "2026-02-02" }, { weekKey: "2025-11-03" }, { weekKey: "2026-01-05" }])).toBe("2025-11-03");
    expect(earliestReview([])).toBeNull();
  });
});

describe("the week an address names", () => {
  it.each([
    ["2026-03-02", "2026-03-02"], // a Monday stays
    ["2026-03-04", "2026-03-02"], // a Wednesday gives its Monday
    ["2026-03-08", "2026-03-02"], // a Sunday belongs to the week begun six days earlier
    ["2027-01-01", "2026-12-28"], // across a year boundary
  ])("%s is the week of %s", (param, week) => {
    expect(weekOfParam(param)).toBe(week);
  });

  it.each(["not-a-week", "", "2026-3-2", "2026-02-30", "2026-13-01", "0000-01-01", "2026-03-02x"])("%j names no week", (param) => {
    expect(weekOfParam(param)).toBeNull();
  });
});
