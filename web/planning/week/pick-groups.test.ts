import { describe, expect, it } from "vitest";
import { RepeatKind, TaskFlag, readTask, type BindingRepeat, type Task } from "../tasks";
import { pickGroups, type PickTab } from "./pick-groups";

function rule(kind: RepeatKind): BindingRepeat {
  return { id: `rule-${kind}`, kind, days: kind === RepeatKind.Weekly ? 1 : 0, dayOfMonth: kind === RepeatKind.Monthly ? 1 : null, timeOfDay: null, durationMinutes: 30, reminderMinutes: null, untilDate: null, showMissed: false, showInPlan: false };
}

function task(id: string, extra: Partial<Task> = {}): Task {
  return { ...readTask({ id, text: id }), ...extra };
}

const TASKS = [
  task("Run", { flags: TaskFlag.RegularTarget, targetCount: 3, bindingRepeats: [rule(RepeatKind.Weekly)] }),
  task("Water plants", { bindingRepeats: [rule(RepeatKind.Weekly)] }),
  task("Pay rent", { bindingRepeats: [rule(RepeatKind.Monthly)], roleIds: ["home"] }),
  task("Write draft", { projectId: "book", roleIds: ["work"] }),
  task("Plan chapter", { projectId: "book" }),
  task("Old project task", { projectId: "gone", roleIds: ["work"] }),
  task("Call mom", { roleIds: ["unknown", "home"] }),
  task("Done already", { done: true, roleIds: ["home"] }),
  task("Loose end"),
  task("Slides", { projectId: "talk" }),
];

const options = {
  search: "",
  locale: "en" as const,
  roles: [{ id: "work" }, { id: "home" }],
  projects: [
    { id: "talk", name: "Talk", sortOrder: 2 },
    { id: "book", name: "Book", sortOrder: 1 },
  ],
};

function arranged(tab: PickTab, search = "") {
  return pickGroups(TASKS, { ...options, tab, search }).map((group) => [group.key, group.tasks.map((t) => t.text)]);
}

describe("the pick dialog's tabs", () => {
  it("lists trackers, then weekly tasks, on their own tabs", () => {
    expect(arranged("tracker")).toEqual([["tracker", ["Run"]]]);
    expect(arranged("weekly")).toEqual([["weekly", ["Water plants"]]]);
  });

  it("groups the rest by project in project order, then by the first role of the week, then no role", () => {
    expect(arranged("tasks")).toEqual([
      ["project:book", ["Write draft", "Plan chapter"]],
      ["project:talk", ["Slides"]],
      ["role:work", ["Old project task"]],
      ["role:home", ["Pay rent", "Call mom"]],
      ["role:", ["Loose end"]],
    ]);
  });

  it("never offers a done task and narrows by the search text, case-insensitive", () => {
    expect(arranged("tasks", "  CALL ")).toEqual([["role:home", ["Call mom"]]]);
    expect(arranged("tasks", "done")).toEqual([]);
    expect(arranged("tracker", "write")).toEqual([]);
  });
});
