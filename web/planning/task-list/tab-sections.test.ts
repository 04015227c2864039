import { describe, expect, it } from "vitest";
import { RepeatKind, type BindingRepeat, type RoleGoalsResponse, type Task } from "@/planning/tasks";
import { aTask } from "@/test/tasks";
import { groupOrderOf, type ListFilter, type ListProject } from "./plan-groups";
import { addDefaultsOf, projectPageView, repeatingTabView, tabView, type SectionContext } from "./tab-sections";

const NOW = new Date(2026, 2, 11, 10, 30);
const PROJECT: ListProject = {
  id: "p1",
  name: "Garden",
  roleIds: ["r2"],
  isPaused: false,
  completedAt: null,
  sortOrder: 0,
};

function context(filter: Partial<ListFilter> = {}): SectionContext {
  const roles = [{ id: "r2", projects: [PROJECT] }];
  return {
    filter: { scope: { type: "all" }, priority: null, tagId: null, search: "", ...filter },
    locale: "en",
    now: NOW,
    grouping: "role",
    order: groupOrderOf(roles),
    projects: new Map([[PROJECT.id, PROJECT]]),
  };
}

const list = (goals: Task[], closedCount = 0): RoleGoalsResponse => ({ goals, closedCount });

const WEEKLY: BindingRepeat = {
  id: "w1",
  kind: RepeatKind.Weekly,
  days: 1,
  dayOfMonth: null,
  timeOfDay: null,
  durationMinutes: 0,
  reminderMinutes: null,
  untilDate: null,
  showMissed: false,
  showInPlan: true,
};

describe("the add button of a plan group", () => {
  it.each([
    ["a day", "2026-03-12", { date: "2026-03-12" }],
    ["the missed tasks", "missed", undefined],
    ["the postponed tasks", "postponed", undefined],
    ["the undated tasks", "undated", {}],
    ["a role", "role:r2", { scope: { type: "role", roleId: "r2" } }],
    ["the tasks without role", "role:", { scope: { type: "all" } }],
    ["a project, in its first role", "project:p1", { scope: { type: "project", projectId: "p1", roleId: "r2" } }],
    ["a project no role lists any more", "project:gone", { scope: { type: "all" } }],
  ])("%s starts a new task with %j", (_what, key, defaults) => {
    expect(addDefaultsOf(key, context().projects)).toEqual(defaults);
  });
});

describe("the recurring tab", () => {
  it.each([
    ["both lists empty", list([]), list([aTask()]), true],
    ["a tracker", list([aTask({ id: "t2" })]), list([]), false],
    ["a plan task with a rule", list([]), list([aTask({ bindingRepeats: [WEEKLY] })]), false],
    ["the trackers still on their way", undefined, list([]), false],
  ])("%s: empty state %s", (_what, regular, plan, empty) => {
    expect(repeatingTabView({ regular, plan }, context()).empty !== null).toBe(empty);
  });
});

describe("a project page", () => {
  const closedTask = aTask({ id: "c1", done: true, closedAt: "2026-03-02", priority: 2 });

  it.each([
    ["no filter", {}, 7],
    ["a priority", { priority: 2 }, 1],
    ["a tag", { tagId: "g1" }, 0],
  ])("with %s the completed section counts %i", (_what, filter, count) => {
    const view = projectPageView({ open: list([], 7), closed: list([closedTask]) }, context(filter));
    expect(view.sections.find((s) => s.key === "closed")?.count).toBe(count);
  });

  it("has no completed section when the service counts none and none arrived", () => {
    const view = tabView(null, { open: list([aTask()], 0), closed: list([]) }, [], context());
    expect(view.sections.map((s) => s.key)).not.toContain("closed");
  });
});
