import { describe, expect, it } from "vitest";
import { TaskFlag, type CalendarBinding, type Task } from "./task";
import {
  EDITABLE_TASK_FIELDS,
  bindingChangeWrite,
  bindingDeleteWrite,
  createInputFromScope,
  creationDateChange,
  doneChange,
  dropBindingWrite,
  mergeTaskChange,
  metaDateBounds,
  moveEntryWrite,
  postponeChange,
  scopeLinkChange,
  taskWireBody,
  trackerChange,
  unpostponeChange,
  untrackChange,
} from "./task-changes";

const TODAY = "2026-01-07";

function task(extra: Partial<Task> = {}): Task {
  return {
    id: "t1",
    text: "Write report",
    description: "Notes",
    done: false,
    closedAt: null,
    createdAt: "2026-01-02T08:15:00Z",
    startAt: "2026-01-02T08:15:00Z",
    deadlineAt: null,
    flags: 32, // a bit this client does not name
    priority: 0,
    targetCount: 3,
    roleIds: ["r1"],
    lifeRoleId: "r1",
    projectId: null,
    tagIds: ["g1"],
    calendarBindings: [],
    bindingRepeats: [],
    ...extra,
  };
}

function binding(extra: Partial<CalendarBinding> = {}): CalendarBinding {
  return {
    id: "b1",
    date: "2026-01-08",
    time: "10:00",
    durationMinutes: 45,
    reminderMinutes: 10,
    completed: false,
    repeatId: null,
    isVirtual: false,
    ...extra,
  };
}

const virtual = (extra: Partial<CalendarBinding> = {}) =>
  binding({ id: "virtual-r1-2026-01-08", repeatId: "r1", isVirtual: true, ...extra });

describe("the update body", () => {
  it("sends exactly the editable set, never done, with an empty description as null", () => {
    const body = taskWireBody(mergeTaskChange(task({ tagIds: undefined as unknown as string[] }), { description: "  " }));
    expect(Object.keys(body).sort()).toEqual([...EDITABLE_TASK_FIELDS].sort());
    expect(body.description).toBeNull();
    expect(body.tagIds).toEqual([]);
    expect(body).not.toHaveProperty("done");
  });

  it("keeps the fields as received and applies only the change", () => {
    const received = task({ roleIds: [], lifeRoleId: "r9", startAt: "0001-01-01T00:00:00Z" });
    expect(taskWireBody(mergeTaskChange(received, { priority: 2 }))).toEqual({
      ...taskWireBody(received),
      priority: 2,
    });
  });

  it("ignores a blank title", () => {
    expect(mergeTaskChange(task(), { text: "   " }).text).toBe("Write report");
  });
});

describe("closing and reopening", () => {
  it.each([
    { name: "closing sets closedAt to today and done", before: task(), change: doneChange(true, TODAY), closedAt: TODAY, done: true },
    { name: "done: true is the same change", before: task(), change: { done: true }, closedAt: TODAY, done: true },
    {
      name: "reopening clears closedAt and done",
      before: task({ done: true, closedAt: "2026-01-05T10:00:00Z" }),
      change: { done: false },
      closedAt: null,
      done: false,
    },
    {
      name: "a closing date in the future is not done yet",
      before: task({ flags: TaskFlag.Meta }),
      change: { closedAt: "2026-01-09" },
      closedAt: "2026-01-09",
      done: false,
    },
    {
      name: "a change without closedAt keeps done",
      before: task({ done: true, closedAt: "2026-01-05" }),
      change: { text: "Renamed" },
      closedAt: "2026-01-05",
      done: true,
    },
  ])("$name", ({ before, change, closedAt, done }) => {
    const after = mergeTaskChange(before, change, TODAY);
    expect(after.closedAt).toBe(closedAt);
    expect(after.done).toBe(done);
  });
});

describe("named changes keep the flag bits they do not own", () => {
  const t = task({ flags: 32 | TaskFlag.Meta });
  it.each([
    { name: "postpone", change: postponeChange(t, "2026-02-01"), want: { flags: 32 | TaskFlag.Meta | TaskFlag.Postponed, startAt: "2026-02-01" } },
    {
      name: "take back a postponement: start = creation timestamp as received",
      change: unpostponeChange({ ...t, flags: t.flags | TaskFlag.Postponed }),
      want: { flags: 32 | TaskFlag.Meta, startAt: "2026-01-02T08:15:00Z" },
    },
    { name: "tracker", change: trackerChange(t, 5), want: { flags: 32 | TaskFlag.Meta | TaskFlag.RegularTarget, targetCount: 5 } },
    { name: "tracker at least once", change: trackerChange(t, 0), want: { flags: 32 | TaskFlag.Meta | TaskFlag.RegularTarget, targetCount: 1 } },
    { name: "untrack keeps the target", change: untrackChange({ flags: t.flags | TaskFlag.RegularTarget }), want: { flags: 32 | TaskFlag.Meta } },
  ])("$name", ({ change, want }) => {
    expect(change).toEqual(want);
  });

  it("a new creation date moves the start unless the task waits for a date of its own", () => {
    expect(creationDateChange(t, "2026-01-01")).toEqual({ createdAt: "2026-01-01", startAt: "2026-01-01" });
    const waiting = { ...t, flags: t.flags | TaskFlag.Postponed, startAt: "2026-02-01" };
    expect(creationDateChange(waiting, "2026-01-01")).toEqual({ createdAt: "2026-01-01" });
    // Postponed, but to its own creation date: no date of its own.
    const unset = { ...t, flags: t.flags | TaskFlag.Postponed, startAt: t.createdAt };
    expect(creationDateChange(unset, "2026-01-01")).toEqual({ createdAt: "2026-01-01", startAt: "2026-01-01" });
  });

  it("bounds the creation date by the closing date (today while open) and the closing date by both", () => {
    expect(metaDateBounds(t, TODAY)).toEqual({ creation: { max: TODAY }, closing: { min: "2026-01-02", max: TODAY } });
    expect(metaDateBounds({ ...t, closedAt: "2026-01-05T20:00:00Z" }, TODAY).creation.max).toBe("2026-01-05");
  });
});

describe("roles and projects from a scope", () => {
  const projects = [{ id: "p1", roleIds: ["r2", "r3"] }];
  it.each([
    { scope: { type: "all" } as const, want: { roleIds: [], lifeRoleId: null, projectId: null } },
    { scope: { type: "role", roleId: "r1" } as const, want: { roleIds: ["r1"], lifeRoleId: "r1", projectId: null } },
    {
      scope: { type: "project", projectId: "p1", roleId: "r2" } as const,
      want: { roleIds: ["r2", "r3"], lifeRoleId: "r2", projectId: "p1" },
    },
    {
      scope: { type: "project", projectId: "gone", roleId: "r2" } as const,
      want: { roleIds: [], lifeRoleId: "r2", projectId: "gone" },
    },
  ])("editor choice $scope.type $scope.projectId", ({ scope, want }) => {
    expect(scopeLinkChange(scope, projects)).toEqual(want);
  });

  it.each([
    { scope: { type: "all" } as const, want: { roleIds: [], lifeRoleId: null, projectId: null } },
    { scope: { type: "role", roleId: "r1" } as const, want: { roleIds: ["r1"], lifeRoleId: "r1", projectId: null } },
    // Created from a project scope: the scope's role alone, not all the project's roles.
    { scope: { type: "project", projectId: "p1", roleId: "r2" } as const, want: { roleIds: ["r2"], lifeRoleId: "r2", projectId: "p1" } },
    { scope: { type: "project", projectId: "p1", roleId: null } as const, want: { roleIds: [], lifeRoleId: null, projectId: "p1" } },
  ])("creation from $scope.type", ({ scope, want }) => {
    expect(createInputFromScope(scope, "  Plan trip ", { weekKey: "2026-01-05" })).toEqual({
      weekKey: "2026-01-05",
      text: "Plan trip",
      ...want,
    });
  });
});

describe("binding writes", () => {
  it("completing a generated occurrence materialises it in place", () => {
    expect(bindingChangeWrite("t1", virtual(), { completed: true })).toEqual({
      op: "addBinding",
      input: {
        taskId: "t1",
        date: "2026-01-08",
        time: "10:00",
        durationMinutes: 45,
        reminderMinutes: 10,
        repeatId: "r1",
        occurrenceDate: "2026-01-08",
        completed: true,
        replaceBindingId: "virtual-r1-2026-01-08",
      },
    });
  });

  it("moving a generated occurrence keeps its own date as the occurrence date and does not touch completion", () => {
    const write = bindingChangeWrite("t1", virtual(), { date: "2026-01-09", time: "", durationMinutes: 0 });
    expect(write.op).toBe("addBinding");
    expect(write.input).toMatchObject({ date: "2026-01-09", time: "", durationMinutes: 0, occurrenceDate: "2026-01-08" });
    expect(write.input).not.toHaveProperty("completed");
  });

  it("a stored binding (also a materialised one) is updated with the change only", () => {
    expect(bindingChangeWrite("t1", binding({ repeatId: "r1" }), { completed: true, time: undefined })).toEqual({
      op: "updateBinding",
      input: { taskId: "t1", bindingId: "b1", completed: true },
    });
  });

  it("deleting a generated occurrence hides it and never removes it through its id", () => {
    const write = bindingDeleteWrite("t1", virtual());
    expect(write).toEqual({
      op: "addBinding",
      input: {
        taskId: "t1",
        date: "2026-01-08",
        time: "10:00",
        durationMinutes: 45,
        repeatId: "r1",
        hidden: true,
        replaceBindingId: "virtual-r1-2026-01-08",
      },
    });
    expect(bindingDeleteWrite("t1", binding())).toEqual({ op: "removeBinding", input: { taskId: "t1", bindingId: "b1" } });
  });

  it.each([
    { name: "generated occurrence to the all-day row", b: virtual(), target: { date: "2026-01-10", time: null }, want: { op: "addBinding", time: null, durationMinutes: 0 } },
    { name: "generated occurrence to a slot keeps its length", b: virtual(), target: { date: "2026-01-10", time: "14:00" }, want: { op: "addBinding", time: "14:00", durationMinutes: 45 } },
    { name: "all-day binding to a slot lasts 30 minutes", b: binding({ time: null, durationMinutes: 0 }), target: { date: "2026-01-10", time: "14:00" }, want: { op: "updateBinding", time: "14:00", durationMinutes: 30 } },
    { name: "timed binding of length 0 to a slot lasts 30 minutes", b: binding({ durationMinutes: 0 }), target: { date: "2026-01-10", time: "14:00" }, want: { op: "updateBinding", time: "14:00", durationMinutes: 30 } },
    { name: "timed binding to the all-day row", b: binding(), target: { date: "2026-01-10", time: null }, want: { op: "updateBinding", time: "", durationMinutes: 0 } },
  ])("drop: $name", ({ b, target, want }) => {
    const write = dropBindingWrite("t1", b, target);
    expect({ op: write.op, time: (write.input as { time?: unknown }).time, durationMinutes: (write.input as { durationMinutes?: unknown }).durationMinutes }).toEqual(want);
    if (write.op === "addBinding") {
      expect(write.input).toMatchObject({ repeatId: "r1", occurrenceDate: "2026-01-08", reminderMinutes: 10, completed: false });
    }
  });

  it.each([
    { name: "already on that date: nothing", b: binding(), date: "2026-01-08", want: null },
    { name: "stored binding: new date", b: binding(), date: "2026-01-09", want: { op: "updateBinding", input: { taskId: "t1", bindingId: "b1", date: "2026-01-09" } } },
    { name: "no binding: an all-day binding", b: null, date: "2026-01-09", want: { op: "addBinding", input: { taskId: "t1", date: "2026-01-09", time: null, durationMinutes: 0 } } },
    {
      name: "generated occurrence: materialised there",
      b: virtual(),
      date: "2026-01-09",
      want: {
        op: "addBinding",
        input: {
          taskId: "t1",
          date: "2026-01-09",
          time: "10:00",
          durationMinutes: 45,
          repeatId: "r1",
          occurrenceDate: "2026-01-08",
          replaceBindingId: "virtual-r1-2026-01-08",
        },
      },
    },
  ])("move entry: $name", ({ b, date, want }) => {
    expect(moveEntryWrite("t1", b, date)).toEqual(want);
  });

  it("tells generated occurrences by their id even without the flag", () => {
    expect(bindingDeleteWrite("t1", binding({ id: "virtual-x", repeatId: "r1" })).op).toBe("addBinding");
  });
});
