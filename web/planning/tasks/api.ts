// The tasks collection against the service: fetchers, cache keys and query options, and the writes with
// their optimistic steps. Screens read through `taskQueries` / the `use…` hooks and write through the
// write hooks or `useTaskWrites`; they never build keys by hand.

import {
  queryOptions,
  useIsMutating,
  useMutation,
  useQuery,
  type Mutation,
  type QueryClient,
} from "@tanstack/react-query";
import { useCallback, useMemo } from "react";
import { collectionRequest, collectionWrite, isWriteOf, requestJson } from "@/core/collection";
import type { WriteKind } from "@/core/query-keys";
import { todayKey } from "../calendar";
import {
  ROLE_TASKS_ROOT,
  TASK_LIST_ROOTS,
  WEEK_ROOT,
  addBindingEdit,
  editTaskInCaches,
  nextPlaceholderId,
  placeholderBinding,
  removeBindingEdit,
  updateBindingEdit,
  updateTaskEdit,
  type TaskEdit,
} from "./cache-edits";
import {
  bindingChangeWrite,
  bindingDeleteWrite,
  dropBindingWrite,
  mergeTaskChange,
  moveEntryWrite,
  placeBindingInput,
  taskWireBody,
  type AddBindingInput,
  type BindingChange,
  type BindingWrite,
  type CreateTaskInput,
  type RemoveBindingInput,
  type TaskChange,
  type UpdateBindingInput,
} from "./task-changes";
import {
  normalizeTask,
  readBinding,
  readRepeat,
  readTask,
  type BindingRepeat,
  type CalendarBinding,
  type RepeatFields,
  type RoleGoalsResponse,
  type Task,
} from "./task";
import { isLostCreation, notePendingCreation, storedBindingId, type PendingCreation } from "./stored-ids";

export const TaskFailure = {
  fetchWeekCalendar: "Failed to fetch week calendar",
  fetchWeekTasks: "Failed to fetch week tasks",
  createTask: "Failed to create goal",
  updateTask: "Failed to update goal",
  deleteTask: "Failed to delete goal",
  restoreTask: "Failed to restore goal",
  addBinding: "Failed to add binding",
  updateBinding: "Failed to update binding",
  removeBinding: "Failed to remove binding",
  addRepeat: "Failed to add repeat",
  updateRepeat: "Failed to update repeat",
  removeRepeat: "Failed to remove repeat",
  fetchRoleGoals: "Failed to fetch role goals",
  fetchRoleTasks: "Failed to fetch role tasks",
} as const;

// ---------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------

const seg = encodeURIComponent;

async function taskList(path: string, failure: string, signal?: AbortSignal): Promise<Task[]> {
  const data = await requestJson(path, failure, { signal });
  if (!Array.isArray(data)) throw new Error(failure);
  return data.map(normalizeTask);
}

async function roleList(path: string, failure: string, signal?: AbortSignal): Promise<RoleGoalsResponse> {
  const data = await requestJson(path, failure, { signal });
  const raw = typeof data === "object" && data !== null ? (data as Record<string, unknown>) : null;
  if (!raw || !Array.isArray(raw.goals)) throw new Error(failure);
  const closedCount = typeof raw.closedCount === "number" ? raw.closedCount : 0;
  return { goals: raw.goals.map(readTask), closedCount };
}

function rolePath(roleId: string | null, query: string): string {
  return `${roleId ? `/roles/${seg(roleId)}/goals` : "/roles/goals"}?${query}`;
}

/** Leaves out the fields given as absent (undefined); nulls are sent. */
function presentOnly(fields: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(fields)) if (value !== undefined) out[key] = value;
  return out;
}

/** The tasks of a week with that week's bindings, generated occurrences included. */
export function fetchWeekCalendar(weekKey: string, signal?: AbortSignal): Promise<Task[]> {
  return taskList(`/weeks/${seg(weekKey)}/calendar`, TaskFailure.fetchWeekCalendar, signal);
}

/** The tasks planned for a week, each with that week's bindings. */
export function fetchWeekTasks(weekKey: string, signal?: AbortSignal): Promise<Task[]> {
  return taskList(`/weeks/${seg(weekKey)}/tasks`, TaskFailure.fetchWeekTasks, signal);
}

/** Open (`closed` false, with `closedCount`) or closed tasks of a role, or of all roles when `roleId` is null. */
export function fetchRoleGoals(roleId: string | null, closed: boolean, signal?: AbortSignal): Promise<RoleGoalsResponse> {
  return roleList(rolePath(roleId, `closed=${closed}`), TaskFailure.fetchRoleGoals, signal);
}

/** What the list tabs show. */
export type RoleTasksTab = "plan" | "paused" | "regular";

/** The plan, the paused and postponed tasks, or the trackers of a role (all roles when null). */
export function fetchRoleTasks(roleId: string | null, tab: RoleTasksTab, signal?: AbortSignal): Promise<RoleGoalsResponse> {
  return roleList(rolePath(roleId, `tab=${tab}`), TaskFailure.fetchRoleTasks, signal);
}

/** Creates an open task in a week; the text goes out trimmed and is never blank. */
export async function createTask(input: CreateTaskInput): Promise<Task> {
  const text = input.text.trim();
  if (text === "") throw new Error(TaskFailure.createTask);
  const body = presentOnly({
    roleIds: input.roleIds,
    lifeRoleId: input.lifeRoleId,
    projectId: input.projectId,
    text,
    priority: input.priority,
  });
  return normalizeTask(await requestJson(`/weeks/${seg(input.weekKey)}/goals`, TaskFailure.createTask, { method: "POST", body }));
}

/** An update: the screen's copy of the task and the change to merge into it. */
export interface UpdateTaskInput {
  task: Task;
  change: TaskChange;
}

/** Sends the whole editable set of the task with the change applied. */
export async function updateTask({ task, change }: UpdateTaskInput, today: string = todayKey()): Promise<Task> {
  const body = taskWireBody(mergeTaskChange(task, change, today));
  return normalizeTask(await requestJson(`/weeks/goals/${seg(task.id)}`, TaskFailure.updateTask, { method: "PUT", body }));
}

/** Moves a task to the trash. */
export async function deleteTask(taskId: string): Promise<void> {
  await collectionRequest(`/weeks/goals/${seg(taskId)}`, TaskFailure.deleteTask, { method: "DELETE" });
}

/** Brings a deleted task back from the trash (the undo of a delete). */
export async function restoreTask(taskId: string): Promise<void> {
  await collectionRequest(`/trash/task/${seg(taskId)}/restore`, TaskFailure.restoreTask, { method: "POST" });
}

function bindingPath(taskId: string, bindingId?: string): string {
  const base = `/weeks/goals/${seg(taskId)}/bindings`;
  return bindingId === undefined ? base : `${base}/${seg(bindingId)}`;
}

/** The body of `addBinding` (`replaceBindingId` and `taskId` stay on the client). */
function addBindingBody(input: AddBindingInput): Record<string, unknown> {
  return presentOnly({
    date: input.date,
    time: input.time,
    durationMinutes: input.durationMinutes,
    reminderMinutes: input.reminderMinutes,
    repeatId: input.repeatId,
    occurrenceDate: input.occurrenceDate,
    hidden: input.hidden,
    completed: input.completed,
  });
}

/** The body of `updateBinding`: the given fields; a reminder given as null is sent as -1 (remove it). */
function updateBindingBody(input: UpdateBindingInput): Record<string, unknown> {
  return presentOnly({
    date: input.date,
    time: input.time,
    durationMinutes: input.durationMinutes,
    completed: input.completed,
    reminderMinutes: input.reminderMinutes === null ? -1 : input.reminderMinutes,
  });
}

export async function addBinding(input: AddBindingInput): Promise<CalendarBinding> {
  const body = addBindingBody(input);
  return readBinding((await requestJson(bindingPath(input.taskId), TaskFailure.addBinding, { method: "POST", body })) as Record<string, unknown>);
}

export async function updateBinding(input: UpdateBindingInput): Promise<CalendarBinding> {
  const path = bindingPath(input.taskId, input.bindingId);
  const body = updateBindingBody(input);
  return readBinding((await requestJson(path, TaskFailure.updateBinding, { method: "PUT", body })) as Record<string, unknown>);
}

export async function removeBinding(input: RemoveBindingInput): Promise<void> {
  await collectionRequest(bindingPath(input.taskId, input.bindingId), TaskFailure.removeBinding, { method: "DELETE" });
}

function repeatPath(taskId: string, repeatId?: string): string {
  const base = `/weeks/goals/${seg(taskId)}/repeats`;
  return repeatId === undefined ? base : `${base}/${seg(repeatId)}`;
}

/** The nine fields of a rule, exactly. */
function repeatBody(rule: RepeatFields): RepeatFields {
  return {
    kind: rule.kind,
    days: rule.days,
    dayOfMonth: rule.dayOfMonth,
    timeOfDay: rule.timeOfDay,
    durationMinutes: rule.durationMinutes,
    reminderMinutes: rule.reminderMinutes,
    untilDate: rule.untilDate,
    showMissed: rule.showMissed,
    showInPlan: rule.showInPlan,
  };
}

export interface AddRepeatInput {
  taskId: string;
  rule: RepeatFields;
}

export interface UpdateRepeatInput extends AddRepeatInput {
  repeatId: string;
}

export interface RemoveRepeatInput {
  taskId: string;
  repeatId: string;
}

export async function addRepeat({ taskId, rule }: AddRepeatInput): Promise<BindingRepeat> {
  const body = repeatBody(rule);
  return readRepeat((await requestJson(repeatPath(taskId), TaskFailure.addRepeat, { method: "POST", body })) as Record<string, unknown>);
}

export async function updateRepeat({ taskId, repeatId, rule }: UpdateRepeatInput): Promise<BindingRepeat> {
  const body = repeatBody(rule);
  return readRepeat((await requestJson(repeatPath(taskId, repeatId), TaskFailure.updateRepeat, { method: "PUT", body })) as Record<string, unknown>);
}

export async function removeRepeat({ taskId, repeatId }: RemoveRepeatInput): Promise<void> {
  await collectionRequest(repeatPath(taskId, repeatId), TaskFailure.removeRepeat, { method: "DELETE" });
}

// ---------------------------------------------------------------------------
// Cache keys and queries
// ---------------------------------------------------------------------------

export const taskKeys = {
  /** Every week entry. */
  weeks: () => WEEK_ROOT,
  week: (weekKey: string) => [...WEEK_ROOT, weekKey] as const,
  weekCalendar: (weekKey: string) => [...WEEK_ROOT, weekKey, "calendar"] as const,
  weekTasks: (weekKey: string) => [...WEEK_ROOT, weekKey, "tasks"] as const,
  /** Every role list. */
  roleLists: () => ROLE_TASKS_ROOT,
  roleTasksByState: (roleId: string | null, closed: boolean) => [...ROLE_TASKS_ROOT, roleId ?? "all", { closed }] as const,
  roleTasks: (roleId: string | null, tab: RoleTasksTab) => [...ROLE_TASKS_ROOT, roleId ?? "all", { tab }] as const,
};

/** Query options of the task lists; a cancelled query cancels its request. */
export const taskQueries = {
  weekCalendar: (weekKey: string) =>
    queryOptions({ queryKey: taskKeys.weekCalendar(weekKey), queryFn: ({ signal }) => fetchWeekCalendar(weekKey, signal) }),
  weekTasks: (weekKey: string) =>
    queryOptions({ queryKey: taskKeys.weekTasks(weekKey), queryFn: ({ signal }) => fetchWeekTasks(weekKey, signal) }),
  roleTasksByState: (roleId: string | null, closed: boolean) =>
    queryOptions({
      queryKey: taskKeys.roleTasksByState(roleId, closed),
      queryFn: ({ signal }) => fetchRoleGoals(roleId, closed, signal),
    }),
  roleTasks: (roleId: string | null, tab: RoleTasksTab) =>
    queryOptions({ queryKey: taskKeys.roleTasks(roleId, tab), queryFn: ({ signal }) => fetchRoleTasks(roleId, tab, signal) }),
};

/** A task in any cached role list (the lists of every role and tab the page has read). */
export function findCachedTask(client: QueryClient, taskId: string): Task | undefined {
  for (const [, data] of client.getQueriesData<RoleGoalsResponse>({ queryKey: ROLE_TASKS_ROOT })) {
    const found = data?.goals?.find((task) => task.id === taskId);
    if (found) return found;
  }
  return undefined;
}

export function useWeekCalendar(weekKey: string) {
  return useQuery(taskQueries.weekCalendar(weekKey));
}

/** The week's task list; pass `enabled` false while the screen does not need it. */
export function useWeekTasks(weekKey: string, enabled = true) {
  return useQuery({ ...taskQueries.weekTasks(weekKey), enabled });
}

export function useRoleTasksByState(roleId: string | null, closed: boolean, enabled = true) {
  return useQuery({ ...taskQueries.roleTasksByState(roleId, closed), enabled });
}

export function useRoleTasks(roleId: string | null, tab: RoleTasksTab, enabled = true) {
  return useQuery({ ...taskQueries.roleTasks(roleId, tab), enabled });
}

// ---------------------------------------------------------------------------
// Writes
// ---------------------------------------------------------------------------

const TASKS = "tasks";

/** Every write of this collection carries this mark (for "in flight" indicators). */
const isTaskWrite: (mutation: Pick<Mutation, "options">) => boolean = isWriteOf(TASKS);

/** A write whose result arrives by refreshing the lists once it succeeds. */
function refreshingWrite<TInput, TResult>(run: (input: TInput) => Promise<TResult>, stale: WriteKind = "taskChange") {
  return collectionWrite({ collection: TASKS, stale, run });
}

/** Edits every cached copy of the task at once; rolls back on failure; refreshes once settled. */
function optimisticWrite<TInput, TResult>(
  run: (input: TInput) => Promise<TResult>,
  edit: (input: TInput) => { taskId: string; apply: TaskEdit },
) {
  return collectionWrite({
    collection: TASKS,
    stale: "taskChange",
    run,
    optimistic: {
      touches: TASK_LIST_ROOTS,
      apply: (client, input: TInput) => {
        const { taskId, apply } = edit(input);
        editTaskInCaches(client, taskId, apply);
      },
    },
  });
}

/** The creations of new bindings in flight, by the input of their write. */
const creations = new WeakMap<AddBindingInput, PendingCreation>();

/**
 * A change of a binding that may still be on its way: when its creation failed, that creation's rollback
 * has already taken the placeholder out, and putting back the snapshot this change took would bring it back.
 */
function followingCreation<T extends { onError?: (...args: never[]) => unknown }>(options: T): T {
  const onError = options.onError;
  return {
    ...options,
    onError: (...args: Parameters<NonNullable<T["onError"]>>) => {
      if (isLostCreation(args[0])) return;
      return (onError as (...a: typeof args) => unknown)?.(...args);
    },
  };
}

/** Mutation options of every task write (for `useMutation`, or a MutationObserver outside React). */
export const taskMutations = {
  createTask: () => refreshingWrite(createTask),
  updateTask: () =>
    optimisticWrite((input: UpdateTaskInput) => updateTask(input), ({ task, change }) => ({
      taskId: task.id,
      apply: updateTaskEdit(change),
    })),
  deleteTask: () => refreshingWrite(deleteTask, "taskDelete"),
  restoreTask: () => refreshingWrite(restoreTask, "taskDelete"),
  addBinding: () =>
    optimisticWrite(
      async (input: AddBindingInput) => {
        const creation = creations.get(input);
        try {
          const stored = await addBinding(input);
          creation?.settle(stored.id);
          return stored;
        } catch (error) {
          creation?.settle(null);
          throw error;
        }
      },
      (input: AddBindingInput) => {
        let placeholder: CalendarBinding | null = null;
        if (!input.hidden) {
          placeholder = placeholderBinding(input, nextPlaceholderId());
          creations.set(input, notePendingCreation(placeholder.id));
        }
        return { taskId: input.taskId, apply: addBindingEdit(input, placeholder) };
      },
    ),
  updateBinding: () =>
    followingCreation(
      optimisticWrite(
        async (input: UpdateBindingInput) =>
          updateBinding({ ...input, bindingId: await storedBindingId(input.bindingId, TaskFailure.updateBinding) }),
        (input: UpdateBindingInput) => ({ taskId: input.taskId, apply: updateBindingEdit(input) }),
      ),
    ),
  removeBinding: () =>
    followingCreation(
      optimisticWrite(
        async (input: RemoveBindingInput) =>
          removeBinding({ ...input, bindingId: await storedBindingId(input.bindingId, TaskFailure.removeBinding) }),
        (input: RemoveBindingInput) => ({ taskId: input.taskId, apply: removeBindingEdit(input.bindingId) }),
      ),
    ),
  addRepeat: () => refreshingWrite(addRepeat),
  updateRepeat: () => refreshingWrite(updateRepeat),
  removeRepeat: () => refreshingWrite(removeRepeat),
};

const useCreateTask = () => useMutation(taskMutations.createTask());
const useUpdateTask = () => useMutation(taskMutations.updateTask());
const useDeleteTask = () => useMutation(taskMutations.deleteTask());
const useRestoreTask = () => useMutation(taskMutations.restoreTask());
export const useAddBinding = () => useMutation(taskMutations.addBinding());
const useUpdateBinding = () => useMutation(taskMutations.updateBinding());
const useRemoveBinding = () => useMutation(taskMutations.removeBinding());
const useAddRepeat = () => useMutation(taskMutations.addRepeat());
const useUpdateRepeat = () => useMutation(taskMutations.updateRepeat());
const useRemoveRepeat = () => useMutation(taskMutations.removeRepeat());

/** True while any task write is in flight (or waiting offline). */
export function useTaskWritesInFlight(): boolean {
  return useIsMutating({ predicate: isTaskWrite }) > 0;
}

/**
 * The task operations as screens call them, each carried out by the right write. Failures are reported
 * by the failure toast; nothing here throws.
 */
export interface TaskWrites {
  /** Creates a task; with `place`, follows with a binding there once the id is known (all day when `time` is null). */
  createTask(input: CreateTaskInput, place?: { date: string; time: string | null }): Promise<Task | null>;
  /** Merges a partial change (`done` included) into the task and sends the whole record. */
  changeTask(task: Task, change: TaskChange): void;
  deleteTask(task: Pick<Task, "id">): void;
  /** Takes a deleted task back out of the trash. */
  restoreTask(task: Pick<Task, "id">): void;
  /** The editor's change of a binding; completing an occurrence is `{ completed }`. */
  changeBinding(task: Pick<Task, "id">, binding: CalendarBinding, change: BindingChange): void;
  /** Hides a generated occurrence, removes a stored binding. */
  deleteBinding(task: Pick<Task, "id">, binding: CalendarBinding): void;
  /** Moves a list entry (with its binding, or without one) to a date. */
  moveEntry(task: Pick<Task, "id">, binding: CalendarBinding | null, date: string): void;
  /** Drops a binding on the calendar at a date and time (null: the all-day row). */
  dropBinding(task: Pick<Task, "id">, binding: CalendarBinding, target: { date: string; time: string | null }): void;
  /** Adds a binding at a date, all day (`time` null) or for 30 minutes at a time. */
  placeTask(task: Pick<Task, "id">, date: string, time: string | null): void;
  addRepeat(task: Pick<Task, "id">, rule: RepeatFields): void;
  updateRepeat(task: Pick<Task, "id">, repeatId: string, rule: RepeatFields): void;
  removeRepeat(task: Pick<Task, "id">, repeatId: string): void;
  /** Carries out a planned binding write. */
  runBindingWrite(write: BindingWrite | null): void;
}

export function useTaskWrites(): TaskWrites {
  const create = useCreateTask();
  const update = useUpdateTask();
  const remove = useDeleteTask();
  const restore = useRestoreTask();
  const add = useAddBinding();
  const change = useUpdateBinding();
  const unbind = useRemoveBinding();
  const addRule = useAddRepeat();
  const changeRule = useUpdateRepeat();
  const removeRule = useRemoveRepeat();

  // The mutate functions are stable; the writes object is built once per set of them.
  const createAsync = create.mutateAsync;
  const updateMutate = update.mutate;
  const removeMutate = remove.mutate;
  const restoreMutate = restore.mutate;
  const addMutate = add.mutate;
  const changeMutate = change.mutate;
  const unbindMutate = unbind.mutate;
  const addRuleMutate = addRule.mutate;
  const changeRuleMutate = changeRule.mutate;
  const removeRuleMutate = removeRule.mutate;

  const runBindingWrite = useCallback(
    (write: BindingWrite | null) => {
      if (!write) return;
      if (write.op === "addBinding") addMutate(write.input);
      else if (write.op === "updateBinding") changeMutate(write.input);
      else unbindMutate(write.input);
    },
    [addMutate, changeMutate, unbindMutate],
  );

  return useMemo<TaskWrites>(
    () => ({
      createTask: async (input, place) => {
        let task: Task;
        try {
          task = await createAsync(input);
        } catch {
          return null;
        }
        if (place) addMutate(placeBindingInput(task.id, place.date, place.time));
        return task;
      },
      changeTask: (task, taskChange) => updateMutate({ task, change: taskChange }),
      deleteTask: (task) => removeMutate(task.id),
      restoreTask: (task) => restoreMutate(task.id),
      changeBinding: (task, binding, bindingChange) =>
        runBindingWrite(bindingChangeWrite(task.id, binding, bindingChange)),
      deleteBinding: (task, binding) => runBindingWrite(bindingDeleteWrite(task.id, binding)),
      moveEntry: (task, binding, date) => runBindingWrite(moveEntryWrite(task.id, binding, date)),
      dropBinding: (task, binding, target) => runBindingWrite(dropBindingWrite(task.id, binding, target)),
      placeTask: (task, date, time) => addMutate(placeBindingInput(task.id, date, time)),
      addRepeat: (task, rule) => addRuleMutate({ taskId: task.id, rule }),
      updateRepeat: (task, repeatId, rule) => changeRuleMutate({ taskId: task.id, repeatId, rule }),
      removeRepeat: (task, repeatId) => removeRuleMutate({ taskId: task.id, repeatId }),
      runBindingWrite,
    }),
    [
      createAsync,
      updateMutate,
      removeMutate,
      restoreMutate,
      addMutate,
      addRuleMutate,
      changeRuleMutate,
      removeRuleMutate,
      runBindingWrite,
    ],
  );
}
