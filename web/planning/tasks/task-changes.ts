// How a change of a task or of one of its bindings becomes what is sent: partial task changes merged
// into the whole record (updates are whole-record writes), and binding changes turned into the call that
// carries them out (a generated occurrence is replaced, never changed through its own id).

import { datePartOf, todayKey, weekKeyOf } from "../calendar";
import {
  TaskFlag,
  hasFlag,
  isClosedByToday,
  isVirtualBinding,
  postponedUntil,
  withFlag,
  type CalendarBinding,
  type Scope,
  type Task,
} from "./task";

/** The fields an update sends, every one of them every time. */
export const EDITABLE_TASK_FIELDS = [
  "roleIds",
  "lifeRoleId",
  "projectId",
  "text",
  "description",
  "targetCount",
  "flags",
  "priority",
  "createdAt",
  "startAt",
  "closedAt",
  "deadlineAt",
  "tagIds",
] as const;

export type EditableTaskField = (typeof EDITABLE_TASK_FIELDS)[number];
export type TaskWireBody = Pick<Task, EditableTaskField>;

/**
 * A partial change of a task, as the editor and the lists emit it. `done` is a convenience: it becomes
 * `closedAt` (today when closing, null when reopening) and is never sent itself.
 */
export type TaskChange = Partial<TaskWireBody> & { done?: boolean };

/** An empty or blank long text is stored as null. */
function emptyToNull(text: string | null | undefined): string | null {
  return text == null || text.trim() === "" ? null : text;
}

/** Replaces `done` by the `closedAt` it stands for and drops fields given as undefined. */
function resolveTaskChange(change: TaskChange, today: string = todayKey()): Partial<TaskWireBody> {
  const { done, ...rest } = change;
  const resolved: Partial<TaskWireBody> = {};
  for (const [key, value] of Object.entries(rest)) {
    if (value !== undefined) (resolved as Record<string, unknown>)[key] = value;
  }
  if (done !== undefined && !("closedAt" in resolved)) resolved.closedAt = done ? today : null;
  return resolved;
}

/**
 * A task with a change applied: a blank title is ignored (a task never loses its title), an empty
 * description becomes null, and `done` follows `closedAt` whenever the change carries it.
 */
export function mergeTaskChange(task: Task, change: TaskChange, today: string = todayKey()): Task {
  const resolved = resolveTaskChange(change, today);
  if (resolved.text !== undefined && resolved.text.trim() === "") delete resolved.text;
  if ("description" in resolved) resolved.description = emptyToNull(resolved.description);
  const next: Task = { ...task, ...resolved };
  if ("closedAt" in resolved) next.done = isClosedByToday(resolved.closedAt, today);
  return next;
}

/** The whole editable set of a task as sent in an update (never `done`). */
export function taskWireBody(task: Task): TaskWireBody {
  return {
    roleIds: task.roleIds,
    lifeRoleId: task.lifeRoleId,
    projectId: task.projectId,
    text: task.text,
    description: emptyToNull(task.description),
    targetCount: task.targetCount,
    flags: task.flags,
    priority: task.priority,
    createdAt: task.createdAt,
    startAt: task.startAt,
    closedAt: task.closedAt,
    deadlineAt: task.deadlineAt,
    tagIds: task.tagIds ?? [],
  };
}

// ---------------------------------------------------------------------------
// Named task changes
// ---------------------------------------------------------------------------

/** Closing sets `closedAt` to today; reopening clears it. */
export function doneChange(done: boolean, today: string = todayKey()): TaskChange {
  return { closedAt: done ? today : null };
}

/** Waiting until `date` (a date key). */
export function postponeChange(task: Pick<Task, "flags">, date: string): TaskChange {
  return { flags: withFlag(task.flags, TaskFlag.Postponed, true), startAt: date };
}

/** Taking a postponement back: the start is the creation timestamp as received. */
export function unpostponeChange(task: Pick<Task, "flags" | "createdAt">): TaskChange {
  return { flags: withFlag(task.flags, TaskFlag.Postponed, false), startAt: task.createdAt };
}

/** Making a task a tracker wanted `count` times a week (at least 1). */
export function trackerChange(task: Pick<Task, "flags">, count: number): TaskChange {
  return { flags: withFlag(task.flags, TaskFlag.RegularTarget, true), targetCount: Math.max(1, Math.floor(count)) };
}

/** Taking the tracker back; `targetCount` stays as it was. */
export function untrackChange(task: Pick<Task, "flags">): TaskChange {
  return { flags: withFlag(task.flags, TaskFlag.RegularTarget, false) };
}

/** A deadline date key, or null to remove it. */
export function deadlineChange(date: string | null): TaskChange {
  return { deadlineAt: date };
}

/** Flips the `Meta` bit (the editor's creation and closing dates). */
export function metaToggleChange(task: Pick<Task, "flags">): TaskChange {
  return { flags: withFlag(task.flags, TaskFlag.Meta, !hasFlag(task.flags, TaskFlag.Meta)) };
}

/** A new creation date; the start moves with it unless the task waits for a date of its own. */
export function creationDateChange(task: Pick<Task, "flags" | "startAt" | "createdAt">, date: string): TaskChange {
  return postponedUntil(task) ? { createdAt: date } : { createdAt: date, startAt: date };
}

/** A new closing date. */
export function closingDateChange(date: string): TaskChange {
  return { closedAt: date };
}

/**
 * The editor's bounds of the creation and closing dates: creation at or before the closing date (today
 * while open); closing between the creation date and today.
 */
export function metaDateBounds(
  task: Pick<Task, "createdAt" | "closedAt">,
  today: string = todayKey(),
): { creation: { max: string }; closing: { min: string; max: string } } {
  return {
    creation: { max: task.closedAt ? datePartOf(task.closedAt) : today },
    closing: { min: datePartOf(task.createdAt), max: today },
  };
}

/** A project as far as linking needs it. */
export interface ProjectRoles {
  id: string;
  roleIds: readonly string[];
}

export type TaskLinks = Pick<Task, "roleIds" | "lifeRoleId" | "projectId">;

/**
 * The roles and project a scope chosen in the editor gives a task: all → none; a role → that role; a
 * project → the project's roles (none when it is not among `projects`), the scope's role, the project.
 */
export function scopeLinkChange(scope: Scope, projects: readonly ProjectRoles[]): TaskLinks {
  switch (scope.type) {
    case "all":
      return { roleIds: [], lifeRoleId: null, projectId: null };
    case "role":
      return { roleIds: [scope.roleId], lifeRoleId: scope.roleId, projectId: null };
    case "project": {
      const project = projects.find((p) => p.id === scope.projectId);
      return { roleIds: project ? [...project.roleIds] : [], lifeRoleId: scope.roleId, projectId: scope.projectId };
    }
  }
}

/** What `createTask` sends (`text` is trimmed before it goes out). */
export interface CreateTaskInput extends TaskLinks {
  /** The week the task is created in. */
  weekKey: string;
  text: string;
  /** Sent only when given. */
  priority?: number;
}

/**
 * A new task created from a scope: the scope's role alone (none for all or a project without role), the
 * project when a project scope; in the current week unless another is given.
 */
export function createInputFromScope(
  scope: Scope,
  text: string,
  options: { priority?: number; weekKey?: string } = {},
): CreateTaskInput {
  const roleId = scope.type === "all" ? null : scope.roleId;
  return {
    weekKey: options.weekKey ?? weekKeyOf(new Date()),
    text: text.trim(),
    roleIds: roleId ? [roleId] : [],
    lifeRoleId: roleId,
    projectId: scope.type === "project" ? scope.projectId : null,
    ...(options.priority !== undefined ? { priority: options.priority } : {}),
  };
}

// ---------------------------------------------------------------------------
// Binding writes
// ---------------------------------------------------------------------------

/** `addBinding`'s input. Fields left undefined are not sent; `replaceBindingId` is never sent. */
export interface AddBindingInput {
  taskId: string;
  date: string;
  /** Null or "" for all day. */
  time: string | null;
  durationMinutes: number;
  reminderMinutes?: number | null;
  repeatId?: string | null;
  /** With `repeatId`: the occurrence of that rule that this binding materialises. */
  occurrenceDate?: string;
  /** Suppresses the occurrence; nothing visible is created. */
  hidden?: boolean;
  completed?: boolean;
  /** The cached binding that this one replaces (a generated occurrence). */
  replaceBindingId?: string;
}

/** What can change in a binding. */
export interface BindingChange {
  date?: string;
  /** Null or "" makes the binding all day. */
  time?: string | null;
  durationMinutes?: number;
  completed?: boolean;
  /** Null removes the reminder. */
  reminderMinutes?: number | null;
}

export interface UpdateBindingInput extends BindingChange {
  taskId: string;
  bindingId: string;
}

export interface RemoveBindingInput {
  taskId: string;
  bindingId: string;
}

/** The call that carries out a binding change; see `useTaskWrites().runBindingWrite`. */
export type BindingWrite =
  | { op: "addBinding"; input: AddBindingInput }
  | { op: "updateBinding"; input: UpdateBindingInput }
  | { op: "removeBinding"; input: RemoveBindingInput };

type BindingLike = Pick<
  CalendarBinding,
  "id" | "date" | "time" | "durationMinutes" | "reminderMinutes" | "completed" | "repeatId" | "isVirtual"
>;

/**
 * A change of one binding (the editor's "change binding"; completing an occurrence is `{ completed }`).
 * A generated occurrence is materialised with the change over its own values, its reminder, its rule and
 * its own date as `occurrenceDate`, replacing it in the cache; a stored binding is updated.
 */
export function bindingChangeWrite(taskId: string, binding: BindingLike, change: BindingChange): BindingWrite {
  if (!isVirtualBinding(binding)) {
    return { op: "updateBinding", input: { taskId, bindingId: binding.id, ...definedOnly(change) } };
  }
  const input: AddBindingInput = {
    taskId,
    date: change.date ?? binding.date,
    time: change.time !== undefined ? change.time : binding.time,
    durationMinutes: change.durationMinutes ?? binding.durationMinutes,
    reminderMinutes: change.reminderMinutes !== undefined ? change.reminderMinutes : binding.reminderMinutes,
    repeatId: binding.repeatId,
    occurrenceDate: binding.date,
    replaceBindingId: binding.id,
  };
  if (change.completed !== undefined) input.completed = change.completed;
  return { op: "addBinding", input };
}

/** Deleting a binding: a generated occurrence is hidden (never removed through its id); a stored one removed. */
export function bindingDeleteWrite(taskId: string, binding: BindingLike): BindingWrite {
  if (!isVirtualBinding(binding)) return { op: "removeBinding", input: { taskId, bindingId: binding.id } };
  return {
    op: "addBinding",
    input: {
      taskId,
      date: binding.date,
      time: binding.time,
      durationMinutes: binding.durationMinutes,
      repeatId: binding.repeatId,
      hidden: true,
      replaceBindingId: binding.id,
    },
  };
}

/**
 * Moving a list entry to the date `date`: nothing when it is already there; a generated occurrence is
 * materialised there (time and duration kept); a stored binding gets the new date; an entry without
 * binding gets a new all-day binding.
 */
export function moveEntryWrite(taskId: string, binding: BindingLike | null, date: string): BindingWrite | null {
  if (!binding) return { op: "addBinding", input: { taskId, date, time: null, durationMinutes: 0 } };
  if (datePartOf(binding.date) === date) return null;
  if (!isVirtualBinding(binding)) return { op: "updateBinding", input: { taskId, bindingId: binding.id, date } };
  return {
    op: "addBinding",
    input: {
      taskId,
      date,
      time: binding.time,
      durationMinutes: binding.durationMinutes,
      repeatId: binding.repeatId,
      occurrenceDate: binding.date,
      replaceBindingId: binding.id,
    },
  };
}

/**
 * Dropping a binding on the calendar: on a slot (`time` a time key) or the all-day row (`time` null).
 * All day has duration 0; a slot keeps the binding's duration (30 when it was all day or 0). A generated
 * occurrence is materialised there with its reminder and completion; a stored binding is updated.
 */
export function dropBindingWrite(
  taskId: string,
  binding: BindingLike,
  target: { date: string; time: string | null },
): BindingWrite {
  const allDay = !target.time;
  const durationMinutes = allDay ? 0 : binding.time && binding.durationMinutes > 0 ? binding.durationMinutes : 30;
  if (!isVirtualBinding(binding)) {
    return {
      op: "updateBinding",
      input: { taskId, bindingId: binding.id, date: target.date, time: allDay ? "" : target.time, durationMinutes },
    };
  }
  return {
    op: "addBinding",
    input: {
      taskId,
      date: target.date,
      time: allDay ? null : target.time,
      durationMinutes,
      reminderMinutes: binding.reminderMinutes,
      repeatId: binding.repeatId,
      occurrenceDate: binding.date,
      completed: binding.completed,
      replaceBindingId: binding.id,
    },
  };
}

/** A new binding at a date, all day (`time` null) or at a time for 30 minutes. */
export function placeBindingInput(taskId: string, date: string, time: string | null): AddBindingInput {
  return time ? { taskId, date, time, durationMinutes: 30 } : { taskId, date, time: null, durationMinutes: 0 };
}

function definedOnly<T extends object>(value: T): T {
  const out: Record<string, unknown> = {};
  for (const [key, v] of Object.entries(value)) if (v !== undefined) out[key] = v;
  return out as T;
}
