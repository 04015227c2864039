// These cases must hold in every time zone: run them under a few, e.g.
//   TZ=America/New_York npx vitest run planning/calendar
//   TZ=Europe/Rome npx vitest run planning/calendar
//   TZ=Asia/Tokyo npx vitest run planning/calendar
import { describe, expect, it, vi } from "vitest";
import {
  EVERY_DAY,
  RANGE_SEPARATOR,
  WEEKDAYS,
  WEEKEND,
  WORKING_DAYS,
  Weekday,
  bindingDateLabel,
  bindingListTimeText,
  bindingStart,
  bindingTimeText,
  dateKeyOf,
  dayHeaderDate,
  dayHeaderWeekday,
  dayOffset,
  durationText,
  editorDateLabel,
  hourLabel,
  isDateKeyParam,
  isSameDay,
  listDateLabel,
  listTimeLabel,
  metaDateLabel,
  parseDateKey,
  repeatSummaryText,
  shiftDateKey,
  shiftWeek,
  shortMonth,
  timeKeyOf,
  todayKey,
  toggleWeekday,
  trackerCountKey,
  trackerCountText,
  weekDateKeys,
  weekKeyOf,
  weekKeyOfParam,
  weekRangeLabel,
  weekTitleLabel,
  weekdayOf,
  type CalendarTextKey,
  type Locale,
  type Lookup,
} from "./calendar";

/** A local date-time; months are 1-based here to keep the tables readable. */
function at(y: number, mo: number, d: number, h = 0, mi = 0): Date {
  return new Date(y, mo - 1, d, h, mi);
}

/** Texts of the catalogue that the calendar texts are made of. */
const catalogue: Record<Locale, Record<CalendarTextKey, string>> = {
  en: {
    "week.allDay": "All day",
    "week.durationMin": "{n}m",
    "week.durationHour": "{n}h",
    "week.monthlyOn": "Monthly on day {day}",
    "week.everyDay": "Every day",
    "week.onWeekdays": "Weekdays",
    "week.onWeekends": "Weekends",
    "week.timesPerWeekOne": "Tracker: once a week",
    "week.timesPerWeekFew": "Tracker: {n} times a week",
    "week.timesPerWeekMany": "Tracker: {n} times a week",
  },
  ru: {
    "week.allDay": "Весь день",
    "week.durationMin": "{n} мин",
    "week.durationHour": "{n} ч",
    "week.monthlyOn": "Ежемесячно, {day}-го",
    "week.everyDay": "Каждый день",
    "week.onWeekdays": "По будням",
    "week.onWeekends": "По выходным",
    "week.timesPerWeekOne": "Трекер: {n} раз в неделю",
    "week.timesPerWeekFew": "Трекер: {n} раза в неделю",
    "week.timesPerWeekMany": "Трекер: {n} раз в неделю",
  },
  it: {
    "week.allDay": "Tutto il giorno",
    "week.durationMin": "{n} min",
    "week.durationHour": "{n} h",
    "week.monthlyOn": "Ogni mese, il {day}",
    "week.everyDay": "Ogni giorno",
    "week.onWeekdays": "Giorni feriali",
    "week.onWeekends": "Fine settimana",
    "week.timesPerWeekOne": "Tracker: una volta a settimana",
    "week.timesPerWeekFew": "Tracker: {n} volte a settimana",
    "week.timesPerWeekMany": "Tracker: {n} volte a settimana",
  },
};
const lookup = (locale: Locale): Lookup => (key) => catalogue[locale][key];

/** English clock texts put a narrow no-break space before AM/PM; compare them with a plain space. */
const plain = (text: string) => text.replace(/\u202f/g, " ");

/** Writes a range with the label separator (thin space, en dash, thin space). */
const range = (text: string) => text.replaceAll(" – ", RANGE_SEPARATOR);

describe("date and time keys", () => {
  it.each([
    [at(2026, 1, 5, 9, 7), "2026-01-05", "09:07"],
    [at(2026, 12, 31, 23, 59), "2026-12-31", "23:59"],
    [at(2027, 1, 1, 0, 0), "2027-01-01", "00:00"],
    // Near midnight the UTC date differs from the local one in most zones.
    [at(2026, 3, 1, 0, 30), "2026-03-01", "00:30"],
    [at(2026, 2, 28, 23, 30), "2026-02-28", "23:30"],
  ])("%s has date key %s and time key %s", (date, dateKey, timeKey) => {
    expect(dateKeyOf(date)).toBe(dateKey);
    expect(timeKeyOf(date)).toBe(timeKey);
    expect(todayKey(date)).toBe(dateKey);
  });

  it.each([
    // [key, year, month, day] — overflowing months and days carry forward
    ["2026-01-05", 2026, 1, 5],
    ["2026-13-01", 2027, 1, 1],
    ["2026-02-45", 2026, 3, 17],
    ["2024-02-30", 2024, 3, 1],
    ["2026-00-10", 2025, 12, 10],
    ["2026-12-32", 2027, 1, 1],
    ["2026-01-05T23:30:00Z", 2026, 1, 5],
    ["2026-01-05 18:00", 2026, 1, 5],
    // the "unset" start date of a task stays in year 1, not 1901
    ["0001-01-01", 1, 1, 1],
  ])("parseDateKey(%s) is local midnight of %i-%i-%i", (key, y, m, d) => {
    const date = parseDateKey(key);
    expect([date.getFullYear(), date.getMonth() + 1, date.getDate()]).toEqual([y, m, d]);
    expect([date.getHours(), date.getMinutes(), date.getSeconds(), date.getMilliseconds()]).toEqual([0, 0, 0, 0]);
  });

  it("round-trips date keys, including years below 1000", () => {
    for (const key of ["0001-01-01", "0999-12-31", "1970-01-01", "2024-02-29", "2026-03-29", "2026-10-25", "9999-12-31"]) {
      expect(dateKeyOf(parseDateKey(key))).toBe(key);
    }
  });

  it("gives an invalid date for text that is not a date key", () => {
    expect(Number.isNaN(parseDateKey("today").getTime())).toBe(true);
    expect(Number.isNaN(parseDateKey("").getTime())).toBe(true);
  });

  it.each([
    ["2026-12-31", 1, "2027-01-01"],
    ["2024-02-28", 1, "2024-02-29"],
    ["2026-03-01", -1, "2026-02-28"],
    ["2026-03-28", 2, "2026-03-30"],
    ["2026-11-01", 1, "2026-11-02"],
    ["2026-01-05T23:30:00Z", 0, "2026-01-05"],
  ])("shiftDateKey(%s, %i) is %s", (key, n, expected) => {
    expect(shiftDateKey(key, n)).toBe(expected);
  });

  it.each([
    [undefined, "00:00"],
    [null, "00:00"],
    ["", "00:00"],
    ["09:30", "09:30"],
    ["23:59", "23:59"],
    ["07:15:00", "07:15"],
  ])("bindingStart with time %o starts at %s on the binding's date", (time, expected) => {
    const start = bindingStart("2026-03-29", time);
    expect(dateKeyOf(start)).toBe("2026-03-29");
    expect(timeKeyOf(start)).toBe(expected);
  });
});

describe("date parameters", () => {
  it.each([
    ["2026-01-05", true],
    ["2026-13-45", true],
    ["0000-00-00", true],
    ["2026-1-05", false],
    ["2026-01-5", false],
    ["today", false],
    ["", false],
    [" 2026-01-05", false],
    ["2026-01-05 ", false],
    ["2026-01-05T00:00", false],
    ["2026/01/05", false],
    ["２０２６-01-05", false],
    [20260105, false],
    [undefined, false],
    [null, false],
  ])("isDateKeyParam(%o) is %s", (value, accepted) => {
    expect(isDateKeyParam(value)).toBe(accepted);
  });

  const now = at(2026, 6, 17, 10); // a Wednesday
  it.each([
    [undefined, "2026-06-15"],
    ["week", "2026-06-15"],
    ["2026-1-5", "2026-06-15"],
    ["2026-01-07", "2026-01-05"],
    ["2026-13-01", "2026-12-28"], // 1 January 2027 is a Friday
    ["2026-02-45", "2026-03-16"],
    // Days no week of the calendar can hold are ignored like any other bad value.
    ["0000-00-00", "2026-06-15"],
    ["0000-12-31", "2026-06-15"],
    ["9999-12-31", "2026-06-15"],
    ["0001-01-03", "0001-01-01"],
    ["9999-12-26", "9999-12-20"],
  ])("the calendar shows for date=%o the week %s", (param, week) => {
    expect(weekKeyOfParam(param, now)).toBe(week);
  });
});

describe("weeks", () => {
  it.each([
    [at(2026, 1, 5), "2026-01-05"], // Monday
    [at(2026, 1, 11, 23, 59), "2026-01-05"], // Sunday late evening
    [at(2026, 1, 12, 0, 0), "2026-01-12"],
    [at(2022, 12, 31, 12), "2022-12-26"], // Saturday 31 December
    [at(2023, 1, 1, 12), "2022-12-26"], // Sunday 1 January
    [at(2027, 1, 1), "2026-12-28"],
    [at(2024, 2, 29), "2024-02-26"],
    // weeks with a daylight-saving change (Europe, United States)
    [at(2026, 3, 29, 23, 30), "2026-03-23"],
    [at(2026, 3, 8, 12), "2026-03-02"],
    [at(2026, 11, 1, 23), "2026-10-26"],
    [at(2026, 10, 25, 23, 59), "2026-10-19"],
  ])("weekKeyOf(%s) is %s", (date, week) => {
    expect(weekKeyOf(date)).toBe(week);
  });

  it.each([
    ["2026-12-28", 1, "2027-01-04"],
    ["2027-01-04", -1, "2026-12-28"],
    ["2026-01-07", 0, "2026-01-05"],
    ["2026-01-11", 0, "2026-01-05"],
    ["2026-01-07", 1, "2026-01-12"],
    ["2026-01-05", 52, "2027-01-04"],
    ["2026-03-02", 4, "2026-03-30"],
    ["2026-11-02", -2, "2026-10-19"],
    ["2026-01-07T23:00:00Z", 0, "2026-01-05"],
  ])("shiftWeek(%s, %i) is %s", (key, n, week) => {
    expect(shiftWeek(key, n)).toBe(week);
  });

  it("lists the seven days of a week over the year end", () => {
    expect(weekDateKeys(at(2026, 12, 31, 18))).toEqual([
      "2026-12-28",
      "2026-12-29",
      "2026-12-30",
      "2026-12-31",
      "2027-01-01",
      "2027-01-02",
      "2027-01-03",
    ]);
  });

  it.each([
    [at(2026, 3, 29, 23, 59), "2026-03-23", "2026-03-29"],
    [at(2026, 3, 8), "2026-03-02", "2026-03-08"],
    [at(2026, 11, 2), "2026-11-02", "2026-11-08"],
    [at(2024, 2, 29), "2024-02-26", "2024-03-03"],
  ])("weekDateKeys of %s runs from %s to %s without skipping or repeating a day", (date, first, last) => {
    const keys = weekDateKeys(date);
    expect([keys.length, keys[0], keys[6]]).toEqual([7, first, last]);
    expect(new Set(keys).size).toBe(7);
    expect([...keys].sort()).toEqual(keys);
  });

  describe("day offset inside a week", () => {
    const cases: [string, string, number, Date][] = [];
    // Ordinary weeks and weeks that contain a daylight-saving change somewhere.
    for (const monday of ["2026-01-05", "2026-03-02", "2026-03-23", "2026-10-19", "2026-10-26", "2026-12-28"]) {
      const [y, m, d] = monday.split("-").map(Number);
      cases.push(
        [monday, "Monday 00:00", 0, at(y, m, d)],
        [monday, "Wednesday 12:00", 2, at(y, m, d + 2, 12)],
        [monday, "Sunday 00:00", 6, at(y, m, d + 6)],
        [monday, "Sunday 23:59", 6, at(y, m, d + 6, 23, 59)],
        [monday, "next Monday 00:00", 7, at(y, m, d + 7)],
        [monday, "previous Sunday 23:59", -1, at(y, m, d - 1, 23, 59)],
      );
    }
    it.each(cases)("in the week of %s, %s has offset %i", (monday, _label, offset, date) => {
      expect(dayOffset(parseDateKey(monday), date)).toBe(offset);
    });

    it("places all-day bindings of the week on their own days", () => {
      for (const monday of ["2026-03-02", "2026-03-23", "2026-10-26"]) {
        const offsets = weekDateKeys(parseDateKey(monday)).map((key) => dayOffset(parseDateKey(monday), bindingStart(key)));
        expect(offsets).toEqual([0, 1, 2, 3, 4, 5, 6]);
      }
    });
  });

  it.each([
    [at(2026, 1, 5, 0, 0), at(2026, 1, 5, 23, 59), true],
    [at(2026, 1, 5, 23, 59), at(2026, 1, 6, 0, 0), false],
    [at(2026, 1, 5), at(2025, 1, 5), false],
    [at(2026, 1, 5), at(2026, 2, 5), false],
  ])("isSameDay(%s, %s) is %s", (a, b, same) => {
    expect(isSameDay(a, b)).toBe(same);
  });
});

describe("weekday sets", () => {
  it("names the working days, the weekend and every day", () => {
    expect(WORKING_DAYS).toBe(Weekday.Monday | Weekday.Tuesday | Weekday.Wednesday | Weekday.Thursday | Weekday.Friday);
    expect(WEEKEND).toBe(Weekday.Saturday | Weekday.Sunday);
    expect(EVERY_DAY).toBe(WORKING_DAYS | WEEKEND);
    expect(WEEKDAYS.reduce((set, day) => set | day, 0)).toBe(EVERY_DAY);
  });

  it("gives each date of a week its day bit, Monday first", () => {
    expect(weekDateKeys(at(2026, 1, 7)).map((key) => weekdayOf(parseDateKey(key)))).toEqual([1, 2, 4, 8, 16, 32, 64]);
  });

  it("toggles one day without touching the others", () => {
    const mwf = Weekday.Monday | Weekday.Wednesday | Weekday.Friday;
    expect(toggleWeekday(mwf, Weekday.Wednesday)).toBe(Weekday.Monday | Weekday.Friday);
    expect(toggleWeekday(mwf, Weekday.Sunday)).toBe(mwf | Weekday.Sunday);
  });
});

describe("labels", () => {
  const now = at(2026, 6, 17, 10);

  it("separates ranges with thin spaces around an en dash", () => {
    expect(RANGE_SEPARATOR).toBe("\u2009\u2013\u2009");
  });

  it.each([
    // [month, locale, lower-case, capitalised]
    [1, "en", "jan", "Jan"],
    [9, "en", "sep", "Sep"],
    [1, "ru", "янв", "Янв"], // "янв." loses its dot
    [2, "ru", "фев", "Фев"], // "февр." is cut to three letters
    [5, "ru", "май", "Май"],
    [6, "ru", "июн", "Июн"],
    [9, "ru", "сен", "Сен"],
    [1, "it", "gen", "Gen"],
    [8, "it", "ago", "Ago"],
  ] as const)("short month %i in %s is %s / %s", (month, locale, lower, capitalised) => {
    expect(shortMonth(at(2026, month, 5), locale)).toBe(lower);
    expect(shortMonth(at(2026, month, 5), locale, "capitalised")).toBe(capitalised);
  });

  it.each([
    // same month, current year
    ["2026-01-05", "en", "jan 5 – 11"],
    ["2026-01-05", "ru", "5 – 11 янв"],
    ["2026-01-05", "it", "5 – 11 gen"],
    // a non-Monday key stands for its week
    ["2026-01-08", "en", "jan 5 – 11"],
    // two months, current year
    ["2026-01-26", "en", "jan 26 – feb 1"],
    ["2026-01-26", "ru", "26 янв – 1 фев"],
    ["2026-08-31", "it", "31 ago – 6 set"],
    // over the year end: both years, whatever the current year
    ["2026-12-28", "en", "dec 28, 2026 – jan 3, 2027"],
    ["2026-12-28", "ru", "28 дек, 2026 – 3 янв, 2027"],
    ["2025-12-29", "it", "29 dic, 2025 – 4 gen, 2026"],
    // wholly in another year: the year at the end
    ["2025-12-01", "en", "dec 1 – 7, 2025"],
    ["2025-12-01", "ru", "1 – 7 дек, 2025"],
    ["2027-03-29", "en", "mar 29 – apr 4, 2027"],
    ["2027-03-29", "it", "29 mar – 4 apr, 2027"],
  ] as const)("weekRangeLabel(%s, %s) is %s", (week, locale, label) => {
    expect(weekRangeLabel(week, locale, now)).toBe(range(label));
  });

  it.each([
    ["2026-01-05", "en", "Jan 5 – 11"],
    ["2026-01-05", "ru", "Янв 5 – 11"],
    ["2026-01-05", "it", "Gen 5 – 11"],
    ["2026-01-26", "en", "Jan 26 – Feb 1"],
    ["2026-01-26", "ru", "Янв 26 – Фев 1"],
    ["2025-12-01", "en", "2025 Dec 1 – 7"],
    ["2025-03-31", "it", "2025 Mar 31 – Apr 6"],
    ["2025-12-29", "en", "2025 Dec 29 – 2026 Jan 4"],
    ["2026-12-28", "ru", "2026 Дек 28 – 2027 Янв 3"],
  ] as const)("weekTitleLabel(%s, %s) is %s", (week, locale, label) => {
    expect(weekTitleLabel(week, locale, now)).toBe(range(label));
  });

  it("shows both years of a week over the year end even in one of those years", () => {
    for (const current of [at(2026, 12, 30), at(2027, 1, 2)]) {
      expect(weekRangeLabel("2026-12-28", "en", current)).toBe(range("dec 28, 2026 – jan 3, 2027"));
      expect(weekTitleLabel("2026-12-28", "en", current)).toBe(range("2026 Dec 28 – 2027 Jan 3"));
    }
  });

  it.each([
    ["en", "Mon", "Jan 5"],
    ["ru", "пн", "5 янв"],
    ["it", "lun", "5 gen"],
  ] as const)("day header in %s: %s / %s", (locale, weekday, date) => {
    expect(dayHeaderWeekday(at(2026, 1, 5), locale)).toBe(weekday);
    expect(dayHeaderDate(at(2026, 1, 5), locale)).toBe(date);
  });

  it.each([
    [0, "en", "12 AM"],
    [9, "en", "9 AM"],
    [15, "en", "3 PM"],
    [0, "ru", "0"],
    [9, "ru", "9"],
    [15, "it", "15"],
  ] as const)("hour %i on the time axis in %s reads %s", (hour, locale, label) => {
    expect(plain(hourLabel(hour, locale))).toBe(label);
  });

  it.each([
    ["2026-01-05", "en", "Mo, Jan 5"],
    ["2026-01-10", "ru", "сб, 10 янв."],
    ["2026-01-11", "it", "do, 11 gen"],
  ] as const)("list group date %s in %s reads %s", (key, locale, label) => {
    expect(listDateLabel(key, locale)).toBe(label);
  });

  it.each([
    ["09:05", "en", "9:05 AM"],
    ["21:30", "en", "9:30 PM"],
    ["09:05", "ru", "9:05"],
    ["00:00", "it", "0:00"],
  ] as const)("list time %s in %s reads %s", (time, locale, label) => {
    expect(plain(listTimeLabel(time, locale))).toBe(label);
  });

  it("shows a date key as its own calendar date and a timestamp as the local date of that moment", () => {
    expect(editorDateLabel("2026-01-05", "en")).toBe("Jan 5");
    expect(editorDateLabel("2026-01-05", "ru")).toBe("5 янв.");
    // 23:30 local on 5 January is 6 January in UTC west of Greenwich
    const lateEvening = at(2026, 1, 5, 23, 30).toISOString();
    const earlyMorning = at(2026, 1, 5, 0, 30).toISOString();
    expect(editorDateLabel(lateEvening, "en")).toBe("Jan 5");
    expect(editorDateLabel(earlyMorning, "en")).toBe("Jan 5");
  });

  it.each([
    ["2026-01-05", "en", "Jan 5"],
    ["2025-01-05", "en", "Jan 5, 2025"],
    ["2025-01-05", "ru", "5 янв. 2025 г."],
    ["2027-11-30", "it", "30 nov 2027"],
  ] as const)("creation or closing date %s in %s reads %s", (value, locale, label) => {
    expect(metaDateLabel(value, locale, now)).toBe(label);
  });

  it.each([
    ["en", "Jan 5 Mon"],
    ["ru", "5 янв. пн"],
    ["it", "5 gen lun"],
  ] as const)("binding date in %s reads %s", (locale, label) => {
    expect(bindingDateLabel("2026-01-05", locale)).toBe(label);
  });
});

describe("date formatters", () => {
  it("are built on first use or ahead for the week, once per language and set of options", async () => {
    vi.resetModules();
    const Real = Intl.DateTimeFormat;
    const built = vi.spyOn(Intl, "DateTimeFormat").mockImplementation(function (...args: ConstructorParameters<typeof Real>) {
      return new Real(...args);
    } as typeof Real);
    const fresh = await import("./calendar");
    expect(built).not.toHaveBeenCalled();
    const monday = new Date(2026, 0, 5);
    expect([fresh.dayHeaderDate(monday, "it"), fresh.dayHeaderDate(monday, "it"), fresh.editorDateLabel("2026-01-05", "it")]).toEqual([
      "5 gen",
      "5 gen",
      "5 gen",
    ]);
    expect(built).toHaveBeenCalledTimes(1);
    expect([fresh.dayHeaderDate(monday, "en"), fresh.dayHeaderWeekday(monday, "it"), fresh.metaDateLabel("2025-01-05", "it", monday)]).toEqual([
      "Jan 5",
      "lun",
      "5 gen 2025",
    ]);
    expect(built).toHaveBeenCalledTimes(4);

    // Built ahead for a week in Russian, the week's labels build no more.
    fresh.prepareWeekFormatters("ru");
    const ahead = built.mock.calls.length;
    fresh.weekRangeLabel("2026-01-05", "ru", monday);
    fresh.dayHeaderWeekday(monday, "ru");
    fresh.dayHeaderDate(monday, "ru");
    fresh.hourLabel(9, "ru");
    fresh.clockLabel(monday, "ru");
    expect(built).toHaveBeenCalledTimes(ahead);
  });
});

describe("catalogue texts", () => {
  it.each([
    [0, "0m"],
    [1, "1m"],
    [45, "45m"],
    [59, "59m"],
    [60, "1h"],
    [61, "1h 1m"],
    [90, "1h 30m"],
    [120, "2h"],
    [135, "2h 15m"],
    [480, "8h"],
    [1500, "25h"],
  ])("%i minutes read %s", (minutes, text) => {
    expect(durationText(minutes, lookup("en"))).toBe(text);
  });

  it("builds durations from the language's own words", () => {
    expect(durationText(90, lookup("ru"))).toBe("1 ч 30 мин");
    expect(durationText(45, lookup("it"))).toBe("45 min");
  });

  it.each([
    [{ date: "2026-01-05", time: null, durationMinutes: 0 }, "ru", "Весь день", "Весь день"],
    [{ date: "2026-01-05", time: "", durationMinutes: 30 }, "en", "All day", "All day"],
    [{ date: "2026-01-05", durationMinutes: 0 }, "it", "Tutto il giorno", "Tutto il giorno"],
    [{ date: "2026-01-05", time: "09:00", durationMinutes: 0 }, "ru", "09:00", "09:00"],
    [{ date: "2026-01-05", time: "09:00", durationMinutes: 90 }, "ru", "09:00–10:30", "09:00 · 1 ч 30 мин"],
    [{ date: "2026-01-05", time: "23:30", durationMinutes: 60 }, "it", "23:30–00:30", "23:30 · 1 h"],
    [{ date: "2026-01-05", time: "09:00", durationMinutes: 45 }, "en", "09:00 AM–09:45 AM", "09:00 AM · 45m"],
    [{ date: "2026-01-05", time: "11:30", durationMinutes: 60 }, "en", "11:30 AM–12:30 PM", "11:30 AM · 1h"],
  ] as const)("binding %o in %s reads %s, and %s in the list of bindings", (binding, locale, span, listed) => {
    expect(plain(bindingTimeText(binding, locale, lookup(locale)))).toBe(span);
    expect(plain(bindingListTimeText(binding, locale, lookup(locale)))).toBe(listed);
  });

  const { Monday, Wednesday, Friday, Saturday, Sunday } = Weekday;
  it.each([
    [{ kind: 1, days: 0, dayOfMonth: 15 }, "en", "Monthly on day 15"],
    [{ kind: 1, days: 0, dayOfMonth: null }, "en", "Monthly on day 1"],
    [{ kind: 1, days: 0 }, "ru", "Ежемесячно, 1-го"],
    [{ kind: 1, days: EVERY_DAY, dayOfMonth: 31 }, "it", "Ogni mese, il 31"],
    [{ kind: 0, days: EVERY_DAY }, "en", "Every day"],
    [{ kind: 0, days: WORKING_DAYS }, "ru", "По будням"],
    [{ kind: 0, days: WEEKEND }, "it", "Fine settimana"],
    [{ kind: 0, days: Monday | Wednesday | Friday }, "en", "Mon, Wed, Fri"],
    [{ kind: 0, days: Monday | Wednesday | Friday }, "ru", "Пн, Ср, Пт"],
    [{ kind: 0, days: Monday | Wednesday | Friday }, "it", "Lun, Mer, Ven"],
    [{ kind: 0, days: Sunday | Monday }, "en", "Mon, Sun"],
    [{ kind: 0, days: Saturday }, "ru", "Сб"],
    [{ kind: 0, days: EVERY_DAY & ~Sunday }, "it", "Lun, Mar, Mer, Gio, Ven, Sab"],
    [{ kind: 0, days: WORKING_DAYS | Sunday }, "en", "Mon, Tue, Wed, Thu, Fri, Sun"],
  ] as const)("repeat rule %o in %s reads %s", (rule, locale, text) => {
    expect(repeatSummaryText(rule, locale, lookup(locale))).toBe(text);
  });

  it.each([
    ["ru", [1, 21, 101, 1001], "week.timesPerWeekOne"],
    ["ru", [2, 3, 4, 22, 33, 104], "week.timesPerWeekFew"],
    ["ru", [0, 5, 7, 11, 12, 13, 14, 25, 111, 112], "week.timesPerWeekMany"],
    ["en", [1], "week.timesPerWeekOne"],
    ["en", [0, 2, 3, 11, 21], "week.timesPerWeekMany"],
    ["it", [1], "week.timesPerWeekOne"],
    ["it", [0, 2, 21], "week.timesPerWeekMany"],
  ] as const)("in %s the tracker counts %o take %s", (locale, counts, key) => {
    for (const count of counts) expect(trackerCountKey(count, locale)).toBe(key);
  });

  it.each([
    [1, "en", "Tracker: once a week"],
    [3, "en", "Tracker: 3 times a week"],
    [1000, "en", "Tracker: 1000 times a week"],
    [21, "ru", "Трекер: 21 раз в неделю"],
    [3, "ru", "Трекер: 3 раза в неделю"],
    [5, "ru", "Трекер: 5 раз в неделю"],
    [2, "it", "Tracker: 2 volte a settimana"],
  ] as const)("a target of %i in %s reads %s", (count, locale, text) => {
    expect(trackerCountText(count, locale, lookup(locale))).toBe(text);
  });
});
