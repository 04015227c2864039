import { afterAll, describe, expect, it } from "vitest";
import { clockLabel } from "../calendar";
import { drawnTimeText } from "./layout";

// A zone whose clocks skip 02:00–03:00 on 2027-03-28. Set before anything is formatted in this file, since
// formatters keep the zone they were made in.
const zone = process.env.TZ;
process.env.TZ = "Europe/Rome";
afterAll(() => {
  process.env.TZ = zone;
});

const clock = (hour: number, minute: number) => clockLabel(new Date(2000, 0, 1, hour, minute), "en");
const t = (key: string) => key;

describe("a block's time as read", () => {
  it.each([
    ["a time the clocks skip on a spring-forward night", "2027-03-28", "02:30", 30, [2, 30], [3, 0]],
    ["the hour after the skipped one", "2027-03-28", "03:00", 90, [3, 0], [4, 30]],
    ["a block past midnight", "2027-03-27", "23:00", 120, [23, 0], [1, 0]],
    ["no length", "2027-03-28", "02:15", 0, [2, 15], null],
  ] as const)("%s reads the time it is drawn at", (_, date, time, minutes, [h, m], end) => {
    const expected = end ? `${clock(h, m)}\u2013${clock(end[0], end[1])}` : clock(h, m);
    expect(drawnTimeText({ date, time, durationMinutes: minutes }, "en", t)).toBe(expected);
  });
});
