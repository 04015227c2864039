// Tasks: the task record with its calendar bindings and repeat rules, the rules that derive its state,
// and its reads and writes against the service. Import from "@/planning/tasks" only.
//
// Reading. The task lists live in the query cache under two roots:
//   ["week", weekKey, "calendar"]        useWeekCalendar(weekKey)      tasks with the week's bindings, generated ones included
//   ["week", weekKey, "tasks"]           useWeekTasks(weekKey, enabled) the tasks planned for the week
//   ["role-goals", roleId|"all", {closed}] useRoleTasksByState(roleId, closed) open (with closedCount) or closed tasks
//   ["role-goals", roleId|"all", {tab}]    useRoleTasks(roleId, tab)              tab "plan" | "paused" | "regular"
// Build keys with `taskKeys` and options with `taskQueries` (for prefetching or `useQueries`); never by
// hand. Week lists are normalised (`normalizeTask`); role lists keep their roles as received, so read a
// task's roles with `roleIdsOf` (its first role gives its colour and role group).
//
// Writing. `useTaskWrites()` is what a screen (or the task editor's host) calls:
//   createTask(input, place?)          → Task | null; `createInputFromScope(scope, text, {priority})` builds
//                                        the input; with `place` a binding follows once the id is known
//   changeTask(task, change)           partial change merged into the whole record; `{ done }` closes/reopens
//   deleteTask(task)
//   restoreTask(task)                  takes a deleted task back out of the trash (undo of a delete)
//   changeBinding(task, binding, chg)  the editor's binding change; `{ completed }` completes an occurrence
//   deleteBinding(task, binding)       hides a generated occurrence, removes a stored one
//   moveEntry(task, binding|null, d)   list drag to a day (nothing when already there)
//   dropBinding(task, binding, {date, time|null})  calendar drop on a slot or the all-day row
//   placeTask(task, date, time|null)   new binding (placing mode, pick dialog)
//   addRepeat / updateRepeat / removeRepeat
// Task changes come from the named builders: doneChange, postponeChange, unpostponeChange, trackerChange,
// untrackChange, deadlineChange, metaToggleChange, creationDateChange, closingDateChange and
// scopeLinkChange (the editor's role/project choice). `updateTask`, `addBinding`, `updateBinding` and
// `removeBinding` are optimistic: every cached week and role list changes at once (a new binding shows as a
// "temp-N" placeholder with `pending` set; a change made to it before the service answers waits for the
// stored id and goes there, and is dropped with the placeholder when the creation fails), a failure puts the lists back, and the lists refresh when the
// last task write in flight settles (the collection kit of `@/core/collection`; what a write makes stale
// is in `@/core/query-keys`). `useTaskWritesInFlight()` tells a saving indicator that something is on its way.
// Failures carry the fixed "Failed to …" messages of `TaskFailure`, shown by the failure toast.

export {
  ALL_SCOPE,
  COMPLETED_OCCURRENCE_MARK,
  PRIORITY_MENU_ORDER,
  Priority,
  RepeatKind,
  TaskFlag,
  hasFlag,
  hasRepeats,
  isBindingShownDone,
  isClosedByToday,
  isPerOccurrence,
  isPostponedAhead,
  isVirtualBinding,
  normalizeTask,
  postponedUntil,
  priorityLabelKey,
  priorityRank,
  readTask,
  roleIdsOf,
  scopeOfTask,
  showsCompletedMark,
  trackerDone,
  trackerPlanned,
  type BindingRepeat,
  type CalendarBinding,
  type RepeatFields,
  type RoleGoalsResponse,
  type Scope,
  type Task,
} from "./task";

export {
  bindingChangeWrite,
  bindingDeleteWrite,
  closingDateChange,
  createInputFromScope,
  creationDateChange,
  deadlineChange,
  doneChange,
  dropBindingWrite,
  metaDateBounds,
  metaToggleChange,
  postponeChange,
  scopeLinkChange,
  trackerChange,
  unpostponeChange,
  untrackChange,
  type AddBindingInput,
  type BindingChange,
  type BindingWrite,
  type CreateTaskInput,
  type TaskChange,
} from "./task-changes";

export {
  addBinding,
  addRepeat,
  createTask,
  deleteTask,
  findCachedTask,
  removeRepeat,
  taskKeys,
  taskQueries,
  updateRepeat,
  useAddBinding,
  useRoleTasksByState,
  useRoleTasks,
  useTaskWrites,
  useTaskWritesInFlight,
  useWeekCalendar,
  useWeekTasks,
} from "./api";

// A priority's mark, shared by the lists, the week planner and the editor.
export { PriorityMark } from "./priority-mark";
export { PrioritySelect } from "./priority-select";
