// Optimistic edits of every cached copy of a task: the week lists (arrays of tasks) and the role lists
// (their `goals`). The collection kit cancels the running fetches of both, keeps a snapshot, and puts it
// back when the write fails.

import type { QueryClient } from "@tanstack/react-query";
import { QueryRoot, rootKey } from "@/core/query-keys";
import { todayKey } from "../calendar";
import type { CalendarBinding, RoleGoalsResponse, Task } from "./task";
import { mergeTaskChange, type AddBindingInput, type TaskChange, type UpdateBindingInput } from "./task-changes";

/** Roots of the cached task lists: the ones an optimistic task write edits. */
export const WEEK_ROOT = rootKey(QueryRoot.week);
export const ROLE_TASKS_ROOT = rootKey(QueryRoot.roleTasks);
export const TASK_LIST_ROOTS = [WEEK_ROOT, ROLE_TASKS_ROOT] as const;

export type TaskEdit = (task: Task) => Task;

let placeholderCounter = 0;

/** "temp-" and a counter shared by every placeholder of the page; it only ever rises. */
export function nextPlaceholderId(): string {
  placeholderCounter += 1;
  return `temp-${placeholderCounter}`;
}

/** The list with the task of `taskId` edited; the same array when it holds no such task. */
function editTaskInList(tasks: readonly Task[], taskId: string, edit: TaskEdit): Task[] {
  let changed = false;
  const next = tasks.map((task) => {
    if (task.id !== taskId) return task;
    changed = true;
    return edit(task);
  });
  return changed ? next : (tasks as Task[]);
}

function isTaskList(data: unknown): data is Task[] {
  return Array.isArray(data);
}

function isRoleTaskList(data: unknown): data is RoleGoalsResponse {
  return typeof data === "object" && data !== null && Array.isArray((data as RoleGoalsResponse).goals);
}

/** Applies an edit to every cached copy of a task, in the week lists and in the role lists. */
export function editTaskInCaches(client: QueryClient, taskId: string, edit: TaskEdit): void {
  client.setQueriesData<unknown>({ queryKey: WEEK_ROOT }, (data: unknown) =>
    isTaskList(data) ? editTaskInList(data, taskId, edit) : data,
  );
  client.setQueriesData<unknown>({ queryKey: ROLE_TASKS_ROOT }, (data: unknown) => {
    if (!isRoleTaskList(data)) return data;
    const tasks = editTaskInList(data.goals, taskId, edit);
    return tasks === data.goals ? data : { ...data, goals: tasks };
  });
}

// ---------------------------------------------------------------------------
// The edits of the optimistic writes
// ---------------------------------------------------------------------------

/** `updateTask`: the change merged in, `done` following `closedAt`. */
export function updateTaskEdit(change: TaskChange, today: string = todayKey()): TaskEdit {
  return (task) => mergeTaskChange(task, change, today);
}

/** The placeholder an `addBinding` shows until the refreshed lists bring the stored binding. */
export function placeholderBinding(input: AddBindingInput, id: string): CalendarBinding {
  return {
    id,
    date: input.date,
    time: input.time || null,
    durationMinutes: input.durationMinutes,
    reminderMinutes: input.reminderMinutes ?? null,
    completed: input.completed ?? false,
    repeatId: input.repeatId ?? null,
    isVirtual: false,
    occurrenceDate: input.occurrenceDate ?? null,
    pending: true,
  };
}

/**
 * `addBinding`: the binding it replaces is removed, then, unless the call hides an occurrence, the
 * placeholder appended.
 */
export function addBindingEdit(input: AddBindingInput, placeholder: CalendarBinding | null): TaskEdit {
  return (task) => {
    const kept = input.replaceBindingId
      ? task.calendarBindings.filter((b) => b.id !== input.replaceBindingId)
      : task.calendarBindings;
    return { ...task, calendarBindings: placeholder && !input.hidden ? [...kept, placeholder] : kept };
  };
}

/** `updateBinding`: the changed fields merged (an empty time stored as null) and the binding pending. */
export function updateBindingEdit(input: UpdateBindingInput): TaskEdit {
  const { taskId: _taskId, bindingId, ...change } = input;
  const fields: Partial<CalendarBinding> = {};
  for (const [key, value] of Object.entries(change)) {
    if (value !== undefined) (fields as Record<string, unknown>)[key] = value;
  }
  if ("time" in fields) fields.time = fields.time || null;
  return (task) => ({
    ...task,
    calendarBindings: task.calendarBindings.map((b) => (b.id === bindingId ? { ...b, ...fields, pending: true } : b)),
  });
}

/** `removeBinding`: the binding is gone. */
export function removeBindingEdit(bindingId: string): TaskEdit {
  return (task) => ({ ...task, calendarBindings: task.calendarBindings.filter((b) => b.id !== bindingId) });
}
