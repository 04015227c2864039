import { describe, expect, it } from "vitest";
import type { CalendarBinding } from "@/planning/tasks";
import { aTask } from "@/test/tasks";
import { inTimeZone } from "@/test/time-zone";
import type { Anniversary } from "@/areas/anniversaries";
import { dateRemindersOf, FIRE_GRACE_MS, MISSED_WINDOW_MS, planReminders, remindersOf, type Reminder } from "./schedule";

// Rome moves its clocks on 29 March 2026 (02:00 → 03:00) and on 25 October 2026 (03:00 → 02:00).
inTimeZone("Europe/Rome");

function aBinding(extra: Partial<CalendarBinding> = {}): CalendarBinding {
  return {
    id: "b1",
    date: "2026-03-11",
    time: "10:00",
    durationMinutes: 60,
    reminderMinutes: 15,
    completed: false,
    repeatId: null,
    isVirtual: false,
    ...extra,
  };
}

const iso = (reminder: Reminder) => new Date(reminder.at).toISOString();

describe("remindersOf", () => {
  it.each([
    ["a plain block", aBinding(), "t1/binding-b1/2026-03-11T10:00", "2026-03-11T08:45:00.000Z"],
    ["a block on the day the clocks go forward keeps its local time", aBinding({ date: "2026-03-29" }), "t1/binding-b1/2026-03-29T10:00", "2026-03-29T07:45:00.000Z"],
    ["an hour before a block just after the skipped hour counts real minutes", aBinding({ date: "2026-03-29", time: "03:30", reminderMinutes: 60 }), "t1/binding-b1/2026-03-29T03:30", "2026-03-29T00:30:00.000Z"],
    ["a block on the day the clocks go back", aBinding({ date: "2026-10-25", time: "09:00", reminderMinutes: 0 }), "t1/binding-b1/2026-10-25T09:00", "2026-10-25T08:00:00.000Z"],
    ["an hour before a block at 00:30 falls on the day before", aBinding({ time: "00:30", reminderMinutes: 60 }), "t1/binding-b1/2026-03-11T00:30", "2026-03-10T22:30:00.000Z"],
    ["an all-day binding is recalled at nine in the morning of its day", aBinding({ time: null, durationMinutes: 0, reminderMinutes: 0 }), "t1/binding-b1/2026-03-11Tall-day", "2026-03-11T08:00:00.000Z"],
    ["an occurrence of a weekly rule is known by its rule", aBinding({ id: "virtual-r1-2026-03-11", repeatId: "r1", isVirtual: true, time: "07:00", reminderMinutes: 10 }), "t1/rule-r1/2026-03-11T07:00", "2026-03-11T05:50:00.000Z"],
    ["a moved occurrence is due at its new place", aBinding({ id: "b9", repeatId: "r1", date: "2026-03-12", time: "08:00", reminderMinutes: 10 }), "t1/rule-r1/2026-03-12T08:00", "2026-03-12T06:50:00.000Z"],
  ])("%s", (_, binding, key, at) => {
    const [reminder] = remindersOf([aTask({ calendarBindings: [binding] })]);
    expect(reminder.key).toBe(key);
    expect(iso(reminder)).toBe(at);
    expect(reminder).toMatchObject({ taskId: "t1", title: "Call the plumber", date: binding.date, time: binding.time });
  });

  it("an occurrence keeps its key when it is stored in place, so completing it does not remind again", () => {
    const virtual = aBinding({ id: "virtual-r1-2026-03-11", repeatId: "r1", isVirtual: true });
    const stored = aBinding({ id: "b7", repeatId: "r1", occurrenceDate: "2026-03-11" });
    expect(remindersOf([aTask({ calendarBindings: [virtual] })])[0].key).toBe(
      remindersOf([aTask({ calendarBindings: [stored] })])[0].key,
    );
  });

  it("leaves out bindings without reminder, completed ones, placeholders and closed tasks; a task in two weeks counts once", () => {
    const skipped = [
      aTask({ calendarBindings: [aBinding({ reminderMinutes: null })] }),
      aTask({ calendarBindings: [aBinding({ completed: true })] }),
      aTask({ calendarBindings: [aBinding({ id: "temp-3", pending: true })] }),
      aTask({ done: true, calendarBindings: [aBinding()] }),
    ];
    expect(remindersOf(skipped)).toEqual([]);
    const twice = aTask({ id: "t2", calendarBindings: [aBinding({ date: "2026-03-16" }), aBinding({ id: "b2", date: "2026-03-15" })] });
    expect(remindersOf([twice, twice]).map((r) => r.key)).toEqual(["t2/binding-b2/2026-03-15T10:00", "t2/binding-b1/2026-03-16T10:00"]);
  });
});

describe("planReminders", () => {
  const now = Date.UTC(2026, 2, 11, 12, 0);
  const at = (key: string, offset: number): Reminder => ({ key, taskId: "t1", title: key, date: "2026-03-11", time: "12:00", at: now + offset });

  it("shows what is due, lists what was missed, drops what is old and points at the next one", () => {
    const reminders = [
      at("old", -MISSED_WINDOW_MS - 1),
      at("missed", -FIRE_GRACE_MS),
      at("lately", -FIRE_GRACE_MS + 1),
      at("now", 0),
      at("fired", -1000),
      at("later", 3_600_000),
      at("soon", 60_000),
    ];
    const plan = planReminders(reminders, now, new Set(["fired"]));
    expect(plan.fire.map((r) => r.key)).toEqual(["lately", "now"]);
    expect(plan.missed.map((r) => r.key)).toEqual(["missed"]);
    expect(plan.dropped.map((r) => r.key)).toEqual(["old"]);
    expect(plan.next?.key).toBe("soon");
  });

  it("has nothing next when every reminder ahead was already fired", () => {
    expect(planReminders([at("ahead", 1000)], now, new Set(["ahead"])).next).toBeNull();
  });
});

describe("reminders of dates", () => {
  const aDate = (extra: Partial<Anniversary>): Anniversary => ({
    id: "d1",
    title: "Anna's birthday",
    month: 3,
    day: 24,
    year: 1990,
    kind: 0,
    note: null,
    sortOrder: 0,
    lifeRoleId: null,
    tasks: [{ id: "rt1", leadDays: 14, text: "", priority: 0, sortOrder: 0 }],
    hiddenYears: [],
    ...extra,
  });
  const days = (list: Anniversary[], first: string, last: string) =>
    dateRemindersOf(list, new Date(`${first}T00:00`), new Date(`${last}T00:00`)).map((r) => [r.date, r.title, r.occurrenceDate, new Date(r.at).getHours()]);

  it.each([
    ["on its lead day, at nine, named after the date", [aDate({})], "2027-03-01", "2027-03-20", [["2027-03-10", "Anna's birthday", "2027-03-24", 9]]],
    ["named by its own text when it has one", [aDate({ tasks: [{ id: "rt1", leadDays: 1, text: "Buy a present", priority: 0, sortOrder: 0 }] })], "2027-03-20", "2027-03-25", [["2027-03-23", "Buy a present", "2027-03-24", 9]]],
    ["across the year's end", [aDate({ month: 1, day: 5 })], "2027-12-15", "2027-12-31", [["2027-12-22", "Anna's birthday", "2028-01-05", 9]]],
    ["29 February in a common year falls on the 28th", [aDate({ month: 2, day: 29, tasks: [{ id: "rt1", leadDays: 0, text: "", priority: 0, sortOrder: 0 }] })], "2027-02-20", "2027-03-05", [["2027-02-28", "Anna's birthday", "2027-02-28", 9]]],
    ["none in a hidden year", [aDate({ hiddenYears: [2027] })], "2027-03-01", "2027-03-20", []],
    ["none outside the days asked for", [aDate({})], "2027-03-11", "2027-03-20", []],
  ])("%s", (_, list, first, last, expected) => {
    expect(days(list, first, last)).toEqual(expected);
  });

  it("a reminder of a date is known by its date, its reminder and the year, so a year's is shown once", () => {
    const [first] = dateRemindersOf([aDate({})], new Date(2027, 2, 10), new Date(2027, 2, 10));
    const [again] = dateRemindersOf([aDate({ title: "Renamed" })], new Date(2027, 2, 1), new Date(2027, 2, 12));
    expect(again.key).toBe(first.key);
    expect(planReminders([first], first.at + 1000, new Set([first.key])).fire).toEqual([]);
  });
});
