// The week screen's time grid as its browser tests reach it: where things are, and its half-hour slots.
import type { Locator, Page } from "playwright-core";
import { expect } from "vitest";
import { clock, dayName } from "./dates";

/** Where something is on the screen: an element, or a slot of the grid. */
export type Placed = Pick<Locator, "boundingBox">;

export async function box(locator: Placed) {
  const b = await locator.boundingBox();
  if (!b) throw new Error("not on screen");
  return b;
}

/**
 * A half-hour slot of the time grid. The grid has no element per slot: a slot is the part of its day's
 * column at its time (the column runs from the grid's start hour to midnight, 60 px an hour), clicked
 * where it is, and reached from the keyboard by moving the grid's slot cursor to it with the arrows.
 */
export function gridSlot(page: Page, date: Date, hour: number, minute = 0) {
  const column = page.getByRole("group", { name: dayName(date), exact: true });
  const name = `${dayName(date)}, ${clock(hour, minute)}`;
  const boundingBox = async () => {
    const b = await column.boundingBox();
    return b && { x: b.x, y: b.y + b.height - (24 * 60 - (hour * 60 + minute)), width: b.width, height: 30 };
  };
  return {
    boundingBox,
    async click() {
      const b = await box({ boundingBox });
      await page.mouse.click(b.x + b.width / 2, b.y + b.height / 2);
    },
    async focus() {
      const cursor = page.locator("[data-week-grid] [data-slot-cursor]");
      await cursor.focus();
      const day = Number(await column.getAttribute("data-column"));
      const wanted = hour * 2 + minute / 30;
      for (let step = 0; step < 100; step++) {
        const at = { day: Number(await cursor.getAttribute("data-day")), slot: Number(await cursor.getAttribute("data-slot")) };
        if (at.day === day && at.slot === wanted) break;
        await page.keyboard.press(at.day !== day ? (at.day < day ? "ArrowRight" : "ArrowLeft") : at.slot < wanted ? "ArrowDown" : "ArrowUp");
      }
      expect(await cursor.getAttribute("aria-label")).toBe(name);
    },
  };
}
