import { describe, expect, it } from "vitest";
import { translatePlural } from "@/i18n";
import {
  dayMonthLabel,
  formToSave,
  listOccurrences,
  newAnniversary,
  newReminderTask,
  nextOccurrence,
  occurrenceIn,
  occurrencesInRange,
  orderByNextOccurrence,
  readLeadDays,
  withMonth,
  type Anniversary,
  type ReminderTask,
} from "./anniversary";

function aDate(id: string, month: number, day: number, extra: Partial<Anniversary> = {}): Anniversary {
  return { ...newAnniversary(new Date(2026, 0, 1)), id, title: id, month, day, ...extra };
}

const at = (y: number, m: number, d: number, h = 0) => new Date(y, m - 1, d, h);

describe("occurrence in a year", () => {
  it.each([
    { name: "29 February, common year", month: 2, day: 29, origin: 2000, year: 2025, key: "2025-02-28", age: 25 },
    { name: "29 February, leap year", month: 2, day: 29, origin: 2000, year: 2028, key: "2028-02-29", age: 28 },
    { name: "29 February, century not leap", month: 2, day: 29, origin: 1896, year: 2100, key: "2100-02-28", age: 204 },
    { name: "29 February, 400-year leap", month: 2, day: 29, origin: null, year: 2000, key: "2000-02-29", age: null },
    { name: "31 December", month: 12, day: 31, origin: 1990, year: 2026, key: "2026-12-31", age: 36 },
    { name: "year of origin itself", month: 6, day: 1, origin: 2026, year: 2026, key: "2026-06-01", age: 0 },
  ])("$name", ({ month, day, origin, year, key, age }) => {
    const occurrence = occurrenceIn(aDate("x", month, day, { year: origin }), year);
    expect([occurrence.dateKey, occurrence.age, occurrence.year]).toEqual([key, age, year]);
  });
});

describe("next occurrence", () => {
  it.each([
    { name: "today counts, whatever the hour", date: [3, 14], now: at(2026, 3, 14, 23), key: "2026-03-14" },
    { name: "yesterday's goes to next year", date: [3, 13], now: at(2026, 3, 14, 9), key: "2027-03-13" },
    { name: "later this year", date: [12, 31], now: at(2026, 3, 14), key: "2026-12-31" },
    { name: "1 January seen on 31 December", date: [1, 1], now: at(2026, 12, 31, 12), key: "2027-01-01" },
    { name: "29 February after 28 February of a common year", date: [2, 29], now: at(2027, 3, 1), key: "2028-02-29" },
    { name: "29 February on 28 February of a common year is today", date: [2, 29], now: at(2027, 2, 28), key: "2027-02-28" },
  ])("$name", ({ date, now, key }) => {
    expect(nextOccurrence(aDate("x", date[0], date[1]), now).dateKey).toBe(key);
  });

  it("hidden years do not move the next occurrence", () => {
    expect(nextOccurrence(aDate("x", 5, 1, { hiddenYears: [2026] }), at(2026, 4, 1)).dateKey).toBe("2026-05-01");
  });

  it("orders the list by next occurrence, today's first, equal days in list order", () => {
    const list = [aDate("jan", 1, 10), aDate("today-a", 3, 14), aDate("dec", 12, 1), aDate("yesterday", 3, 13), aDate("today-b", 3, 14)];
    expect(orderByNextOccurrence(list, at(2026, 3, 14, 18)).map((d) => d.id)).toEqual(["today-a", "today-b", "dec", "jan", "yesterday"]);
  });
});

describe("occurrences in a range", () => {
  const keys = (list: Anniversary[], from: Date, to: Date) => occurrencesInRange(list, from, to).map((o) => `${o.anniversary.id} ${o.dateKey}`);

  it("across the year end: a 1 January date once, in the new year; 30 December in the old one", () => {
    const list = [aDate("new-year", 1, 1), aDate("eve", 12, 30), aDate("summer", 7, 1)];
    expect(keys(list, at(2025, 12, 28), at(2026, 1, 3))).toEqual(["eve 2025-12-30", "new-year 2026-01-01"]);
  });

  it("includes both bounds whatever their time of day, drops hidden years only", () => {
    const list = [aDate("first", 3, 9), aDate("last", 3, 15), aDate("hidden", 3, 12, { hiddenYears: [2026] }), aDate("hidden-other-year", 3, 11, { hiddenYears: [2025] })];
    expect(keys(list, at(2026, 3, 9, 15), at(2026, 3, 15, 0))).toEqual(["first 2026-03-09", "hidden-other-year 2026-03-11", "last 2026-03-15"]);
  });

  it("a hidden year across the boundary hides only that year's occurrence", () => {
    const list = [aDate("new-year", 1, 1, { hiddenYears: [2026] }), aDate("eve", 12, 31, { hiddenYears: [2026] })];
    expect(keys(list, at(2025, 12, 25), at(2026, 1, 5))).toEqual(["eve 2025-12-31"]);
  });

  it("29 February falls on 28 February in a common-year week; same-day dates keep list order", () => {
    const list = [aDate("leap", 2, 29, { year: 2000 }), aDate("plain", 2, 28)];
    const found = occurrencesInRange(list, at(2027, 2, 22), at(2027, 2, 28));
    expect(found.map((o) => [o.anniversary.id, o.dateKey, o.age])).toEqual([
      ["leap", "2027-02-28", 27],
      ["plain", "2027-02-28", null],
    ]);
  });

  it("the lists show from today to 30 days ahead", () => {
    const list = [aDate("yesterday", 4, 30), aDate("today", 5, 1), aDate("day-30", 5, 31), aDate("day-31", 6, 1)];
    expect(listOccurrences(list, at(2026, 5, 1, 20)).map((o) => o.anniversary.id)).toEqual(["today", "day-30"]);
  });
});

describe("labels", () => {
  it.each([
    ["en", 2, 29, /29/],
    ["en", 2, 29, /February/],
    ["ru", 2, 29, /29 февраля/],
    ["it", 12, 1, /1 dicembre/],
  ] as const)("%s: day %i of month %i", (locale, month, day, pattern) => {
    expect(dayMonthLabel(month, day, locale)).toMatch(pattern);
  });

  it.each([
    [21, "21 год"],
    [23, "23 года"],
    [25, "25 лет"],
  ])("Russian: an age of %i reads %s", (n, text) => {
    expect(translatePlural("ru", "dates.years", n)).toBe(text);
  });
});

describe("the date form", () => {
  it("starts on today's month and day, a birthday without tasks", () => {
    const form = newAnniversary(at(2026, 7, 19, 15));
    expect(form).toMatchObject({ title: "", month: 7, day: 19, year: null, kind: 0, tasks: [], hiddenYears: [], lifeRoleId: null });
  });

  it("a first reminder task starts two weeks ahead, every further one a day ahead", () => {
    const first = newReminderTask([]);
    const second = newReminderTask([first]);
    expect([first.leadDays, second.leadDays, newReminderTask([first, second]).leadDays]).toEqual([14, 1, 1]);
    expect(first).toMatchObject({ id: null, text: "", priority: 0 });
  });

  it.each([
    ["3", 3],
    ["0", 0],
    ["-2", 0],
    ["", 0],
    ["abc", 0],
    ["7.9", 7],
  ])("lead days typed %j read %i", (text, n) => {
    expect(readLeadDays(text)).toBe(n);
  });

  it.each([
    [{ month: 1, day: 31 }, 4, 30],
    [{ month: 1, day: 31 }, 2, 29],
    [{ month: 3, day: 15 }, 2, 15],
  ])("month change clamps the day: %j to month %i gives day %i", (form, month, day) => {
    expect(withMonth(form, month)).toEqual({ month, day });
  });

  it("saving trims title and note, drops new empty reminders and keeps stored ones", () => {
    const task = (id: string | null, text: string): ReminderTask => ({ id, leadDays: 1, text, priority: 0, sortOrder: 3 });
    const saved = formToSave({
      ...newAnniversary(at(2026, 1, 1)),
      title: "  Anna  ",
      note: "   ",
      tasks: [task(null, "  "), task("stored", "  "), task(null, " cake ")],
    });
    expect(saved.title).toBe("Anna");
    expect(saved.note).toBeNull();
    expect(saved.tasks.map((t) => [t.id, t.text, t.sortOrder])).toEqual([
      ["stored", "", 0],
      [null, "cake", 0],
    ]);
    expect(formToSave({ ...saved, note: " line one\nline two " }).note).toBe("line one\nline two");
  });
});

