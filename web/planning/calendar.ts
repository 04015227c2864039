// Calendar arithmetic and calendar labels.
//
// Every date the planner shows, stores or sends is a local calendar date of the
// device, exchanged as text:
//   date key  "YYYY-MM-DD"  a local calendar date
//   time key  "HH:MM"       a local time of day
//   week key  the date key of the week's Monday
// Keys are built from the local calendar fields of a Date and parsed back into
// local date-times; no time-zone conversion is made anywhere. Weeks run Monday
// to Sunday in every language. Day arithmetic moves by calendar days (through
// the Date constructor's field normalisation), never by multiples of 24 hours,
// so daylight-saving changes cannot move a date.
//
// Everything here is a pure function of its inputs; functions that depend on
// the clock take an injectable `now`.

import { fill, pluralForm, type Locale } from "@/i18n";

export type { Locale };

/** Catalogue keys that the texts built here are made of. */
export type CalendarTextKey =
  | "week.allDay"
  | "week.durationMin"
  | "week.durationHour"
  | "week.monthlyOn"
  | "week.everyDay"
  | "week.onWeekdays"
  | "week.onWeekends"
  | "week.timesPerWeekOne"
  | "week.timesPerWeekFew"
  | "week.timesPerWeekMany";

/** A catalogue lookup: the `t` of the language context fits here. */
export type Lookup = (key: CalendarTextKey) => string;

const DAY_MS = 86_400_000;
const THIN_SPACE = "\u2009";
const EN_DASH = "\u2013";
/** Thin space, en dash, thin space: the separator of week ranges. */
export const RANGE_SEPARATOR = `${THIN_SPACE}${EN_DASH}${THIN_SPACE}`;

// ---------------------------------------------------------------------------
// Keys and conversions
// ---------------------------------------------------------------------------

function pad2(n: number): string {
  return n < 10 ? `0${n}` : String(n);
}

function pad4(n: number): string {
  return String(n).padStart(4, "0");
}

/** Local midnight of the given calendar fields; month and day may overflow. */
function localDate(year: number, monthIndex: number, day: number): Date {
  // The Date constructor maps years 0..99 to 1900..1999; setFullYear does not.
  const d = new Date(2000, 0, 1);
  d.setFullYear(year, monthIndex, day);
  d.setHours(0, 0, 0, 0);
  return d;
}

/** The date key of a date-time, from its local calendar fields. */
export function dateKeyOf(date: Date): string {
  return `${pad4(date.getFullYear())}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

/** The time key of a date-time, from its local hours and minutes. */
export function timeKeyOf(date: Date): string {
  return `${pad2(date.getHours())}:${pad2(date.getMinutes())}`;
}

/** Today's date key on the device clock. */
export function todayKey(now: Date = new Date()): string {
  return dateKeyOf(now);
}

/** The date part of a date key or a timestamp ("2026-01-05T10:00:00Z" → "2026-01-05"). */
export function datePartOf(value: string): string {
  return value.slice(0, 10);
}

/**
 * Local midnight of a date key. Only the first ten characters are read, so a
 * timestamp gives its written date. Overflowing months and days carry into the
 * following months and years ("2026-13-01" is 1 January 2027); text that is
 * not a date key gives an invalid Date.
 */
export function parseDateKey(key: string): Date {
  const part = datePartOf(key);
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(part);
  if (!m) return new Date(Number.NaN);
  return localDate(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
}

/** A date key received from outside (an address parameter) counts only in this exact form. */
export function isDateKeyParam(value: unknown): value is string {
  return typeof value === "string" && /^\d{4}-\d{2}-\d{2}$/.test(value);
}

/** The local date-time a binding starts at; without a time, local midnight of its date. */
export function bindingStart(date: string, time?: string | null): Date {
  const start = parseDateKey(date);
  if (!time) return start;
  const m = /^(\d{1,2}):(\d{2})/.exec(time);
  if (!m) return start;
  return new Date(start.getFullYear(), start.getMonth(), start.getDate(), Number(m[1]), Number(m[2]));
}

/** The minutes after midnight of a time key ("09:05" → 545); null for text that is not one. */
export function minutesOfTimeKey(time: string): number | null {
  const m = /^(\d{1,2}):(\d{2})/.exec(time);
  return m ? Number(m[1]) * 60 + Number(m[2]) : null;
}

/**
 * A wall-clock time of day, minutes after midnight (later days wrap round), on a day without clock changes:
 * what time labels are formatted from, so that a time skipped on its own date (spring forward) still reads
 * as written.
 */
function timeOfDay(minutes: number): Date {
  return new Date(2000, 0, 1, 0, minutes);
}

/** The same wall-clock time n calendar days later (earlier when n < 0). */
export function addDays(date: Date, n: number): Date {
  const d = new Date(date.getTime());
  d.setDate(d.getDate() + n);
  return d;
}

/** The date key n calendar days after a date key (before it when n < 0). */
export function shiftDateKey(key: string, n: number): string {
  const d = parseDateKey(key);
  return dateKeyOf(localDate(d.getFullYear(), d.getMonth(), d.getDate() + n));
}

/** Local midnight of the Monday of a date's week. */
export function mondayOf(date: Date): Date {
  const weekday = date.getDay(); // 0 = Sunday
  const back = weekday === 0 ? 6 : weekday - 1;
  return localDate(date.getFullYear(), date.getMonth(), date.getDate() - back);
}

/** The week key (date key of the Monday) of a date's week; a Sunday belongs to the week begun six days earlier. */
export function weekKeyOf(date: Date): string {
  return dateKeyOf(mondayOf(date));
}

/** The week key n weeks after the week of a date key; any day of a week stands for its week. */
export function shiftWeek(key: string, n: number): string {
  const d = parseDateKey(key);
  return weekKeyOf(localDate(d.getFullYear(), d.getMonth(), d.getDate() + 7 * n));
}

/** The first and last days the calendar can show: four-digit years of the common era. */
const FIRST_DAY = "0001-01-01";
const LAST_DAY = "9999-12-31";

/**
 * Whether a `date` address parameter names a day whose whole week the calendar can show: the date-key
 * form, its overflow carried, landing in a week within years 0001 to 9999 ("0000-00-00" does not).
 */
export function isShowableDateParam(value: unknown): value is string {
  if (!isDateKeyParam(value)) return false;
  const day = parseDateKey(value);
  const year = day.getFullYear();
  if (!(year >= 1 && year <= 9999)) return false;
  const monday = mondayOf(day);
  const sunday = addDays(monday, 6);
  return dateKeyOf(monday) >= FIRST_DAY && sunday.getFullYear() <= 9999 && dateKeyOf(sunday) <= LAST_DAY;
}

/** The week key of the week to show for an optional `date` address parameter. */
export function weekKeyOfParam(date: unknown, now: Date = new Date()): string {
  return weekKeyOf(isShowableDateParam(date) ? parseDateKey(date) : now);
}

/** The seven date keys, Monday to Sunday, of a date's week. */
export function weekDateKeys(date: Date): string[] {
  const monday = mondayOf(date);
  const keys: string[] = [];
  for (let i = 0; i < 7; i++) {
    keys.push(dateKeyOf(localDate(monday.getFullYear(), monday.getMonth(), monday.getDate() + i)));
  }
  return keys;
}

function dayNumber(date: Date): number {
  // A count of calendar days from the local fields; used only for differences.
  return Math.floor(Date.UTC(date.getFullYear(), date.getMonth(), date.getDate()) / DAY_MS);
}

/**
 * The day index of a date-time inside the week that begins on `monday`: 0 for
 * Monday … 6 for Sunday; anything else lies outside the week. Counted in
 * calendar days, so a week that contains a daylight-saving change still puts
 * next Monday's midnight at 7.
 */
export function dayOffset(monday: Date, date: Date): number {
  return dayNumber(date) - dayNumber(monday);
}

/** True when both date-times fall on the same local calendar day. */
export function isSameDay(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}

// ---------------------------------------------------------------------------
// Day sets
// ---------------------------------------------------------------------------

/** A set of weekdays as bits, Monday 1 to Sunday 64. */
export type WeekdaySet = number;

export const Weekday = {
  Monday: 1,
  Tuesday: 2,
  Wednesday: 4,
  Thursday: 8,
  Friday: 16,
  Saturday: 32,
  Sunday: 64,
} as const;
export type Weekday = (typeof Weekday)[keyof typeof Weekday];

/** The day bits in week order, Monday first. */
export const WEEKDAYS: readonly Weekday[] = [
  Weekday.Monday,
  Weekday.Tuesday,
  Weekday.Wednesday,
  Weekday.Thursday,
  Weekday.Friday,
  Weekday.Saturday,
  Weekday.Sunday,
];

export const WORKING_DAYS: WeekdaySet = 31;
export const WEEKEND: WeekdaySet = 96;
export const EVERY_DAY: WeekdaySet = 127;

/** The bit of a date's weekday. */
export function weekdayOf(date: Date): Weekday {
  const weekday = date.getDay(); // 0 = Sunday
  return WEEKDAYS[weekday === 0 ? 6 : weekday - 1];
}

export function hasWeekday(set: WeekdaySet, day: Weekday): boolean {
  return (set & day) !== 0;
}

export function toggleWeekday(set: WeekdaySet, day: Weekday): WeekdaySet {
  return set ^ day;
}

/** Day labels of repeat rules and day pickers, Monday first; fixed per language. */
export const WEEKDAY_LABELS: Readonly<Record<Locale, readonly string[]>> = {
  en: ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"],
  ru: ["Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"],
  it: ["Lun", "Mar", "Mer", "Gio", "Ven", "Sab", "Dom"],
};

// ---------------------------------------------------------------------------
// Locale formatting
// ---------------------------------------------------------------------------

/** The date formatters built so far, by language and then by their options; each is built on first use. */
const formatters = new Map<Locale, Map<string, Intl.DateTimeFormat>>();

/** The options of a formatter as one key: its fields in a fixed order, whatever order they were written in. */
function optionsKey(options: Intl.DateTimeFormatOptions): string {
  return `${options.weekday ?? ""}|${options.year ?? ""}|${options.month ?? ""}|${options.day ?? ""}|${options.hour ?? ""}|${options.minute ?? ""}`;
}

function formatter(locale: Locale, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  let byOptions = formatters.get(locale);
  if (!byOptions) {
    byOptions = new Map();
    formatters.set(locale, byOptions);
  }
  const id = optionsKey(options);
  let f = byOptions.get(id);
  if (!f) {
    f = new Intl.DateTimeFormat(locale, options);
    byOptions.set(id, f);
  }
  return f;
}

/** The formats the calendar's week shows on its first frame: its range, day headers, hours and times. */
const WEEK_FORMATS: readonly Intl.DateTimeFormatOptions[] = [
  { month: "short" },
  { weekday: "short" },
  { day: "numeric", month: "short" },
  { hour: "numeric" },
  { hour: "2-digit", minute: "2-digit" },
];

/**
 * Builds the formatters the calendar's week needs in a language, ahead of its first frame (the first one
 * built in a language costs the most, as the language's data is read then).
 */
export function prepareWeekFormatters(locale: Locale): void {
  for (const options of WEEK_FORMATS) formatter(locale, options);
}

function format(date: Date, locale: Locale, options: Intl.DateTimeFormatOptions): string {
  return formatter(locale, options).format(date);
}

function dropTrailingDot(text: string): string {
  return text.endsWith(".") ? text.slice(0, -1) : text;
}

export type MonthStyle = "lower" | "capitalised";

/** The month of a date as three letters: "jan" / "Jan", "янв" / "Янв", "gen" / "Gen". */
export function shortMonth(date: Date, locale: Locale, style: MonthStyle = "lower"): string {
  const name = Array.from(dropTrailingDot(format(date, locale, { month: "short" })))
    .slice(0, 3)
    .join("");
  if (style === "lower") return name.toLocaleLowerCase(locale);
  const [first = "", ...rest] = Array.from(name);
  return first.toLocaleUpperCase(locale) + rest.join("");
}

function weekBounds(weekKey: string): { mon: Date; sun: Date } {
  const mon = mondayOf(parseDateKey(weekKey));
  return { mon, sun: localDate(mon.getFullYear(), mon.getMonth(), mon.getDate() + 6) };
}

/**
 * The lower-case week label of the calendar header: "jan 5 – 11",
 * "jan 26 – feb 1", "dec 28, 2026 – jan 3, 2027"; day first outside English
 * ("5 – 11 янв"). A week outside the current year ends with its year.
 */
export function weekRangeLabel(weekKey: string, locale: Locale, now: Date = new Date()): string {
  const { mon, sun } = weekBounds(weekKey);
  const m1 = shortMonth(mon, locale);
  const m2 = shortMonth(sun, locale);
  const d1 = mon.getDate();
  const d2 = sun.getDate();
  const y1 = mon.getFullYear();
  const y2 = sun.getFullYear();
  const english = locale === "en";
  const pair = (d: number, m: string) => (english ? `${m} ${d}` : `${d} ${m}`);
  const suffix = (y: number) => (y === now.getFullYear() ? "" : `, ${y}`);

  if (y1 !== y2) {
    return `${pair(d1, m1)}, ${y1}${RANGE_SEPARATOR}${pair(d2, m2)}, ${y2}`;
  }
  if (mon.getMonth() === sun.getMonth()) {
    const core = english ? `${m1} ${d1}${RANGE_SEPARATOR}${d2}` : `${d1}${RANGE_SEPARATOR}${d2} ${m1}`;
    return core + suffix(y1);
  }
  return `${pair(d1, m1)}${RANGE_SEPARATOR}${pair(d2, m2)}${suffix(y1)}`;
}

/**
 * The capitalised week label of the review screens, month before day in every
 * language: "Jan 5 – 11", "2025 Dec 1 – 7", "2025 Dec 29 – 2026 Jan 4".
 */
export function weekTitleLabel(weekKey: string, locale: Locale, now: Date = new Date()): string {
  const { mon, sun } = weekBounds(weekKey);
  const m1 = shortMonth(mon, locale, "capitalised");
  const m2 = shortMonth(sun, locale, "capitalised");
  const d1 = mon.getDate();
  const d2 = sun.getDate();
  const y1 = mon.getFullYear();
  const y2 = sun.getFullYear();

  if (y1 !== y2) return `${y1} ${m1} ${d1}${RANGE_SEPARATOR}${y2} ${m2} ${d2}`;
  const core =
    mon.getMonth() === sun.getMonth() ? `${m1} ${d1}${RANGE_SEPARATOR}${d2}` : `${m1} ${d1}${RANGE_SEPARATOR}${m2} ${d2}`;
  return y1 === now.getFullYear() ? core : `${y1} ${core}`;
}

/** Calendar column header, first line: the short weekday ("Mon", "пн", "lun"). */
export function dayHeaderWeekday(date: Date, locale: Locale): string {
  return format(date, locale, { weekday: "short" });
}

/** Calendar column header, second line: day and short month ("Jan 5", "5 янв", "5 gen"). */
export function dayHeaderDate(date: Date, locale: Locale): string {
  return dropTrailingDot(format(date, locale, { day: "numeric", month: "short" }));
}

/** Label of an hour on the calendar's time axis ("9 AM", "9", "15"). */
export function hourLabel(hour: number, locale: Locale): string {
  return format(new Date(2000, 0, 1, hour), locale, { hour: "numeric" }).replaceAll(":00", "");
}

/** A group date of the task lists: two-letter weekday and day with short month ("Mo, Jan 5"). */
export function listDateLabel(dateKey: string, locale: Locale): string {
  const date = parseDateKey(dateKey);
  const weekday = Array.from(dropTrailingDot(format(date, locale, { weekday: "short" })))
    .slice(0, 2)
    .join("");
  return `${weekday}, ${format(date, locale, { day: "numeric", month: "short" })}`;
}

/** A time key as the task lists show it ("9:05 AM", "9:05"). */
export function listTimeLabel(timeKey: string, locale: Locale): string {
  return format(bindingStart("2000-01-01", timeKey), locale, { hour: "numeric", minute: "2-digit" });
}

/**
 * A date key as its local calendar date; a timestamp with a time part as the
 * local date of that moment.
 */
function dateOfValue(value: string): Date {
  if (value.length > 10) {
    const moment = new Date(value);
    if (!Number.isNaN(moment.getTime())) return moment;
  }
  return parseDateKey(value);
}

/** A date in the task editor: day and short month ("Jan 5", "5 янв.", "5 gen"). */
export function editorDateLabel(value: string, locale: Locale): string {
  return format(dateOfValue(value), locale, { day: "numeric", month: "short" });
}

/** A creation or closing date in the task editor; the year is added when it is not the current one. */
export function metaDateLabel(value: string, locale: Locale, now: Date = new Date()): string {
  const date = dateOfValue(value);
  const options: Intl.DateTimeFormatOptions =
    date.getFullYear() === now.getFullYear()
      ? { day: "numeric", month: "short" }
      : { day: "numeric", month: "short", year: "numeric" };
  return format(date, locale, options);
}

/** A binding's date in the task editor: day, short month and short weekday ("Jan 5 Mon"). */
export function bindingDateLabel(dateKey: string, locale: Locale): string {
  const date = parseDateKey(dateKey);
  return `${format(date, locale, { day: "numeric", month: "short" })} ${format(date, locale, { weekday: "short" })}`;
}

/** A local time with two-digit hour and minute ("09:05 AM", "09:05"). */
export function clockLabel(date: Date, locale: Locale): string {
  return format(date, locale, { hour: "2-digit", minute: "2-digit" });
}

// ---------------------------------------------------------------------------
// Catalogue texts
// ---------------------------------------------------------------------------

/** A duration in minutes: "45m", "1h", "1h 30m" (in the catalogue's words). */
export function durationText(minutes: number, t: Lookup): string {
  if (minutes < 60) return fill(t("week.durationMin"), { n: minutes });
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  const text = fill(t("week.durationHour"), { n: hours });
  return rest > 0 ? `${text} ${fill(t("week.durationMin"), { n: rest })}` : text;
}

/** The part of a binding that its time texts read. */
export interface TimedPlacement {
  date: string;
  time?: string | null;
  durationMinutes: number;
}

/** A binding's time span: "All day", "09:00", or "09:00–10:30". */
export function bindingTimeText(binding: TimedPlacement, locale: Locale, t: Lookup): string {
  if (!binding.time) return t("week.allDay");
  const start = minutesOfTimeKey(binding.time) ?? 0;
  const text = clockLabel(timeOfDay(start), locale);
  if (!(binding.durationMinutes > 0)) return text;
  return `${text}${EN_DASH}${clockLabel(timeOfDay(start + binding.durationMinutes), locale)}`;
}

/** A binding's time in the list of a task's bindings: "All day", "09:00", or "09:00 · 1h 30m". */
export function bindingListTimeText(binding: TimedPlacement, locale: Locale, t: Lookup): string {
  if (!binding.time) return t("week.allDay");
  const text = clockLabel(timeOfDay(minutesOfTimeKey(binding.time) ?? 0), locale);
  return binding.durationMinutes > 0 ? `${text} · ${durationText(binding.durationMinutes, t)}` : text;
}

/** The part of a repeat rule that its summary reads; kind 0 is weekly, 1 monthly. */
export interface RepeatPattern {
  kind: number;
  days: WeekdaySet;
  dayOfMonth?: number | null;
}

const MONTHLY = 1;

/** One line for a repeat rule: "Monthly on day 15", "Every day", "Weekdays", "Weekends", "Mon, Wed, Fri". */
export function repeatSummaryText(rule: RepeatPattern, locale: Locale, t: Lookup): string {
  if (rule.kind === MONTHLY) return fill(t("week.monthlyOn"), { day: rule.dayOfMonth ?? 1 });
  if (rule.days === EVERY_DAY) return t("week.everyDay");
  if (rule.days === WORKING_DAYS) return t("week.onWeekdays");
  if (rule.days === WEEKEND) return t("week.onWeekends");
  const labels = WEEKDAY_LABELS[locale];
  return WEEKDAYS.flatMap((day, i) => (hasWeekday(rule.days, day) ? [labels[i]] : [])).join(", ");
}

/** The catalogue key of the tracker line for a weekly target, by the language's plural category. */
export function trackerCountKey(
  count: number,
  locale: Locale,
): "week.timesPerWeekOne" | "week.timesPerWeekFew" | "week.timesPerWeekMany" {
  return `week.timesPerWeek${pluralForm(locale, count)}`;
}

/** The tracker line with its count filled in: "Tracker: 3 times a week". */
export function trackerCountText(count: number, locale: Locale, t: Lookup): string {
  return fill(t(trackerCountKey(count, locale)), { n: count });
}
