import type { Task } from "@/planning/tasks";

/** A plain open task of the first days of March 2026, with `extra` on top. */
export function aTask(extra: Partial<Task> = {}): Task {
  return {
    id: "t1",
    text: "Call the plumber",
    description: null,
    done: false,
    closedAt: null,
    createdAt: "2026-03-01T08:30:00Z",
    startAt: "2026-03-01T08:30:00Z",
    deadlineAt: null,
    flags: 0,
    priority: 0,
    targetCount: 0,
    roleIds: [],
    lifeRoleId: null,
    projectId: null,
    tagIds: [],
    calendarBindings: [],
    bindingRepeats: [],
    ...extra,
  };
}
