// From a read quick-add line to the writes that make the task: pure, so the rule is tested apart from screens.

import { weekKeyOf, parseDateKey } from "@/planning/calendar";
import type { QuickAddResult } from "@/planning/quick-add";
import { RepeatKind, type CreateTaskInput, type RepeatFields } from "@/planning/tasks";

/** The length a task placed at a time gets when the line names none, as in the planner. */
const DEFAULT_PLACEMENT_MINUTES = 30;

export interface QuickAddPlan {
  input: CreateTaskInput;
  /** Sent as a change once the task exists (creation takes no tags). */
  tagIds: string[];
  /** Where the task is placed; null when the line names no day and no time, or a repeat. */
  binding: { date: string; time: string | null; durationMinutes: number } | null;
  /** A weekly rule instead of a single placement. */
  repeat: RepeatFields | null;
}

/**
 * The writes for a line: a time without a day is today; a day without a time is all day; a time without a
 * length gets the placement's default; a weekly repeat carries the time and length itself and starts on the
 * first of its days (the day named, or the first one from today).
 */
export function quickAddPlan(result: QuickAddResult, today: string): QuickAddPlan {
  const date = result.date ?? (result.time ? today : null);
  const lengthAt = (time: string | null) => (time ? (result.durationMinutes ?? DEFAULT_PLACEMENT_MINUTES) : 0);
  const input: CreateTaskInput = {
    weekKey: weekKeyOf(parseDateKey(date ?? today)),
    text: result.title.trim(),
    roleIds: result.roleIds,
    lifeRoleId: result.roleIds[0] ?? null,
    projectId: result.projectId,
    ...(result.priority !== null ? { priority: result.priority } : {}),
  };
  if (result.repeatDays !== null) {
    return {
      input,
      tagIds: result.tagIds,
      binding: null,
      repeat: {
        kind: RepeatKind.Weekly,
        days: result.repeatDays,
        dayOfMonth: null,
        timeOfDay: result.time,
        durationMinutes: lengthAt(result.time),
        reminderMinutes: null,
        untilDate: null,
        showMissed: false,
        showInPlan: false,
      },
    };
  }
  return {
    input,
    tagIds: result.tagIds,
    binding: date ? { date, time: result.time, durationMinutes: lengthAt(result.time) } : null,
    repeat: null,
  };
}
