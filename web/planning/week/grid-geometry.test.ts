import { describe, expect, it } from "vitest";
import { columnSpan, columnWidths, dropExtent, drawnExtent, gridHeightPx, minutesAtPx, nowTopPx, scrolledGeometry, slotAtPx, slotTopPx } from "./grid-geometry";
import type { SlotGeometry } from "./collision";

describe("grid geometry", () => {
  it("gives today's column twice the share of the others, and seven equal columns in another week", () => {
    const thursday = columnWidths(3);
    expect(thursday[3]).toBeCloseTo(25);
    expect(thursday.filter((_, day) => day !== 3).every((w) => Math.abs(w - 12.5) < 1e-9)).toBe(true);
    expect(columnWidths(null).every((w) => Math.abs(w - 100 / 7) < 1e-9)).toBe(true);
  });

  it.each([
    // slot, start hour, top
    [14, 7, 0],
    [16, 7, 60],
    [19, 7, 150],
    [10, 5, 0],
    [47, 0, 1410],
  ])("puts slot %i of a grid starting at %i:00 at %i px", (slot, startHour, top) => {
    expect(slotTopPx(slot, startHour)).toBe(top);
  });

  it.each([
    // y from the grid's top, start hour, slot
    [0, 7, 14],
    [29.9, 7, 14],
    [30, 7, 15],
    [95, 7, 17],
    [-12, 7, 14],
    [1019, 7, 47],
    [5000, 7, 47],
    [45, 0, 1],
  ])("finds the slot %d px down a grid starting at %i:00: %i", (y, startHour, slot) => {
    expect(slotAtPx(y, startHour)).toBe(slot);
    if (y >= 0 && y < (24 - startHour) * 60) expect(slotTopPx(slot, startHour)).toBeLessThanOrEqual(y);
  });

  it("spans a day's column from the widths before it", () => {
    const widths = columnWidths(2);
    expect(columnSpan(widths, 0)).toEqual({ left: 0, width: 12.5 });
    expect(columnSpan(widths, 2)).toEqual({ left: 25, width: 25 });
    expect(columnSpan(widths, 3)).toEqual({ left: 50, width: 12.5 });
  });

  it("turns a time into pixels and back", () => {
    expect(minutesAtPx(0, 7)).toBe(7 * 60);
    expect(minutesAtPx(95, 7)).toBe(8 * 60 + 35);
    expect(minutesAtPx(95, 0)).toBe(95);
    expect(gridHeightPx(7)).toBe(17 * 60);
  });

  it.each([
    ["before the grid's start", new Date(2026, 2, 9, 6, 59), 7, null],
    ["at the start", new Date(2026, 2, 9, 7, 0), 7, 0],
    ["in the afternoon", new Date(2026, 2, 9, 14, 25), 7, 445],
    ["in a grid from 5:00", new Date(2026, 2, 9, 5, 30), 5, 30],
  ])("places the now line %s", (_, now, startHour, top) => {
    expect(nowTopPx(now, startHour)).toBe(top);
  });

  it.each([
    ["an hour at 9:00", 18, 60, { top: 120, height: 60 }],
    ["a short block takes at least a slot", 18, 10, { top: 120, height: 30 }],
    ["a long one stops at midnight", 46, 120, { top: 960, height: 60 }],
  ])("shows where a dropped block lands: %s", (_, slot, minutes, extent) => {
    expect(dropExtent(slot, minutes, 7)).toEqual(extent);
  });

  it("shows a drawn block from its slot at its length, cut at midnight", () => {
    expect(drawnExtent(20, 45, 7)).toEqual({ top: 180, height: 45 });
    expect(drawnExtent(47, 90, 7)).toEqual({ top: 990, height: 30 });
  });

  it("moves the geometry of a drag's start by what the grid scrolled since", () => {
    const start: SlotGeometry = {
      columns: [
        { day: 0, left: 100, right: 250 },
        { day: 1, left: 250, right: 400 },
      ],
      top: 200,
      firstSlot: 14,
      lastSlot: 47,
      slotPx: 30,
      view: { left: 56, top: 100, right: 800, bottom: 600 },
    };
    expect(scrolledGeometry(start, 0, 0)).toBe(start);
    const moved = scrolledGeometry(start, 40, -30);
    expect(moved.columns).toEqual([
      { day: 0, left: 60, right: 210 },
      { day: 1, left: 210, right: 360 },
    ]);
    expect(moved.top).toBe(230);
    expect(moved.view).toEqual(start.view);
  });
});
