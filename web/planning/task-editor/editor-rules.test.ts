import { describe, expect, it } from "vitest";
import { RepeatKind, TaskFlag, type BindingRepeat, type CalendarBinding } from "@/planning/tasks";
import {
  reminderChoices,
  BINDING_DURATIONS,
  REPEAT_DURATIONS,
  bindingsLatestFirst,
  canSaveRepeat,
  dateDialogPlan,
  isSavableDate,
  presetAbove,
  presetBelow,
  repeatDraftOf,
  repeatFieldsOf,
  resolveSelectedBinding,
  titleToCommit,
} from "./editor-rules";
import { aTask } from "@/test/tasks";
import { inTimeZone } from "@/test/time-zone";

const TODAY = "2026-03-10";

function aBinding(id: string, extra: Partial<CalendarBinding> = {}): CalendarBinding {
  return {
    id,
    date: "2026-03-11",
    time: null,
    durationMinutes: 0,
    reminderMinutes: null,
    completed: false,
    repeatId: null,
    isVirtual: false,
    ...extra,
  };
}

function aRule(extra: Partial<BindingRepeat> = {}): BindingRepeat {
  return {
    id: "r1",
    kind: RepeatKind.Weekly,
    days: 2,
    dayOfMonth: null,
    timeOfDay: "18:30",
    durationMinutes: 45,
    reminderMinutes: 10,
    untilDate: null,
    showMissed: true,
    showInPlan: false,
    ...extra,
  };
}

describe("duration steppers", () => {
  it.each([
    // value, minus, plus
    [75, 60, 90],
    [600, 480, null],
    [480, 360, null],
    [30, 15, 45],
    [15, null, 30],
    [10, null, 15],
    [0, null, 15],
  ])("binding duration %i: minus → %s, plus → %s", (value, minus, plus) => {
    expect(presetBelow(value, BINDING_DURATIONS)).toBe(minus);
    expect(presetAbove(value, BINDING_DURATIONS)).toBe(plus);
  });

  it.each([
    [15, null, 30],
    [180, 165, null],
    [100, 90, 105],
  ])("repeat duration %i: minus → %s, plus → %s", (value, minus, plus) => {
    expect(presetBelow(value, REPEAT_DURATIONS)).toBe(minus);
    expect(presetAbove(value, REPEAT_DURATIONS)).toBe(plus);
  });
});

describe("isSavableDate", () => {
  it.each([
    ["", {}, false],
    ["2026-3-1", {}, false],
    ["2026-03-01", {}, true],
    ["2026-03-01", { min: "2026-03-01", max: "2026-03-01" }, true],
    ["2026-02-28", { min: "2026-03-01" }, false],
    ["2026-03-11", { max: TODAY }, false],
  ])("%j within %j: %s", (value, bounds, savable) => {
    expect(isSavableDate(value, bounds)).toBe(savable);
  });
});

describe("dateDialogPlan", () => {
  it("a deadline starts at today when there is none, and can only be removed once set", () => {
    const none = dateDialogPlan(aTask(), "deadline", TODAY);
    expect(none.initial).toBe(TODAY);
    expect(none.remove).toBeNull();
    const set = dateDialogPlan(aTask({ deadlineAt: "2026-04-01" }), "deadline", TODAY);
    expect(set.initial).toBe("2026-04-01");
    expect(set.save("2026-04-02")).toEqual({ deadlineAt: "2026-04-02" });
    expect(set.remove).toEqual({ deadlineAt: null });
  });

  it("postponing starts tomorrow; taking it back restores the start to the creation timestamp as received", () => {
    const task = aTask({ flags: TaskFlag.Meta });
    const plan = dateDialogPlan(task, "postpone", TODAY);
    expect(plan.initial).toBe("2026-03-11");
    expect(plan.remove).toBeNull();
    expect(plan.save("2026-03-20")).toEqual({ flags: TaskFlag.Meta | TaskFlag.Postponed, startAt: "2026-03-20" });

    const waiting = aTask({ flags: TaskFlag.Postponed | TaskFlag.Meta, startAt: "2026-03-20" });
    const again = dateDialogPlan(waiting, "postpone", TODAY);
    expect(again.initial).toBe("2026-03-20");
    expect(again.remove).toEqual({ flags: TaskFlag.Meta, startAt: "2026-03-01T08:30:00Z" });
  });

  it("the creation date cannot pass the closing date (today while open) and carries the start along", () => {
    const open = dateDialogPlan(aTask(), "creation", TODAY);
    expect(open.initial).toBe("2026-03-01");
    expect(open.bounds).toEqual({ max: TODAY });
    expect(open.remove).toBeNull();
    expect(open.save("2026-02-20")).toEqual({ createdAt: "2026-02-20", startAt: "2026-02-20" });

    const closed = dateDialogPlan(aTask({ closedAt: "2026-03-05", done: true }), "creation", TODAY);
    expect(isSavableDate("2026-03-06", closed.bounds)).toBe(false);
    expect(isSavableDate("2026-03-05", closed.bounds)).toBe(true);

    const waiting = aTask({ flags: TaskFlag.Postponed, startAt: "2026-03-20" });
    expect(dateDialogPlan(waiting, "creation", TODAY).save("2026-02-20")).toEqual({ createdAt: "2026-02-20" });
  });

  it("the closing date lies between the creation date and today", () => {
    const plan = dateDialogPlan(aTask({ closedAt: "2026-03-05", done: true }), "closing", TODAY);
    expect(plan.initial).toBe("2026-03-05");
    expect(isSavableDate("2026-02-28", plan.bounds)).toBe(false);
    expect(isSavableDate("2026-03-01", plan.bounds)).toBe(true);
    expect(isSavableDate(TODAY, plan.bounds)).toBe(true);
    expect(isSavableDate("2026-03-11", plan.bounds)).toBe(false);
    expect(plan.save("2026-03-02")).toEqual({ closedAt: "2026-03-02" });
  });
});

describe("titleToCommit", () => {
  it.each([
    ["", null],
    ["   ", null],
    ["Call the plumber", null],
    ["  Call the plumber  ", null],
    ["  Call the electrician ", "Call the electrician"],
  ])("%j → %j", (draft, sent) => {
    expect(titleToCommit(draft, "Call the plumber")).toBe(sent);
  });
});

describe("bindings", () => {
  it("lists the latest first, by date and then time", () => {
    const list = [
      aBinding("a", { date: "2026-03-11", time: "09:00" }),
      aBinding("b", { date: "2026-03-12" }),
      aBinding("c", { date: "2026-03-11", time: "17:00" }),
      aBinding("d", { date: "2026-03-11" }),
    ];
    expect(bindingsLatestFirst(list).map((b) => b.id)).toEqual(["b", "c", "a", "d"]);
  });

  describe("on the day the clocks spring forward in Rome", () => {
    inTimeZone("Europe/Rome");
    it("keeps a time of the skipped hour before the hour after it", () => {
      const list = [
        aBinding("skipped", { date: "2027-03-28", time: "02:15" }),
        aBinding("after", { date: "2027-03-28", time: "03:00" }),
        aBinding("before", { date: "2027-03-28", time: "01:45" }),
      ];
      expect(bindingsLatestFirst(list).map((b) => b.id)).toEqual(["after", "skipped", "before"]);
    });
  });

  const occurrence = aBinding("virtual-r1-2026-03-11", { repeatId: "r1", isVirtual: true });

  it.each([
    ["the same id", [occurrence], occurrence.id],
    ["a placeholder of the same rule and date", [aBinding("temp-3", { repeatId: "r1", completed: true })], "temp-3"],
    [
      "a moved materialisation that remembers its occurrence",
      [aBinding("b9", { repeatId: "r1", date: "2026-03-13", occurrenceDate: "2026-03-11" })],
      "b9",
    ],
    ["nothing better: the selection as it was", [aBinding("b2", { repeatId: "r2" })], occurrence.id],
  ])("a selected occurrence resolves to %s", (_, bindings, id) => {
    expect(resolveSelectedBinding(occurrence, bindings)?.id).toBe(id);
  });

  it("a stored binding is not matched by date", () => {
    const stored = aBinding("b1");
    expect(resolveSelectedBinding(stored, [aBinding("b2")])).toBe(stored);
    expect(resolveSelectedBinding(null, [stored])).toBeNull();
  });
});

describe("repeat rules", () => {
  it("a new rule is weekly on Monday, Wednesday and Friday at 09:00 for 30 minutes, on day 1 if monthly", () => {
    const draft = repeatDraftOf(null);
    expect(draft).toEqual({
      kind: RepeatKind.Weekly,
      days: 1 | 4 | 16,
      dayOfMonth: 1,
      timeOfDay: "09:00",
      durationMinutes: 30,
      untilDate: null,
      showInPlan: false,
      showMissed: false,
    });
    expect(repeatFieldsOf(draft, null).reminderMinutes).toBeNull();
  });

  it("an existing rule without days starts at the default days", () => {
    expect(repeatDraftOf(aRule({ days: 0 })).days).toBe(1 | 4 | 16);
    expect(repeatDraftOf(aRule()).days).toBe(2);
  });

  it("a weekly rule without days cannot be saved; a monthly one can", () => {
    const draft = { ...repeatDraftOf(null), days: 0 };
    expect(canSaveRepeat(draft)).toBe(false);
    expect(canSaveRepeat({ ...draft, kind: RepeatKind.Monthly })).toBe(true);
  });

  it("a monthly rule sends no days and no time, keeps the duration and the rule's reminder", () => {
    const rule = aRule();
    const draft = { ...repeatDraftOf(rule), kind: RepeatKind.Monthly, dayOfMonth: 31 };
    expect(repeatFieldsOf(draft, rule)).toEqual({
      kind: RepeatKind.Monthly,
      days: 0,
      dayOfMonth: 31,
      timeOfDay: null,
      durationMinutes: 45,
      reminderMinutes: 10,
      untilDate: null,
      showMissed: true,
      showInPlan: false,
    });
  });

  it("a weekly rule sends its days and time and no day of month", () => {
    const rule = aRule({ kind: RepeatKind.Monthly, days: 0, dayOfMonth: 15, timeOfDay: null });
    const draft = { ...repeatDraftOf(rule), kind: RepeatKind.Weekly };
    expect(repeatFieldsOf(draft, rule)).toMatchObject({ days: 1 | 4 | 16, dayOfMonth: null, timeOfDay: "09:00" });
  });
});

describe("reminderChoices", () => {
  it.each([
    [null, [null, 0, 5, 10, 15, 30, 60]],
    [30, [null, 0, 5, 10, 15, 30, 60]],
    [20, [null, 0, 5, 10, 15, 20, 30, 60]],
    [120, [null, 0, 5, 10, 15, 30, 60, 120]],
  ])("with %s stored offers %j", (stored, offered) => {
    expect(reminderChoices(stored)).toEqual(offered);
  });
});
