// The editor's small rules, kept apart from its components: steppers over preset values, date bounds,
// the title commit, which binding is selected, and the repeat dialog's starting values and result.

import { Weekday, datePartOf, isDateKeyParam, minutesOfTimeKey, shiftDateKey, todayKey } from "@/planning/calendar";
import {
  RepeatKind,
  TaskFlag,
  closingDateChange,
  creationDateChange,
  deadlineChange,
  hasFlag,
  metaDateBounds,
  postponeChange,
  postponedUntil,
  unpostponeChange,
  type BindingRepeat,
  type CalendarBinding,
  type RepeatFields,
  type Task,
  type TaskChange,
} from "@/planning/tasks";

// ---------------------------------------------------------------------------
// Steppers
// ---------------------------------------------------------------------------

/** Durations a binding can be given, in minutes. */
export const BINDING_DURATIONS: readonly number[] = [15, 30, 45, 60, 90, 120, 180, 240, 300, 360, 480];

/** Durations of a repeat rule's occurrences: 15 to 180 minutes in steps of 15. */
export const REPEAT_DURATIONS: readonly number[] = Array.from({ length: 12 }, (_, i) => (i + 1) * 15);

/** The largest preset below `value`, or null at or under the smallest preset (minus disabled). */
export function presetBelow(value: number, presets: readonly number[]): number | null {
  if (value <= presets[0]) return null;
  let found: number | null = null;
  for (const preset of presets) if (preset < value) found = preset;
  return found;
}

/** The smallest preset above `value`, or null at or over the largest preset (plus disabled). */
export function presetAbove(value: number, presets: readonly number[]): number | null {
  if (value >= presets[presets.length - 1]) return null;
  return presets.find((preset) => preset > value) ?? null;
}

/** The duration a binding dialog starts at: the binding's, or 30 minutes when it has none. */
export function startingDuration(minutes: number): number {
  return minutes > 0 ? minutes : 30;
}

// ---------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------

export interface DateBounds {
  min?: string;
  max?: string;
}

/** Whether a date field's value may be saved: a date key within the (inclusive) bounds. */
export function isSavableDate(value: string, bounds: DateBounds = {}): boolean {
  if (!isDateKeyParam(value)) return false;
  if (bounds.min && value < bounds.min) return false;
  if (bounds.max && value > bounds.max) return false;
  return true;
}

/** The four uses of the date dialog. */
export type DateDialogUse = "deadline" | "postpone" | "creation" | "closing";

export interface DateDialogPlan {
  /** The date the field starts at. */
  initial: string;
  bounds: DateBounds;
  /** The change a save sends for the chosen date. */
  save: (date: string) => TaskChange;
  /** The change the delete button sends; null when the dialog has no delete button. */
  remove: TaskChange | null;
}

/** What a date dialog starts at, allows and sends, for one task and use. */
export function dateDialogPlan(task: Task, use: DateDialogUse, today: string = todayKey()): DateDialogPlan {
  switch (use) {
    case "deadline":
      return {
        initial: task.deadlineAt ? datePartOf(task.deadlineAt) : today,
        bounds: {},
        save: (date) => deadlineChange(date),
        remove: task.deadlineAt ? deadlineChange(null) : null,
      };
    case "postpone":
      return {
        initial: postponedUntil(task) ?? shiftDateKey(today, 1),
        bounds: {},
        save: (date) => postponeChange(task, date),
        remove: hasFlag(task.flags, TaskFlag.Postponed) ? unpostponeChange(task) : null,
      };
    case "creation": {
      const { creation } = metaDateBounds(task, today);
      return {
        initial: datePartOf(task.createdAt),
        bounds: creation,
        save: (date) => creationDateChange(task, date),
        remove: null,
      };
    }
    case "closing": {
      const { closing } = metaDateBounds(task, today);
      return {
        initial: task.closedAt ? datePartOf(task.closedAt) : today,
        bounds: closing,
        save: (date) => closingDateChange(date),
        remove: null,
      };
    }
  }
}

// ---------------------------------------------------------------------------
// Title
// ---------------------------------------------------------------------------

/** The title a commit sends: the trimmed text when it is not blank and differs, else null (nothing). */
export function titleToCommit(draft: string, current: string): string | null {
  const text = draft.trim();
  return text === "" || text === current ? null : text;
}

// ---------------------------------------------------------------------------
// Bindings
// ---------------------------------------------------------------------------

/** Where a binding starts, as date key and minutes of the day (all day at 0): wall-clock order on every day. */
function startOrder(binding: CalendarBinding): [string, number] {
  return [datePartOf(binding.date), binding.time ? (minutesOfTimeKey(binding.time) ?? 0) : 0];
}

/** A task's bindings, latest first. */
export function bindingsLatestFirst(bindings: readonly CalendarBinding[]): CalendarBinding[] {
  return [...bindings].sort((a, b) => {
    const [dateA, minutesA] = startOrder(a);
    const [dateB, minutesB] = startOrder(b);
    return dateA !== dateB ? (dateA < dateB ? 1 : -1) : minutesB - minutesA;
  });
}

/**
 * The selected binding among the task's current ones: the one with the selected id; else, for an
 * occurrence of a rule, that rule's binding of the same date (a materialised occurrence takes the place
 * of the generated one under another id); else the selection as it was.
 */
export function resolveSelectedBinding(
  selected: CalendarBinding | null,
  bindings: readonly CalendarBinding[],
): CalendarBinding | null {
  if (!selected) return null;
  const byId = bindings.find((b) => b.id === selected.id);
  if (byId) return byId;
  if (selected.repeatId) {
    const date = datePartOf(selected.date);
    const sameOccurrence = bindings.find(
      (b) =>
        b.repeatId === selected.repeatId &&
        (datePartOf(b.date) === date || (b.occurrenceDate != null && datePartOf(b.occurrenceDate) === date)),
    );
    if (sameOccurrence) return sameOccurrence;
  }
  return selected;
}

// ---------------------------------------------------------------------------
// Repeat rules
// ---------------------------------------------------------------------------

export const DEFAULT_TIME = "09:00";
const DEFAULT_RULE_DAYS = Weekday.Monday | Weekday.Wednesday | Weekday.Friday;
const DEFAULT_DAY_OF_MONTH = 1;
const DEFAULT_RULE_DURATION = 30;

/** The repeat dialog's working values. */
export interface RepeatDraft {
  kind: RepeatKind;
  days: number;
  dayOfMonth: number;
  timeOfDay: string;
  durationMinutes: number;
  untilDate: string | null;
  showInPlan: boolean;
  showMissed: boolean;
}

/** Where the repeat dialog starts: the rule's values, or a new weekly rule's defaults. */
export function repeatDraftOf(rule: BindingRepeat | null): RepeatDraft {
  if (!rule) {
    return {
      kind: RepeatKind.Weekly,
      days: DEFAULT_RULE_DAYS,
      dayOfMonth: DEFAULT_DAY_OF_MONTH,
      timeOfDay: DEFAULT_TIME,
      durationMinutes: DEFAULT_RULE_DURATION,
      untilDate: null,
      showInPlan: false,
      showMissed: false,
    };
  }
  return {
    kind: rule.kind,
    days: rule.days > 0 ? rule.days : DEFAULT_RULE_DAYS,
    dayOfMonth: rule.dayOfMonth ?? DEFAULT_DAY_OF_MONTH,
    timeOfDay: rule.timeOfDay ?? DEFAULT_TIME,
    durationMinutes: rule.durationMinutes > 0 ? rule.durationMinutes : DEFAULT_RULE_DURATION,
    untilDate: rule.untilDate,
    showInPlan: rule.showInPlan,
    showMissed: rule.showMissed,
  };
}

/** A weekly rule needs at least one day. */
export function canSaveRepeat(draft: RepeatDraft): boolean {
  return draft.kind === RepeatKind.Monthly || draft.days !== 0;
}

/** The nine fields a save sends: the kind's own fields, the other kind's cleared, the reminder kept. */
export function repeatFieldsOf(draft: RepeatDraft, rule: BindingRepeat | null): RepeatFields {
  const weekly = draft.kind === RepeatKind.Weekly;
  return {
    kind: draft.kind,
    days: weekly ? draft.days : 0,
    dayOfMonth: weekly ? null : draft.dayOfMonth,
    timeOfDay: weekly ? draft.timeOfDay : null,
    durationMinutes: draft.durationMinutes,
    reminderMinutes: rule ? rule.reminderMinutes : null,
    untilDate: draft.untilDate,
    showMissed: draft.showMissed,
    showInPlan: draft.showInPlan,
  };
}

/** The reminder offsets offered, in minutes before the start; null is no reminder. */
const REMINDER_OFFSETS: readonly (number | null)[] = [null, 0, 5, 10, 15, 30, 60];

/** The offered offsets, with a stored one that is not among them kept in its place in the order. */
export function reminderChoices(current: number | null): (number | null)[] {
  if (REMINDER_OFFSETS.includes(current) || current === null || current < 0) return [...REMINDER_OFFSETS];
  const offsets = [...REMINDER_OFFSETS.filter((m): m is number => m !== null), current].sort((a, b) => a - b);
  return [null, ...offsets];
}
