// Yearly dates (birthdays, anniversaries, memorials): the record as the service exchanges it, and the
// arithmetic of their occurrences. All dates are local calendar dates; "today" is local midnight.
//
// 29 February falls on 28 February in common years: the day is clamped to the length of its month in the
// year of the occurrence, so the date stays in its month.

import { dateKeyOf } from "@/planning/calendar";

export const AnniversaryKind = { Birthday: 0, Anniversary: 1, Memorial: 2 } as const;
export type AnniversaryKind = (typeof AnniversaryKind)[keyof typeof AnniversaryKind];

export const ANNIVERSARY_KINDS: readonly AnniversaryKind[] = [
  AnniversaryKind.Birthday,
  AnniversaryKind.Anniversary,
  AnniversaryKind.Memorial,
];

/** A task the service creates `leadDays` days before each occurrence. */
export interface ReminderTask {
  /** Null until stored. */
  id: string | null;
  leadDays: number;
  /** Empty: the date's title stands in. */
  text: string;
  priority: number;
  sortOrder: number;
}

export interface Anniversary {
  id: string;
  title: string;
  /** 1 to 12. */
  month: number;
  /** 1 to the length of the month in a leap year. */
  day: number;
  /** Year of origin (birth, wedding); null when not known. */
  year: number | null;
  kind: number;
  note: string | null;
  sortOrder: number;
  lifeRoleId: string | null;
  tasks: ReminderTask[];
  /** Years whose occurrence is hidden from the calendar and the plan. */
  hiddenYears: number[];
}

/** What is sent on create and update: the record without its id. */
export type AnniversaryForm = Omit<Anniversary, "id">;

/** One year's occurrence of a date. */
export interface Occurrence {
  anniversary: Anniversary;
  /** Local midnight of the day. */
  date: Date;
  dateKey: string;
  year: number;
  /** Years since the year of origin; null when that is unknown. */
  age: number | null;
}

/** Days in a month (1..12) of a year. */
function monthLength(year: number, month: number): number {
  return new Date(year, month, 0).getDate();
}

/** The longest a month can be (in a leap year): the days a date may be set to. */
export function maxDayOf(month: number): number {
  return monthLength(2024, month);
}

/** The date in a year, local midnight; a day past the month's end (29 February) lands on its last day. */
function dateInYear(year: number, month: number, day: number): Date {
  const d = new Date(year, month - 1, 1);
  d.setFullYear(year); // years below 100 too
  d.setDate(Math.min(day, monthLength(year, month)));
  return d;
}

function midnight(now: Date): Date {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate());
}

function ageIn(anniversary: Pick<Anniversary, "year">, year: number): number | null {
  return anniversary.year === null ? null : year - anniversary.year;
}

export function isHiddenYear(anniversary: Pick<Anniversary, "hiddenYears">, year: number): boolean {
  return anniversary.hiddenYears.includes(year);
}

/** The occurrence of a date in a year (hidden or not). */
export function occurrenceIn(anniversary: Anniversary, year: number): Occurrence {
  const date = dateInYear(year, anniversary.month, anniversary.day);
  return { anniversary, date, dateKey: dateKeyOf(date), year, age: ageIn(anniversary, year) };
}

/** The next occurrence from today on (today's counts); hidden years are not considered. */
export function nextOccurrence(anniversary: Anniversary, now: Date): Occurrence {
  const today = midnight(now);
  const thisYear = occurrenceIn(anniversary, today.getFullYear());
  return thisYear.date < today ? occurrenceIn(anniversary, today.getFullYear() + 1) : thisYear;
}

/** The dates ordered by their next occurrence, earliest first; equal days keep their order. */
export function orderByNextOccurrence(list: readonly Anniversary[], now: Date): Anniversary[] {
  return list
    .map((anniversary) => ({ anniversary, time: nextOccurrence(anniversary, now).date.getTime() }))
    .sort((a, b) => a.time - b.time)
    .map((x) => x.anniversary);
}

/**
 * The occurrences that are not hidden between two days, both included (taken at local midnight), earliest
 * first; occurrences on the same day keep the order of the list.
 */
export function occurrencesInRange(list: readonly Anniversary[], first: Date, last: Date): Occurrence[] {
  const from = midnight(first);
  const to = midnight(last);
  const found: Occurrence[] = [];
  for (const anniversary of list) {
    for (let year = from.getFullYear(); year <= to.getFullYear(); year++) {
      if (isHiddenYear(anniversary, year)) continue;
      const occurrence = occurrenceIn(anniversary, year);
      if (occurrence.date >= from && occurrence.date <= to) found.push(occurrence);
    }
  }
  return found.sort((a, b) => a.date.getTime() - b.date.getTime());
}

/** How many days ahead of today the task lists show the dates to come. */
const LIST_DAYS_AHEAD = 30;

/** The occurrences the task lists show among their days: from today to 30 days ahead. */
export function listOccurrences(list: readonly Anniversary[], now: Date): Occurrence[] {
  const today = midnight(now);
  const last = new Date(today.getFullYear(), today.getMonth(), today.getDate() + LIST_DAYS_AHEAD);
  return occurrencesInRange(list, today, last);
}

/** Day and full month name, in a leap year so that 29 February shows as such ("29 February", "29 февраля"). */
export function dayMonthLabel(month: number, day: number, locale: string): string {
  return new Intl.DateTimeFormat(locale, { day: "numeric", month: "long" }).format(new Date(2024, month - 1, day));
}

/** Weekday, day and full month name of an occurrence. */
export function occurrenceDateLabel(date: Date, locale: string): string {
  return new Intl.DateTimeFormat(locale, { weekday: "long", day: "numeric", month: "long" }).format(date);
}

/** The full month names 1..12 as a list shows them ("January", "январь"). */
export function monthNames(locale: string): string[] {
  const format = new Intl.DateTimeFormat(locale, { month: "long" });
  return Array.from({ length: 12 }, (_, i) => format.format(new Date(2024, i, 1)));
}

/** A new date: today's month and day, a birthday, nothing else. */
export function newAnniversary(now: Date): AnniversaryForm {
  return {
    title: "",
    month: now.getMonth() + 1,
    day: now.getDate(),
    year: null,
    kind: AnniversaryKind.Birthday,
    note: null,
    sortOrder: 0,
    lifeRoleId: null,
    tasks: [],
    hiddenYears: [],
  };
}

/** A new reminder task: two weeks ahead when it is the first, a day ahead otherwise. */
export function newReminderTask(existing: readonly ReminderTask[]): ReminderTask {
  return { id: null, leadDays: existing.length === 0 ? 14 : 1, text: "", priority: 0, sortOrder: 0 };
}

/** The lead days typed into a field: a whole number, 0 when below 0 or unreadable. */
export function readLeadDays(text: string): number {
  const n = Math.trunc(Number(text));
  return Number.isFinite(n) && n > 0 ? n : 0;
}

/** The year typed into a field: null when empty or unreadable. */
export function readYear(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  const n = Math.trunc(Number(trimmed));
  return Number.isFinite(n) ? n : null;
}

/** A month chosen: the day clamped to that month's length in a leap year (31 January → 30 April). */
export function withMonth<T extends Pick<Anniversary, "month" | "day">>(form: T, month: number): T {
  return { ...form, month, day: Math.min(form.day, maxDayOf(month)) };
}

/**
 * What a save sends: title and note trimmed (an empty note is null); reminder rows left without text are
 * dropped unless already stored (then the title stands in for their text).
 */
export function formToSave(form: AnniversaryForm): AnniversaryForm {
  const note = form.note?.trim() ?? "";
  return {
    ...form,
    title: form.title.trim(),
    note: note === "" ? null : note,
    sortOrder: 0,
    tasks: form.tasks
      .map((task) => ({ ...task, text: task.text.trim(), sortOrder: 0 }))
      .filter((task) => task.text !== "" || task.id !== null),
  };
}

/** The writable form of a stored date. */
export function formOf(anniversary: Anniversary | AnniversaryForm): AnniversaryForm {
  const { title, month, day, year, kind, note, sortOrder, lifeRoleId, tasks, hiddenYears } = anniversary;
  return { title, month, day, year, kind, note, sortOrder, lifeRoleId, tasks, hiddenYears };
}
