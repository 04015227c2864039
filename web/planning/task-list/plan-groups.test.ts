import { describe, expect, it } from "vitest";
import { Priority, RepeatKind, TaskFlag, readTask, type BindingRepeat, type CalendarBinding, type Task } from "../tasks";
import {
  filterTasks,
  mergeDateOccurrences,
  occurrencesForList,
  pausedGroups,
  planGroups,
  planSections,
  projectSections,
  projectsInOrder,
  repeatingSections,
  type DateOccurrence,
  type GroupOrder,
  type ListFilter,
  type ListGroup,
} from "./plan-groups";

// Wednesday 11 March 2026, mid-morning.
const NOW = new Date(2026, 2, 11, 10, 30);
const TODAY = "2026-03-11";
const TOMORROW = "2026-03-12";

let bindingCounter = 0;

function b(date: string, extra: Partial<CalendarBinding> = {}): CalendarBinding {
  bindingCounter += 1;
  return {
    id: `b${bindingCounter}`,
    date,
    time: null,
    durationMinutes: 0,
    reminderMinutes: null,
    completed: false,
    repeatId: null,
    isVirtual: false,
    ...extra,
  };
}

function rule(id: string, extra: Partial<BindingRepeat> = {}): BindingRepeat {
  return {
    id,
    kind: RepeatKind.Weekly,
    days: 1,
    dayOfMonth: null,
    timeOfDay: "09:00",
    durationMinutes: 30,
    reminderMinutes: null,
    untilDate: null,
    showMissed: false,
    showInPlan: false,
    ...extra,
  };
}

function task(id: string, extra: Partial<Task> = {}): Task {
  return {
    ...readTask({ id, text: id, createdAt: "2026-01-05T08:00:00Z", startAt: "2026-01-05T08:00:00Z", roleIds: ["r1"] }),
    ...extra,
  };
}

const ORDER: GroupOrder = {
  roleOrder: ["r1", "r2"],
  projectOrder: ["p1", "p2"],
  pausedProjectIds: new Set(["p-paused"]),
};

/** Groups written compactly: key → rows as "task" or "task@date". */
function shape(groups: readonly ListGroup[]): [string, string[]][] {
  return groups.map((g) => [
    g.key,
    g.entries.map((e) => (e.binding ? `${e.task.id}@${e.binding.date}${e.binding.time ? ` ${e.binding.time}` : ""}` : e.task.id)),
  ]);
}

const WAITING = { flags: TaskFlag.Postponed, startAt: "2026-03-16" };

describe("planGroups", () => {
  const cases: {
    name: string;
    tasks: Task[];
    grouping?: "role" | "priority";
    want: [string, string[]][];
  }[] = [
    {
      name: "today and tomorrow exist even when empty",
      tasks: [],
      want: [
        [TODAY, []],
        [TOMORROW, []],
      ],
    },
    {
      name: "a plain task with past open bindings only is missed once, with the latest of them",
      tasks: [task("a", { calendarBindings: [b("2026-03-05"), b("2026-03-09"), b("2026-03-09", { time: "08:00" })] })],
      want: [
        ["missed", ["a@2026-03-09 08:00"]],
        [TODAY, []],
        [TOMORROW, []],
      ],
    },
    {
      name: "a binding tomorrow takes the missed one's place",
      tasks: [task("a", { calendarBindings: [b("2026-03-09"), b(TOMORROW)] })],
      want: [
        [TODAY, []],
        [TOMORROW, ["a@2026-03-12"]],
      ],
    },
    {
      name: "bindings from today on all completed: undated in its role group despite older open ones",
      tasks: [task("a", { calendarBindings: [b("2026-03-09"), b(TODAY, { completed: true })] })],
      want: [
        [TODAY, []],
        [TOMORROW, []],
        ["role:r1", ["a"]],
      ],
    },
    {
      name: "the same task grouped by priority stands under No date",
      grouping: "priority",
      tasks: [task("a", { calendarBindings: [b("2026-03-09"), b(TODAY, { completed: true })] })],
      want: [
        [TODAY, []],
        [TOMORROW, []],
        ["undated", ["a"]],
      ],
    },
    {
      name: "a recurring task: past occurrences only of rules that show missed, dated ones only of rules shown in the plan",
      tasks: [
        task("rep", {
          bindingRepeats: [rule("shown", { showMissed: true, showInPlan: true }), rule("quiet")],
          calendarBindings: [
            b("2026-03-09", { repeatId: "shown", isVirtual: true, time: "09:00" }),
            b("2026-03-10", { repeatId: "quiet", isVirtual: true, time: "09:00" }),
            b("2026-03-10", { repeatId: "shown", completed: true }),
            b(TODAY, { repeatId: "quiet", isVirtual: true }),
            b(TOMORROW, { repeatId: "shown", isVirtual: true, time: "09:00" }),
          ],
        }),
        task("rep-nothing", { bindingRepeats: [rule("x")], calendarBindings: [] }),
      ],
      want: [
        ["missed", ["rep@2026-03-09 09:00"]],
        [TODAY, []],
        [TOMORROW, ["rep@2026-03-12 09:00"]],
      ],
    },
    {
      name: "a tracker shows only its open bindings of today and tomorrow",
      tasks: [
        task("tr", {
          flags: TaskFlag.RegularTarget,
          targetCount: 3,
          calendarBindings: [
            b("2026-03-10"),
            b(TODAY, { completed: true }),
            b(TODAY, { time: "18:00" }),
            b(TOMORROW),
            b("2026-03-14"),
          ],
        }),
        task("tr-empty", { flags: TaskFlag.RegularTarget }),
      ],
      want: [
        [TODAY, ["tr@2026-03-11 18:00"]],
        [TOMORROW, ["tr@2026-03-12"]],
      ],
    },
    {
      name: "a task postponed to next week is left out, but its bindings from today on stay under their days",
      tasks: [
        task("wait", { ...WAITING, calendarBindings: [b("2026-03-02")] }),
        task("wait-dated", { ...WAITING, calendarBindings: [b("2026-03-13")] }),
      ],
      want: [
        [TODAY, []],
        [TOMORROW, []],
        ["2026-03-13", ["wait-dated@2026-03-13"]],
      ],
    },
    {
      name: "a postponement that has come due puts the task back in the plan without any write",
      tasks: [task("due", { flags: TaskFlag.Postponed, startAt: TODAY })],
      want: [
        [TODAY, []],
        [TOMORROW, []],
        ["role:r1", ["due"]],
      ],
    },
    {
      name: "grouping by role shows not-important tasks in their role group without dates; waiting ones not at all",
      tasks: [
        task("low", { priority: Priority.NotImportant, calendarBindings: [b(TOMORROW)] }),
        task("low-wait", { priority: Priority.NotImportant, ...WAITING }),
      ],
      want: [
        [TODAY, []],
        [TOMORROW, []],
        ["role:r1", ["low"]],
      ],
    },
    {
      name: "a task of a paused project shows only its open planned bindings from today on",
      tasks: [
        task("paused", {
          projectId: "p-paused",
          calendarBindings: [b("2026-03-09"), b(TODAY, { completed: true }), b("2026-03-20")],
        }),
        task("paused-plain", { projectId: "p-paused" }),
      ],
      want: [
        [TODAY, []],
        [TOMORROW, []],
        ["2026-03-20", ["paused@2026-03-20"]],
      ],
    },
    {
      name: "groups run missed, days, then projects and roles in their order, unknown ones after, no role last",
      tasks: [
        task("no-role", { roleIds: [] }),
        task("role-unknown", { roleIds: ["zz"] }),
        task("role-2", { roleIds: ["r2"] }),
        task("life-role-1", { roleIds: [], lifeRoleId: "r1" }),
        task("project-unknown", { projectId: "px" }),
        task("project-2", { projectId: "p2" }),
        task("project-1", { projectId: "p1" }),
        task("later", { calendarBindings: [b("2026-03-30")] }),
        task("sooner", { calendarBindings: [b("2026-03-13")] }),
        task("missed", { calendarBindings: [b("2026-03-01")] }),
      ],
      want: [
        ["missed", ["missed@2026-03-01"]],
        [TODAY, []],
        [TOMORROW, []],
        ["2026-03-13", ["sooner@2026-03-13"]],
        ["2026-03-30", ["later@2026-03-30"]],
        ["project:p1", ["project-1"]],
        ["project:p2", ["project-2"]],
        ["project:px", ["project-unknown"]],
        ["role:r1", ["life-role-1"]],
        ["role:r2", ["role-2"]],
        ["role:zz", ["role-unknown"]],
        ["role:", ["no-role"]],
      ],
    },
    {
      name: "in a group: all-day rows first by priority, then timed rows by time, then priority",
      tasks: [
        task("late", { calendarBindings: [b(TODAY, { time: "15:00" })] }),
        task("early-normal", { calendarBindings: [b(TODAY, { time: "09:00" })] }),
        task("early-important", { priority: Priority.Important, calendarBindings: [b(TODAY, { time: "09:00" })] }),
        task("allday-normal", { calendarBindings: [b(TODAY)] }),
        task("allday-important", { priority: Priority.Important, calendarBindings: [b(TODAY)] }),
      ],
      want: [
        [
          TODAY,
          [
            "allday-important@2026-03-11",
            "allday-normal@2026-03-11",
            "early-important@2026-03-11 09:00",
            "early-normal@2026-03-11 09:00",
            "late@2026-03-11 15:00",
          ],
        ],
        [TOMORROW, []],
      ],
    },
    {
      name: "missed rows are ordered by their own dates",
      tasks: [
        task("older", { calendarBindings: [b("2026-03-02")] }),
        task("newer", { calendarBindings: [b("2026-03-10")] }),
      ],
      want: [
        ["missed", ["older@2026-03-02", "newer@2026-03-10"]],
        [TODAY, []],
        [TOMORROW, []],
      ],
    },
  ];

  it.each(cases)("$name", ({ tasks, grouping = "role", want }) => {
    expect(shape(planGroups(tasks, NOW, grouping, ORDER))).toEqual(want);
  });

  it("lists a task with several open upcoming bindings once per day", () => {
    const groups = planGroups([task("a", { calendarBindings: [b(TODAY), b("2026-03-15"), b(TODAY, { time: "10:00" })] })], NOW, "role", ORDER);
    expect(shape(groups)).toEqual([
      [TODAY, ["a@2026-03-11", "a@2026-03-11 10:00"]],
      [TOMORROW, []],
      ["2026-03-15", ["a@2026-03-15"]],
    ]);
  });
});

describe("planSections", () => {
  it("grouping by priority moves not-important tasks, not waiting and not trackers, into their own section", () => {
    const tasks = [
      task("low", { priority: Priority.NotImportant, calendarBindings: [b(TOMORROW)] }),
      task("low-wait", { priority: Priority.NotImportant, ...WAITING }),
      task("low-tracker", { priority: Priority.NotImportant, flags: TaskFlag.RegularTarget, calendarBindings: [b(TODAY)] }),
      task("normal"),
    ];
    const byPriority = planSections(tasks, [], NOW, "priority", ORDER);
    expect(shape(byPriority.groups)).toEqual([
      [TODAY, ["low-tracker@2026-03-11"]],
      [TOMORROW, []],
      ["undated", ["normal"]],
    ]);
    expect(byPriority.notImportant?.map((e) => e.task.id)).toEqual(["low"]);

    const byRole = planSections(tasks, [], NOW, "role", ORDER);
    expect(byRole.notImportant).toBeNull();
    expect(shape(byRole.groups)).toEqual([
      [TODAY, ["low-tracker@2026-03-11"]],
      [TOMORROW, []],
      ["role:r1", ["normal", "low"]],
    ]);
  });
});

describe("pausedGroups", () => {
  const cases: { name: string; tasks: Task[]; want: [string, string[]][] }[] = [
    { name: "nothing paused gives no groups", tasks: [], want: [] },
    {
      name: "postponed first by start date then priority; paused projects by project order; rows by priority then text",
      tasks: [
        task("p2-b", { projectId: "p2x", text: "b" }),
        task("wait-late", { flags: TaskFlag.Postponed, startAt: "2026-04-01" }),
        task("wait-soon-normal", { flags: TaskFlag.Postponed, startAt: "2026-03-20" }),
        task("wait-soon-important", { flags: TaskFlag.Postponed, startAt: "2026-03-20", priority: Priority.Important }),
        task("p1-zeta", { projectId: "p1x", text: "Zeta" }),
        task("p1-alpha", { projectId: "p1x", text: "alpha" }),
        task("p1-important", { projectId: "p1x", text: "omega", priority: Priority.Important }),
      ],
      want: [
        ["postponed", ["wait-soon-important", "wait-soon-normal", "wait-late"]],
        ["project:p1x", ["p1-important", "p1-alpha", "p1-zeta"]],
        ["project:p2x", ["p2-b"]],
      ],
    },
    {
      name: "a waiting task of a paused project stands under its project; a task neither waiting nor paused is left out",
      tasks: [
        task("both", { projectId: "p1x", flags: TaskFlag.Postponed, startAt: "2026-03-20" }),
        task("due", { flags: TaskFlag.Postponed, startAt: TODAY }),
        task("plain"),
      ],
      want: [["project:p1x", ["both"]]],
    },
  ];
  const order: GroupOrder = { roleOrder: ["r1"], projectOrder: ["p1x", "p2x"], pausedProjectIds: new Set(["p1x", "p2x"]) };

  it.each(cases)("$name", ({ tasks, want }) => {
    expect(shape(pausedGroups(tasks, NOW, order, "en"))).toEqual(want);
  });
});

function occurrence(dateKey: string, title = `date ${dateKey}`, lifeRoleId: string | null = null): DateOccurrence {
  return { anniversary: { id: title, title, kind: 0, lifeRoleId }, dateKey, year: Number(dateKey.slice(0, 4)), age: null };
}

describe("mergeDateOccurrences", () => {
  it("puts dates on their days, gives dates without tasks days of their own, and keeps missed first", () => {
    const groups: ListGroup[] = [
      { key: "missed", entries: [] },
      { key: TODAY, entries: [] },
      { key: TOMORROW, entries: [] },
      { key: "2026-03-20", entries: [] },
      { key: "role:r1", entries: [] },
    ];
    const merged = mergeDateOccurrences(
      groups,
      [
        occurrence("2026-04-02", "after all"),
        occurrence("2026-03-15", "between"),
        occurrence(TOMORROW, "tomorrow one"),
        occurrence(TOMORROW, "tomorrow two"),
        occurrence("2026-03-01", "past"),
        occurrence("2026-03-20", "on a day"),
      ],
      TODAY,
    );
    expect(merged.map((g) => [g.key, g.occurrences.map((o) => o.anniversary.title)])).toEqual([
      ["missed", []],
      [TODAY, []],
      [TOMORROW, ["tomorrow one", "tomorrow two"]],
      ["2026-03-15", ["between"]],
      ["2026-03-20", ["on a day"]],
      ["2026-04-02", ["after all"]],
      ["role:r1", []],
    ]);
  });

  it("with no dates keeps the groups as they are", () => {
    const groups: ListGroup[] = [
      { key: TODAY, entries: [] },
      { key: TOMORROW, entries: [] },
      { key: "undated", entries: [] },
    ];
    expect(mergeDateOccurrences(groups, [], TODAY).map((g) => g.key)).toEqual([TODAY, TOMORROW, "undated"]);
  });
});

describe("narrowing", () => {
  const all: ListFilter = { scope: { type: "all" }, priority: null, tagId: null, search: "" };
  const tasks = [
    task("Call Mom", { roleIds: ["r1"], tagIds: ["t1"] }),
    task("Write REPORT", { roleIds: ["r2"], projectId: "p1", priority: Priority.Important }),
    task("Ёлка", { roleIds: ["r2"] }),
  ];
  const dates = [occurrence("2026-03-20", "Mom's birthday", "r1"), occurrence("2026-03-25", "Wedding", "r2")];

  const cases: { name: string; filter: Partial<ListFilter>; locale?: string; tasks: string[]; dates: string[] }[] = [
    { name: "no filter", filter: {}, tasks: ["Call Mom", "Write REPORT", "Ёлка"], dates: ["Mom's birthday", "Wedding"] },
    { name: "search narrows tasks and dates, ignoring case", filter: { search: "  mom " }, tasks: ["Call Mom"], dates: ["Mom's birthday"] },
    { name: "search lower-cases by the language", filter: { search: "ёл" }, locale: "ru", tasks: ["Ёлка"], dates: [] },
    { name: "a role scope keeps that role's dates", filter: { scope: { type: "role", roleId: "r2" } }, tasks: ["Call Mom", "Write REPORT", "Ёлка"], dates: ["Wedding"] },
    { name: "a project scope narrows tasks and hides dates", filter: { scope: { type: "project", projectId: "p1", roleId: "r2" } }, tasks: ["Write REPORT"], dates: [] },
    { name: "a priority hides dates", filter: { priority: Priority.Important }, tasks: ["Write REPORT"], dates: [] },
    { name: "a tag hides dates", filter: { tagId: "t1" }, tasks: ["Call Mom"], dates: [] },
  ];

  it.each(cases)("$name", ({ filter, locale = "en", tasks: wantTasks, dates: wantDates }) => {
    const full = { ...all, ...filter };
    expect(filterTasks(tasks, full, locale).map((t) => t.text)).toEqual(wantTasks);
    expect(occurrencesForList(dates, full, locale).map((o) => o.anniversary.title)).toEqual(wantDates);
  });
});

describe("repeatingSections", () => {
  it("orders trackers, weekly, monthly and leaves out paused-project and tracker plan tasks", () => {
    const sections = repeatingSections(
      [task("tracker", { flags: TaskFlag.RegularTarget })],
      [
        task("monthly", { bindingRepeats: [rule("m", { kind: RepeatKind.Monthly, dayOfMonth: 3 })] }),
        task("weekly-and-monthly", { bindingRepeats: [rule("m2", { kind: RepeatKind.Monthly }), rule("w2")] }),
        task("paused", { projectId: "p-paused", bindingRepeats: [rule("w3")] }),
        task("tracker-in-plan", { flags: TaskFlag.RegularTarget, bindingRepeats: [rule("w4")] }),
        task("plain"),
      ],
      ORDER.pausedProjectIds,
    );
    expect(sections.map((s) => [s.key, s.tasks.map((t) => t.id)])).toEqual([
      ["tracker", ["tracker"]],
      ["weekly", ["weekly-and-monthly"]],
      ["monthly", ["monthly"]],
    ]);
  });
});

describe("projectsInOrder", () => {
  it("takes each project once and orders active, paused, completed, then by order and name", () => {
    const p = (id: string, extra: Partial<{ isPaused: boolean; completedAt: string | null; sortOrder: number; name: string }> = {}) => ({
      id,
      name: id,
      roleIds: [],
      isPaused: false,
      completedAt: null,
      sortOrder: 0,
      ...extra,
    });
    const roles = [
      { projects: [p("done", { completedAt: "2026-01-01" }), p("b", { sortOrder: 1 }), p("paused", { isPaused: true })] },
      { projects: [p("b", { sortOrder: 9 }), p("a", { sortOrder: 1 }), p("first", { sortOrder: 0, name: "z" })] },
    ];
    expect(projectsInOrder(roles).map((x) => x.id)).toEqual(["first", "a", "b", "paused", "done"]);
  });
});

describe("projectSections", () => {
  it("splits a project's open tasks into trackers, days and scope groups, not important, postponed and paused", () => {
    const order: GroupOrder = { ...ORDER, pausedProjectIds: new Set(["p-paused"]) };
    const sections = projectSections(
      [
        task("tracker", { projectId: "p1", flags: TaskFlag.RegularTarget, calendarBindings: [b(TODAY)] }),
        task("dated", { projectId: "p1", calendarBindings: [b(TOMORROW)] }),
        task("plain", { projectId: "p1" }),
        task("low", { projectId: "p1", priority: Priority.NotImportant }),
        task("wait-late", { projectId: "p1", flags: TaskFlag.Postponed, startAt: "2026-04-02" }),
        task("wait-soon", { projectId: "p1", flags: TaskFlag.Postponed, startAt: "2026-03-20" }),
        task("on-hold", { projectId: "p-paused", calendarBindings: [b(TOMORROW)] }),
      ],
      NOW,
      "priority",
      order,
    );
    expect(sections.trackers.map((t) => t.id)).toEqual(["tracker"]);
    expect(shape(sections.groups)).toEqual([
      [TODAY, []],
      [TOMORROW, ["dated@2026-03-12"]],
      ["undated", ["plain"]],
    ]);
    expect(sections.notImportant?.map((e) => e.task.id)).toEqual(["low"]);
    expect(sections.postponed.map((t) => t.id)).toEqual(["wait-soon", "wait-late"]);
    expect(sections.paused.map((t) => t.id)).toEqual(["on-hold"]);
  });
});
