import { describe, expect, it } from "vitest";
import type { CollisionDetection } from "@dnd-kit/core";
import {
  allDayTargetId,
  dayTargetId,
  slotTargetId,
  targetOfCollisions,
  slotsUnderBlock,
  targetsUnderBlock,
  weekCollisionDetection,
  type DropTargetRect,
  type RectLike,
  type SlotGeometry,
} from "./collision";
import { allDayTarget, dayColumnData } from "./drop-targets";

// Two day columns 100 px wide side by side from x = 0; the all-day row from y = 0 to 40; the grid's
// slots 30 px tall from y = 40 (slot 16 = 08:00, slot 17 = 08:30, …).
const COLUMN = 100;
const GRID_TOP = 40;

function rect(left: number, top: number, width: number, height: number): RectLike {
  return { left, top, right: left + width, bottom: top + height };
}

const targets: DropTargetRect[] = [];
for (let day = 0; day < 2; day++) {
  targets.push({ id: allDayTargetId(day), kind: "allday", rect: rect(day * COLUMN, 0, COLUMN, GRID_TOP) });
  for (let i = 0; i < 4; i++) {
    targets.push({ id: slotTargetId(day, 16 + i), kind: "slot", rect: rect(day * COLUMN, GRID_TOP + i * 30, COLUMN, 30) });
  }
}

describe("the target under a dragged block", () => {
  it.each<[string, RectLike, string[]]>([
    ["over nothing", rect(500, 500, 50, 30), []],
    ["over one all-day cell only", rect(10, 5, 80, 20), ["allday-0"]],
    ["across two all-day cells: both, as they are", rect(60, 5, 80, 20), ["allday-0", "allday-1"]],
    ["touching the all-day row and the grid: the slot wins", rect(10, 20, 80, 30), ["slot-0-16"]],
    ["the slot whose top is nearest the block's top", rect(10, 58, 80, 60), ["slot-0-17"]],
    ["halfway between two tops: the first found", rect(10, 55, 80, 30), ["slot-0-16"]],
    ["across two days: the column holding the block's centre", rect(70, 100, 80, 30), ["slot-1-18"]],
    ["centre left of the first day: nearest top of all intersecting slots", rect(-60, 100, 80, 30), ["slot-0-18"]],
  ])("%s", (_name, block, expected) => {
    expect(targetsUnderBlock(block, targets)).toEqual(expected);
  });

  it.each<[string, RectLike, number, string[]]>([
    // A block 180 px wide (picked up in a double-width column) whose centre lies in the first day.
    ["grabbed at its right side: the pointer's column, not the centre's", rect(0, 100, 180, 30), 170, ["slot-1-18"]],
    ["grabbed at its left side: the pointer's column", rect(0, 100, 180, 30), 10, ["slot-0-18"]],
    ["the pointer decides the column, the block's top still the slot", rect(0, 58, 180, 60), 150, ["slot-1-17"]],
    ["a pointer over no slot's column: the centre decides", rect(-60, 100, 120, 30), -30, ["slot-0-18"]],
  ])("%s", (_name, block, pointerX, expected) => {
    expect(targetsUnderBlock(block, targets, null, pointerX)).toEqual(expected);
  });

  it.each<[string, RectLike, { x: number; y: number }, string[]]>([
    // A block two hours tall, held near its bottom: it reaches far into the grid.
    ["a tall block held with the pointer in an all-day cell goes all day", rect(110, -80, 80, 120), { x: 150, y: 30 }, ["allday-1"]],
    ["a tall block held with the pointer over a slot goes to a slot", rect(110, 20, 80, 120), { x: 150, y: 130 }, ["slot-1-16"]],
  ])("%s", (_name, block, pointer, expected) => {
    expect(targetsUnderBlock(block, targets, null, pointer.x, pointer)).toEqual(expected);
  });

  it("ignores slots scrolled out of the grid's view, so the all-day row can be reached over them", () => {
    // The grid has scrolled: slots 16 and 17 now lie under the all-day row, out of the grid's view.
    const scrolled = targets.map((t) => (t.kind === "slot" ? { ...t, rect: { ...t.rect, top: t.rect.top - 60, bottom: t.rect.bottom - 60 } } : t));
    const view = rect(0, GRID_TOP, 2 * COLUMN, 300);
    expect(targetsUnderBlock(rect(10, 5, 80, 30), scrolled, view)).toEqual(["allday-0"]);
    expect(targetsUnderBlock(rect(10, 5, 80, 30), scrolled)).not.toEqual(["allday-0"]);
    // A slot partly in view still counts, and is measured by its real top.
    expect(targetsUnderBlock(rect(10, 30, 80, 40), scrolled, view)).toEqual(["slot-0-18"]);
  });
});

describe("the slots a block lies over, found from the grid's geometry", () => {
  // Two columns of 100 px; the first slot shown is 14 (07:00) at y = 40; the view shows y 40 to 340.
  const grid: SlotGeometry = {
    columns: [
      { day: 0, left: 0, right: 100 },
      { day: 1, left: 100, right: 200 },
    ],
    top: 40,
    firstSlot: 14,
    lastSlot: 47,
    slotPx: 30,
    view: rect(0, 40, 200, 300),
  };
  const ids = (block: RectLike, g: SlotGeometry = grid) => slotsUnderBlock(block, g).map((t) => t.id);

  it.each<[string, RectLike, string[]]>([
    ["inside one slot", rect(10, 45, 50, 20), ["slot-0-14"]],
    ["across a slot boundary", rect(10, 60, 50, 30), ["slot-0-14", "slot-0-15"]],
    ["across two columns", rect(90, 70, 20, 20), ["slot-0-15", "slot-1-15"]],
    ["above the grid's view", rect(10, 0, 50, 40), []],
    ["partly above the view: only what shows", rect(10, 20, 50, 40), ["slot-0-14"]],
    ["below the view", rect(10, 340, 50, 30), []],
  ])("%s", (_name, block, expected) => {
    expect(ids(block)).toEqual(expected);
  });

  it("gives the same answer as measuring every slot", () => {
    const measured: DropTargetRect[] = [];
    for (const column of grid.columns) {
      for (let slot = grid.firstSlot; slot <= grid.lastSlot; slot++) {
        const top = grid.top + (slot - grid.firstSlot) * 30;
        measured.push({ id: slotTargetId(column.day, slot), kind: "slot", rect: { left: column.left, right: column.right, top, bottom: top + 30 } });
      }
    }
    for (const block of [rect(30, 47, 60, 75), rect(60, 100, 90, 45), rect(150, 300, 40, 60), rect(-20, 30, 60, 18)]) {
      expect(targetsUnderBlock(block, slotsUnderBlock(block, grid), grid.view)).toEqual(targetsUnderBlock(block, measured, grid.view));
    }
  });

  it("follows the grid when it has scrolled", () => {
    // Scrolled down by 60 px: slot 16 now starts at the view's top.
    expect(ids(rect(10, 45, 50, 20), { ...grid, top: grid.top - 60 })).toEqual(["slot-0-16"]);
  });
});

describe("the backlog beside the grid", () => {
  // The backlog from x = 300 on; the all-day cell of day 0 as above; no slots in this grid.
  const boxes = new Map([
    ["backlog", { left: 300, top: 0, right: 500, bottom: 400, width: 200, height: 400 }],
    ["allday-0", { left: 0, top: 0, right: 100, bottom: 40, width: 100, height: 40 }],
  ]);
  const detect = weekCollisionDetection(() => null);
  const ids = (block: RectLike, pointer: { x: number; y: number } | null) =>
    detect({
      active: {},
      collisionRect: { ...block, width: block.right - block.left, height: block.bottom - block.top },
      droppableRects: boxes,
      droppableContainers: [...boxes.keys()].map((id) => ({ id })),
      pointerCoordinates: pointer,
    } as unknown as Parameters<CollisionDetection>[0]).map((collision) => collision.id);

  it.each<[string, RectLike, { x: number; y: number } | null, string[]]>([
    ["the pointer over it takes the drop, wherever the block reaches", rect(250, 10, 100, 30), { x: 310, y: 20 }, ["backlog"]],
    ["a pointer outside it leaves the drop to the calendar", rect(250, 10, 100, 30), { x: 50, y: 20 }, ["allday-0"]],
    ["from the keyboard, the block's centre over it", rect(350, 100, 100, 30), null, ["backlog"]],
    ["from the keyboard, a centre beside it", rect(10, 5, 80, 20), null, ["allday-0"]],
  ])("%s", (_, block, pointer, expected) => {
    expect(ids(block, pointer)).toEqual(expected);
  });
});

describe("a drop on the grid: the day column takes it, with the slot the block is over", () => {
  // Monday and Tuesday of a week: columns of 100 px, the all-day row from y = 0 to 40, slot 14 (07:00)
  // at y = 40; the view shows y 40 to 340.
  const monday = new Date(2026, 2, 9);
  const tuesday = new Date(2026, 2, 10);
  const grid: SlotGeometry = {
    columns: [
      { day: 0, left: 0, right: 100 },
      { day: 1, left: 100, right: 200 },
    ],
    top: 40,
    firstSlot: 14,
    lastSlot: 47,
    slotPx: 30,
    view: rect(0, 40, 200, 300),
  };
  const containers = [
    { id: dayTargetId(0), data: { current: dayColumnData(0, monday) } },
    { id: dayTargetId(1), data: { current: dayColumnData(1, tuesday) } },
    { id: allDayTargetId(0), data: { current: allDayTarget(0, monday) } },
    { id: allDayTargetId(1), data: { current: allDayTarget(1, tuesday) } },
  ];
  const boxes = new Map([
    [dayTargetId(0), { left: 0, top: 40, right: 100, bottom: 1060, width: 100, height: 1020 }],
    [dayTargetId(1), { left: 100, top: 40, right: 200, bottom: 1060, width: 100, height: 1020 }],
    [allDayTargetId(0), { left: 0, top: 0, right: 100, bottom: 40, width: 100, height: 40 }],
    [allDayTargetId(1), { left: 100, top: 0, right: 200, bottom: 40, width: 100, height: 40 }],
  ]);
  const detect = weekCollisionDetection(() => grid);
  const over = (block: RectLike, pointer: { x: number; y: number } | null) => {
    const collisions = detect({
      active: {},
      collisionRect: { ...block, width: block.right - block.left, height: block.bottom - block.top },
      droppableRects: boxes,
      droppableContainers: containers,
      pointerCoordinates: pointer,
    } as unknown as Parameters<CollisionDetection>[0]);
    const target = targetOfCollisions(collisions);
    return { ids: collisions.map((collision) => collision.id), at: target && [target.kind, target.date, target.time] };
  };

  it.each<[string, RectLike, { x: number; y: number } | null, { ids: string[]; at: unknown }]>([
    ["a block at 07:00 on Monday", rect(5, 40, 90, 60), { x: 50, y: 45 }, { ids: ["day-0"], at: ["slot", "2026-03-09", "07:00"] }],
    ["its top nearest 08:30 on Tuesday", rect(105, 133, 90, 30), { x: 150, y: 140 }, { ids: ["day-1"], at: ["slot", "2026-03-10", "08:30"] }],
    ["the pointer over Tuesday, the block mostly on Monday", rect(20, 100, 90, 30), { x: 105, y: 110 }, { ids: ["day-1"], at: ["slot", "2026-03-10", "08:00"] }],
    ["over an all-day cell", rect(105, 5, 90, 20), { x: 150, y: 10 }, { ids: ["allday-1"], at: ["allday", "2026-03-10", null] }],
    ["outside everything", rect(300, 500, 50, 30), { x: 320, y: 510 }, { ids: [], at: null }],
  ])("%s", (_, block, pointer, expected) => {
    expect(over(block, pointer)).toEqual(expected);
  });
});
