// Times of day on the days the clocks change: a time key is a wall-clock time, shown as written even when
// that time does not exist on its date (the hour skipped in spring).
import { describe, expect, it } from "vitest";
import { inTimeZone } from "@/test/time-zone";
import { bindingListTimeText, bindingTimeText, type Lookup } from "./calendar";

inTimeZone("Europe/Rome");

const words: Record<string, string> = { "week.allDay": "All day", "week.durationMin": "{n}m", "week.durationHour": "{n}h" };
const t: Lookup = (key) => words[key] ?? key;
const plain = (text: string) => text.replace(/\u202f/g, " ");

describe("binding times across a clock change in Rome", () => {
  it.each([
    // 28 March 2027: 02:00 to 03:00 is skipped.
    [{ date: "2027-03-28", time: "02:30", durationMinutes: 60 }, "it", "02:30–03:30", "02:30 · 1h"],
    [{ date: "2027-03-28", time: "02:00", durationMinutes: 0 }, "en", "02:00 AM", "02:00 AM"],
    [{ date: "2027-03-28", time: "01:30", durationMinutes: 60 }, "it", "01:30–02:30", "01:30 · 1h"],
    [{ date: "2027-03-28", time: "23:30", durationMinutes: 45 }, "en", "11:30 PM–12:15 AM", "11:30 PM · 45m"],
    // 31 October 2027: 02:00 to 03:00 comes twice.
    [{ date: "2027-10-31", time: "02:30", durationMinutes: 60 }, "it", "02:30–03:30", "02:30 · 1h"],
    [{ date: "2027-10-31", time: "01:30", durationMinutes: 90 }, "it", "01:30–03:00", "01:30 · 1h 30m"],
  ] as const)("%o in %s reads %s, and %s in the list of bindings", (binding, locale, span, listed) => {
    expect(plain(bindingTimeText(binding, locale, t))).toBe(span);
    expect(plain(bindingListTimeText(binding, locale, t))).toBe(listed);
  });
});
