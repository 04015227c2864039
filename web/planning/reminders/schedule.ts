// When the reminders of the cached week calendars are due, and which of them to show now. Pure: the tasks,
// the moment and the keys already fired go in; what to show, what was missed and the next moment come out.

import { occurrencesInRange, type Anniversary } from "@/areas/anniversaries";
import { bindingStart, dateKeyOf, shiftDateKey } from "@/planning/calendar";
import type { CalendarBinding, Task } from "@/planning/tasks";

/** An all-day binding with a reminder is recalled at this local time of its day. */
const ALL_DAY_REMINDER_TIME = "09:00";

/** A moment passed less than this long ago is still shown (a timer that ran a little late). */
export const FIRE_GRACE_MS = 60_000;

/** Moments passed longer ago than the grace, but within this, are listed as missed; older ones are dropped. */
export const MISSED_WINDOW_MS = 24 * 60 * 60_000;

export interface Reminder {
  /** Task id, binding or rule, and start: the same reminder keeps it through a reload or a refetch. */
  key: string;
  taskId: string;
  title: string;
  /** The binding's date key and time key (null all day). */
  date: string;
  time: string | null;
  /** The moment to show it, in epoch milliseconds. */
  at: number;
  /** A date's reminder: the day of the date it recalls. */
  occurrenceDate?: string;
}

/** The key of a binding's reminder; an occurrence of a rule is known by its rule, materialised or not. */
function reminderKey(taskId: string, binding: Pick<CalendarBinding, "id" | "repeatId" | "date" | "time">): string {
  const source = binding.repeatId ? `rule-${binding.repeatId}` : `binding-${binding.id}`;
  return `${taskId}/${source}/${binding.date.slice(0, 10)}T${binding.time ?? "all-day"}`;
}

/** The moment a binding's reminder is due, or null when it has none. Local times float with the zone. */
function reminderMoment(binding: Pick<CalendarBinding, "date" | "time" | "reminderMinutes">): number | null {
  const minutes = binding.reminderMinutes;
  if (minutes === null || minutes < 0) return null;
  if (!binding.time) return bindingStart(binding.date, ALL_DAY_REMINDER_TIME).getTime();
  const start = bindingStart(binding.date, binding.time).getTime();
  return Number.isNaN(start) ? null : start - minutes * 60_000;
}

/** Every reminder of open tasks and bindings not yet completed, each once (a task may come in two weeks). */
export function remindersOf(tasks: readonly Task[]): Reminder[] {
  const byKey = new Map<string, Reminder>();
  for (const task of tasks) {
    if (task.done) continue;
    for (const binding of task.calendarBindings) {
      // A placeholder ("temp-…") gets its server id when the write lands; its reminder waits for that id.
      if (binding.completed || binding.pending || binding.id.startsWith("temp-")) continue;
      const at = reminderMoment(binding);
      if (at === null) continue;
      const key = reminderKey(task.id, binding);
      byKey.set(key, { key, taskId: task.id, title: task.text, date: binding.date.slice(0, 10), time: binding.time, at });
    }
  }
  return [...byKey.values()].sort((a, b) => a.at - b.at || a.key.localeCompare(b.key));
}

export interface ReminderPlan {
  /** Due now: show them. */
  fire: Reminder[];
  /** Passed while nothing could show them: list them once. */
  missed: Reminder[];
  /** Too old to mention: only marked. */
  dropped: Reminder[];
  /** The first one still ahead. */
  next: Reminder | null;
}

export function planReminders(reminders: readonly Reminder[], now: number, fired: ReadonlySet<string>): ReminderPlan {
  const plan: ReminderPlan = { fire: [], missed: [], dropped: [], next: null };
  for (const reminder of reminders) {
    if (fired.has(reminder.key)) continue;
    const late = now - reminder.at;
    if (late < 0) {
      if (!plan.next || reminder.at < plan.next.at) plan.next = reminder;
    } else if (late < FIRE_GRACE_MS) plan.fire.push(reminder);
    else if (late < MISSED_WINDOW_MS) plan.missed.push(reminder);
    else plan.dropped.push(reminder);
  }
  return plan;
}

/** The longest lead a date's reminder may have that is looked for (a date is a year away at most). */
const LONGEST_LEAD_DAYS = 366;

/**
 * The reminders of dates (a birthday's "14 days before") whose day falls from `first` to `last`: each on its
 * day at `ALL_DAY_REMINDER_TIME`, the day the service makes the date's reminder task. Hidden years remind of
 * nothing.
 */
export function dateRemindersOf(dates: readonly Anniversary[], first: Date, last: Date): Reminder[] {
  const from = dateKeyOf(first);
  const to = dateKeyOf(last);
  const reach = new Date(last.getFullYear(), last.getMonth(), last.getDate() + LONGEST_LEAD_DAYS);
  const out: Reminder[] = [];
  for (const occurrence of occurrencesInRange(dates, first, reach)) {
    occurrence.anniversary.tasks.forEach((task, index) => {
      const day = shiftDateKey(occurrence.dateKey, -task.leadDays);
      if (day < from || day > to) return;
      out.push({
        key: `date-${occurrence.anniversary.id}/${task.id ?? `lead-${index}`}/${occurrence.year}`,
        taskId: task.id ?? "",
        title: task.text.trim() || occurrence.anniversary.title,
        date: day,
        time: null,
        at: bindingStart(day, ALL_DAY_REMINDER_TIME).getTime(),
        occurrenceDate: occurrence.dateKey,
      });
    });
  }
  return out.sort((a, b) => a.at - b.at || a.key.localeCompare(b.key));
}
