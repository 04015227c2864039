import { describe, expect, it } from "vitest";
import type { CalendarBinding } from "../tasks";
import { readdBindingWrite, restoreBindingWrite, unplaceBindingWrite } from "./undo";

function binding(id: string, extra: Partial<CalendarBinding> = {}): CalendarBinding {
  return { id, date: "2026-01-07", time: "09:00", durationMinutes: 60, reminderMinutes: null, completed: false, repeatId: null, isVirtual: false, ...extra };
}

const back = (before: CalendarBinding, bindingId: string) => ({
  op: "updateBinding",
  input: { taskId: "t", bindingId, date: before.date, time: before.time ?? "", durationMinutes: before.durationMinutes, completed: before.completed },
});

describe("taking back a change of a binding", () => {
  const stored = binding("b1");
  const occurrence = binding("virtual-r1-2026-01-07", { isVirtual: true, repeatId: "r1", durationMinutes: 30 });
  const allDay = binding("b2", { time: null, durationMinutes: 0 });

  it.each<[string, CalendarBinding, CalendarBinding[], ReturnType<typeof back> | null]>([
    ["a stored binding goes back to its place, length and completion", stored, [binding("b1", { date: "2026-01-08", time: "14:00", completed: true })], back(stored, "b1")],
    ["an all-day binding goes back to all day (an empty time)", allDay, [binding("b2")], back(allDay, "b2")],
    [
      "a generated occurrence: the binding stored for its rule and date goes back",
      occurrence,
      [binding("b9", { repeatId: "r1", occurrenceDate: "2026-01-07", date: "2026-01-09" }), binding("b8", { repeatId: "r1", occurrenceDate: "2026-01-14" })],
      back(occurrence, "b9"),
    ],
    [
      "a generated occurrence whose stored binding is still a placeholder",
      occurrence,
      [binding("temp-3", { repeatId: "r1", occurrenceDate: "2026-01-07", pending: true })],
      back(occurrence, "temp-3"),
    ],
    ["a generated occurrence with nothing stored for it: nothing to send", occurrence, [binding("b8", { repeatId: "r1", occurrenceDate: "2026-01-14" })], null],
  ])("%s", (_name, before, now, expected) => {
    expect(restoreBindingWrite({ id: "t", calendarBindings: now }, before)).toEqual(expected);
  });

  it("adds a deleted stored binding again as it was, and leaves a hidden occurrence alone", () => {
    const deleted = binding("b3", { repeatId: "r1", occurrenceDate: "2026-01-06", completed: true, reminderMinutes: 10 });
    expect(readdBindingWrite("t", deleted)).toEqual({
      op: "addBinding",
      input: { taskId: "t", date: "2026-01-07", time: "09:00", durationMinutes: 60, reminderMinutes: 10, repeatId: "r1", completed: true, occurrenceDate: "2026-01-06" },
    });
    expect(readdBindingWrite("t", binding("virtual-r1-2026-01-07", { isVirtual: true }))).toBeNull();
  });
});

describe("taking back a placement", () => {
  const before = new Set(["b1"]);
  it.each<[string, CalendarBinding[], { date: string; time: string | null }, string | null]>([
    ["removes the new binding at the placed date and time", [binding("b1"), binding("b9", { date: "2026-01-08", time: "10:00" })], { date: "2026-01-08", time: "10:00" }, "b9"],
    ["an all-day placement finds the binding stored with an empty time", [binding("b1"), binding("b9", { time: "" })], { date: "2026-01-07", time: null }, "b9"],
    ["never a binding the task had before, nor a generated one", [binding("b1", { date: "2026-01-08", time: "10:00" }), binding("virtual-r1-2026-01-08", { date: "2026-01-08", time: "10:00", isVirtual: true })], { date: "2026-01-08", time: "10:00" }, null],
  ])("%s", (_, bindings, placed, removed) => {
    const write = unplaceBindingWrite({ id: "t", calendarBindings: bindings }, placed, before);
    expect(write).toEqual(removed ? { op: "removeBinding", input: { taskId: "t", bindingId: removed } } : null);
  });
});
