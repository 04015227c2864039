// Taking back the last change made on the calendar: a move, a new length, a completion or a delete.
//
// A change of a stored binding is taken back by putting its date, time, length and completion back. A
// generated occurrence that was changed has been stored since (materialised); what stands for it now is
// the stored binding of the same rule and occurrence date, and that one is put back to the occurrence's
// place. A deleted stored binding is added again as it was.

import {
  isVirtualBinding,
  type AddBindingInput,
  type BindingWrite,
  type CalendarBinding,
  type Task,
} from "../tasks";

/** How long a change can be taken back after it was made. */
export const UNDO_MS = 8000;

/** The binding that stands for `before` in the task as it is now: itself, or the occurrence stored since. */
export function bindingStandingFor(task: Pick<Task, "calendarBindings">, before: CalendarBinding): CalendarBinding | null {
  if (!isVirtualBinding(before)) return task.calendarBindings.find((b) => b.id === before.id) ?? null;
  return (
    task.calendarBindings.find(
      (b) => !isVirtualBinding(b) && b.repeatId === before.repeatId && (b.occurrenceDate ?? null) === before.date,
    ) ?? null
  );
}

/** The write that puts a changed binding back as it was before (null when nothing stands for it any more). */
export function restoreBindingWrite(task: Pick<Task, "id" | "calendarBindings">, before: CalendarBinding): BindingWrite | null {
  const now = bindingStandingFor(task, before);
  // A placeholder of a stored binding that the lists have not refreshed yet is still found by its own id.
  const bindingId = now?.id ?? (isVirtualBinding(before) ? null : before.id);
  if (!bindingId) return null;
  return {
    op: "updateBinding",
    input: {
      taskId: task.id,
      bindingId,
      date: before.date,
      time: before.time ?? "",
      durationMinutes: before.durationMinutes,
      completed: before.completed,
    },
  };
}

/** The write that adds a deleted stored binding again (a hidden occurrence is not brought back). */
export function readdBindingWrite(taskId: string, deleted: CalendarBinding): BindingWrite | null {
  if (isVirtualBinding(deleted)) return null;
  const input: AddBindingInput = {
    taskId,
    date: deleted.date,
    time: deleted.time,
    durationMinutes: deleted.durationMinutes,
    reminderMinutes: deleted.reminderMinutes,
    repeatId: deleted.repeatId,
    completed: deleted.completed,
  };
  if (deleted.repeatId && deleted.occurrenceDate) input.occurrenceDate = deleted.occurrenceDate;
  return { op: "addBinding", input };
}

/**
 * The write that takes a placement back: removes the task's stored binding at the placed date and time
 * that was not there before (`before`, the ids the task had). Null when none is found.
 */
export function unplaceBindingWrite(
  task: Pick<Task, "id" | "calendarBindings">,
  placed: { date: string; time: string | null },
  before: ReadonlySet<string>,
): BindingWrite | null {
  const binding = task.calendarBindings.find(
    (b) => !before.has(b.id) && !isVirtualBinding(b) && b.date === placed.date && (b.time || null) === (placed.time || null),
  );
  return binding ? { op: "removeBinding", input: { taskId: task.id, bindingId: binding.id } } : null;
}
