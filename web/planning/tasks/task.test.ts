import { describe, expect, it } from "vitest";
import {
  Priority,
  RepeatKind,
  TaskFlag,
  isClosedByToday,
  isPerOccurrence,
  isPostponedAhead,
  normalizeTask,
  postponedUntil,
  priorityRank,
  readTask,
  repeatGroupOf,
  roleIdsOf,
  scopeOfTask,
  trackerDone,
  trackerPlanned,
  withFlag,
  type BindingRepeat,
  type CalendarBinding,
} from "./task";

function binding(date: string, completed: boolean, extra: Partial<CalendarBinding> = {}): CalendarBinding {
  return {
    id: `b-${date}-${completed}`,
    date,
    time: null,
    durationMinutes: 0,
    reminderMinutes: null,
    completed,
    repeatId: null,
    isVirtual: false,
    ...extra,
  };
}

function rule(kind: RepeatKind): BindingRepeat {
  return {
    id: `r${kind}`,
    kind,
    days: kind === RepeatKind.Weekly ? 1 : 0,
    dayOfMonth: kind === RepeatKind.Monthly ? 1 : null,
    timeOfDay: null,
    durationMinutes: 30,
    reminderMinutes: null,
    untilDate: null,
    showMissed: false,
    showInPlan: false,
  };
}

describe("reading tasks", () => {
  it.each([
    { name: "roles kept", roleIds: ["a", "b"], lifeRoleId: "b", want: { roleIds: ["a", "b"], lifeRoleId: "b" } },
    { name: "empty roles read as the primary role", roleIds: [], lifeRoleId: "p", want: { roleIds: ["p"], lifeRoleId: "p" } },
    { name: "absent roles read as the primary role", roleIds: undefined, lifeRoleId: "p", want: { roleIds: ["p"], lifeRoleId: "p" } },
    { name: "no primary role takes the first role", roleIds: ["a", "b"], lifeRoleId: null, want: { roleIds: ["a", "b"], lifeRoleId: "a" } },
    { name: "no roles at all", roleIds: [], lifeRoleId: null, want: { roleIds: [], lifeRoleId: null } },
  ])("normalizeTask: $name", ({ roleIds, lifeRoleId, want }) => {
    const task = normalizeTask({ id: "t", text: "x", roleIds, lifeRoleId });
    expect({ roleIds: task.roleIds, lifeRoleId: task.lifeRoleId }).toEqual(want);
  });

  it("reads absent lists as empty and an empty binding time as all day", () => {
    const task = readTask({
      id: "t",
      text: "Call",
      roleIds: [],
      lifeRoleId: "p",
      calendarBindings: [{ id: "b", date: "2026-01-05", time: "", durationMinutes: 0, completed: false }],
    });
    expect(task.tagIds).toEqual([]);
    expect(task.bindingRepeats).toEqual([]);
    expect(task.calendarBindings[0]).toMatchObject({ time: null, repeatId: null, isVirtual: false, reminderMinutes: null });
    // The role lists are read without normalising: the roles go through roleIdsOf.
    expect(task.roleIds).toEqual([]);
    expect(roleIdsOf(task)).toEqual(["p"]);
  });
});

describe("postponedUntil", () => {
  const created = "2026-01-05T09:30:00Z";
  it.each([
    { flags: TaskFlag.Postponed, startAt: "2026-01-20", want: "2026-01-20" },
    { flags: TaskFlag.Postponed, startAt: "2026-01-20T00:00:00Z", want: "2026-01-20" },
    { flags: 0, startAt: "2026-01-20", want: null },
    { flags: TaskFlag.Postponed, startAt: "0001-01-01T00:00:00Z", want: null },
    { flags: TaskFlag.Postponed, startAt: "", want: null },
    { flags: TaskFlag.Postponed, startAt: "2026-01-05T12:00:00Z", want: null },
  ])("flags $flags, startAt '$startAt' → $want", ({ flags, startAt, want }) => {
    expect(postponedUntil({ flags, startAt, createdAt: created })).toBe(want);
  });

  it("a postponed task waits only while its start is after today", () => {
    const task = { flags: TaskFlag.Postponed | TaskFlag.Meta, startAt: "2026-01-10" };
    expect(isPostponedAhead(task, "2026-01-09")).toBe(true);
    expect(isPostponedAhead(task, "2026-01-10")).toBe(false);
    expect(isPostponedAhead({ ...task, flags: TaskFlag.Meta }, "2026-01-09")).toBe(false);
  });
});

describe("isClosedByToday", () => {
  it.each([
    { closedAt: null, want: false },
    { closedAt: "", want: false },
    { closedAt: "2026-01-05", want: true },
    { closedAt: "2026-01-04", want: true },
    { closedAt: "2026-01-06", want: false },
    // A closing timestamp of today counts: the date part is compared, not the whole text.
    { closedAt: "2026-01-05T18:00:00Z", want: true },
  ])("$closedAt on 2026-01-05 → $want", ({ closedAt, want }) => {
    expect(isClosedByToday(closedAt, "2026-01-05")).toBe(want);
  });
});

describe("flags and ranks", () => {
  it("changes one bit and keeps bits it does not know", () => {
    const flags = 2 | 16 | TaskFlag.Postponed;
    expect(withFlag(flags, TaskFlag.Postponed, false)).toBe(2 | 16);
    expect(withFlag(flags, TaskFlag.RegularTarget, true)).toBe(2 | 16 | TaskFlag.Postponed | TaskFlag.RegularTarget);
    expect(withFlag(flags, TaskFlag.Postponed, true)).toBe(flags);
  });

  it.each([
    [Priority.Important, 0],
    [Priority.Normal, 1],
    [Priority.NotImportant, 2],
    [7, 1],
  ])("priorityRank(%i) = %i", (priority, rank) => {
    expect(priorityRank(priority)).toBe(rank);
  });

  it.each([
    { flags: TaskFlag.RegularTarget, rules: [rule(RepeatKind.Monthly)], group: "tracker", perOccurrence: true },
    { flags: 0, rules: [rule(RepeatKind.Monthly), rule(RepeatKind.Weekly)], group: "weekly", perOccurrence: true },
    { flags: 0, rules: [rule(RepeatKind.Monthly)], group: "monthly", perOccurrence: true },
    { flags: TaskFlag.Meta, rules: [], group: null, perOccurrence: false },
  ])("repeat group $group", ({ flags, rules, group, perOccurrence }) => {
    const task = { flags, bindingRepeats: rules };
    expect(repeatGroupOf(task)).toBe(group);
    expect(isPerOccurrence(task)).toBe(perOccurrence);
  });
});

describe("tracker progress", () => {
  // Wednesday 7 January 2026; its week runs 5–11 January.
  const today = new Date(2026, 0, 7, 15, 0);

  it("counts the completed and the planned bindings of the current week only", () => {
    const task = {
      calendarBindings: [
        binding("2026-01-05", true),
        binding("2026-01-11", true),
        binding("2026-01-04", true), // last week's Sunday
        binding("2026-01-08", false),
        binding("2026-01-12", false), // next week's Monday
      ],
    };
    expect(trackerDone(task, today)).toBe(2);
    expect(trackerPlanned(task, today)).toBe(1);
  });
});

describe("scopeOfTask", () => {
  it.each([
    { task: { roleIds: ["a"], lifeRoleId: "a", projectId: "p" }, want: { type: "project", projectId: "p", roleId: "a" } },
    { task: { roleIds: [], lifeRoleId: null, projectId: "p" }, want: { type: "project", projectId: "p", roleId: null } },
    { task: { roleIds: [], lifeRoleId: "r", projectId: null }, want: { type: "role", roleId: "r" } },
    { task: { roleIds: [], lifeRoleId: null, projectId: null }, want: { type: "all" } },
  ])("$want.type", ({ task, want }) => {
    expect(scopeOfTask(task)).toEqual(want);
  });
});
