import { describe, expect, it } from "vitest";
import { readTask, type CalendarBinding, type Task } from "../tasks";
import {
  NEUTRAL_COLOR,
  blockLines,
  CONTAINER_STRIP_PX,
  MORE_PX,
  layoutTimedBlocks,
  layoutWeek,
  sortWeekBindings,
  startHourOf,
  type PlacedBlock,
} from "./layout";

// A week that starts on Monday 2026-01-05.
const WEEK = "2026-01-05";

let counter = 0;
function binding(date: string, time: string | null, durationMinutes: number, extra: Partial<CalendarBinding> = {}): CalendarBinding {
  counter += 1;
  return { id: `b${counter}`, date, time, durationMinutes, reminderMinutes: null, completed: false, repeatId: null, isVirtual: false, ...extra };
}

function task(id: string, bindings: CalendarBinding[], extra: Partial<Task> = {}): Task {
  return { ...readTask({ id, text: id }), calendarBindings: bindings, ...extra };
}

/** Lays out the week's tasks as the screen does and returns the blocks by task id. */
function layout(tasks: Task[], colors: Record<string, string> = {}): Map<string, PlacedBlock> {
  const { timed } = sortWeekBindings(tasks, WEEK);
  const blocks = layoutTimedBlocks(timed, startHourOf(timed), new Map(Object.entries(colors)));
  return new Map(blocks.map((block) => [block.item.task.id, block]));
}

const box = (b: PlacedBlock | undefined) =>
  b && { left: +b.left.toFixed(3), width: +b.width.toFixed(3), depth: b.depth };

describe("sorting bindings into the week", () => {
  it("puts bindings without time into their day's all-day cell and leaves out other weeks", () => {
    const tasks = [
      task("a", [
        binding("2026-01-05", null, 0),
        binding("2026-01-11", null, 0),
        binding("2026-01-07", "09:00", 60),
        binding("2026-01-04", "09:00", 60), // Sunday before
        binding("2026-01-12", null, 0), // Monday after
      ]),
    ];
    const { allDay, timed } = sortWeekBindings(tasks, WEEK);
    expect(allDay.map((items) => items.length)).toEqual([1, 0, 0, 0, 0, 0, 1]);
    expect(timed.map((item) => [item.day, item.startMinutes, item.duration])).toEqual([[2, 540, 60]]);
  });

  it.each([
    ["from 22:00 for 8 hours: cut at midnight, the rest at the top of the next day", "2026-01-06", "22:00", 480, [[1, 1320, 120, false, true], [2, 0, 360, true, false]]],
    ["from Sunday 23:00 into the next week: only Sunday's part", "2026-01-11", "23:00", 120, [[6, 1380, 60, false, true]]],
    ["from the Sunday before into Monday: only Monday's part", "2026-01-04", "20:00", 360, [[0, 0, 120, true, false]]],
    ["over two midnights", "2026-01-07", "12:00", 2220, [[2, 720, 720, false, true], [3, 0, 1440, true, true], [4, 0, 60, true, false]]],
    ["ending exactly at midnight: one piece", "2026-01-07", "23:00", 60, [[2, 1380, 60, false, false]]],
  ])("a block %s", (_, date, time, minutes, pieces) => {
    const { timed } = sortWeekBindings([task("a", [binding(date, time, minutes)])], WEEK);
    expect(timed.map((item) => [item.day, item.startMinutes, item.duration, item.continued ?? false, item.continues ?? false])).toEqual(pieces);
    // Every piece opens and moves the same binding, under an identifier of its own.
    const blocks = layoutTimedBlocks(timed, startHourOf(timed), new Map());
    expect(new Set(blocks.map((block) => block.item.binding.id)).size).toBe(Math.min(1, blocks.length));
    expect(new Set(blocks.map((block) => block.id)).size).toBe(blocks.length);
  });

  it("draws a timed binding of duration 0 as 30 minutes", () => {
    const { timed } = sortWeekBindings([task("a", [binding("2026-01-06", "10:15", 0)])], WEEK);
    expect(timed[0].duration).toBe(30);
  });
});

describe("start hour", () => {
  it.each([
    ["no timed bindings", [], 7],
    ["only bindings from 07:00 on", ["07:00", "13:30"], 7],
    ["a binding at 05:30", ["05:30", "09:00"], 5],
    ["a binding just after midnight", ["00:10"], 0],
  ])("%s → %i", (_name, times, expected) => {
    const tasks = [task("a", times.map((time) => binding("2026-01-06", time, 30)))];
    expect(startHourOf(sortWeekBindings(tasks, WEEK).timed)).toBe(expected);
  });

  it.each([
    ["the rest of a binding from 22:00 past midnight", "2026-01-06", "22:00", 480],
    ["the rest of one begun on the Sunday before", "2026-01-04", "23:00", 120],
  ])("%s starts the grid at 0", (_name, date, time, minutes) => {
    expect(startHourOf(sortWeekBindings([task("a", [binding(date, time, minutes)])], WEEK).timed)).toBe(0);
  });

  it("places blocks from the start hour: 05:30 starts the grid at 5, so 09:00 is 240 px down", () => {
    const blocks = layout([task("early", [binding("2026-01-06", "05:30", 30)]), task("nine", [binding("2026-01-07", "09:00", 60)])]);
    expect(blocks.get("early")?.top).toBe(30);
    expect(blocks.get("nine")?.top).toBe(240);
  });
});

describe("overlap layout", () => {
  it("puts two overlapping blocks side by side, half the column each", () => {
    const blocks = layout([
      task("a", [binding("2026-01-05", "09:00", 60)]),
      task("b", [binding("2026-01-05", "09:30", 60)]),
    ]);
    expect(box(blocks.get("a"))).toEqual({ left: 0, width: 50, depth: 0 });
    expect(box(blocks.get("b"))).toEqual({ left: 50, width: 50, depth: 0 });
  });

  it("nests a block inside a longer one that starts above it: 10 % in, 90 % of the container, one level up", () => {
    const blocks = layout([
      task("a", [binding("2026-01-05", "09:00", 60)]),
      task("b", [binding("2026-01-05", "09:30", 60)]),
      task("c", [binding("2026-01-05", "09:10", 30)]),
    ]);
    expect(box(blocks.get("a"))).toEqual({ left: 0, width: 45, depth: 0 });
    expect(blocks.get("a")?.hasNested).toBe(true);
    expect(box(blocks.get("b"))).toEqual({ left: 50, width: 50, depth: 0 });
    expect(box(blocks.get("c"))).toEqual({ left: 5, width: 45, depth: 1 });
  });

  it("lets a block spread over the following columns it overlaps nothing in", () => {
    const blocks = layout([
      task("a", [binding("2026-01-05", "09:00", 45)]),
      task("b", [binding("2026-01-05", "09:00", 30)]),
      task("c", [binding("2026-01-05", "09:00", 30)]),
      task("d", [binding("2026-01-05", "09:30", 30)]), // b and c have ended, a has not
    ]);
    expect(box(blocks.get("a"))).toEqual({ left: 0, width: 33.333, depth: 0 });
    expect(box(blocks.get("b"))).toEqual({ left: 33.333, width: 33.333, depth: 0 });
    expect(box(blocks.get("c"))).toEqual({ left: 66.667, width: 33.333, depth: 0 });
    expect(box(blocks.get("d"))).toEqual({ left: 33.333, width: 66.667, depth: 0 });
  });

  it("gives a block the full width again once a cluster has ended, and keeps days apart", () => {
    const blocks = layout([
      task("a", [binding("2026-01-05", "09:00", 60)]),
      task("b", [binding("2026-01-05", "09:30", 30)]),
      task("later", [binding("2026-01-05", "10:00", 30)]), // starts where both end
      task("other-day", [binding("2026-01-06", "09:00", 60)]),
    ]);
    expect(box(blocks.get("later"))).toEqual({ left: 0, width: 100, depth: 0 });
    expect(box(blocks.get("other-day"))).toEqual({ left: 0, width: 100, depth: 0 });
  });

  it("does not nest identical blocks in each other", () => {
    const blocks = layout([
      task("a", [binding("2026-01-05", "09:00", 60)]),
      task("b", [binding("2026-01-05", "09:00", 60)]),
    ]);
    expect([box(blocks.get("a")), box(blocks.get("b"))]).toEqual([
      { left: 0, width: 50, depth: 0 },
      { left: 50, width: 50, depth: 0 },
    ]);
  });

  it("nests in the shortest container and goes deeper level by level", () => {
    const blocks = layout([
      task("outer", [binding("2026-01-05", "09:00", 180)]),
      task("middle", [binding("2026-01-05", "09:30", 90)]),
      task("inner", [binding("2026-01-05", "10:00", 30)]),
    ]);
    expect(box(blocks.get("outer"))).toEqual({ left: 0, width: 90, depth: 0 });
    expect(box(blocks.get("middle"))).toEqual({ left: 10, width: 81, depth: 1 });
    expect(box(blocks.get("inner"))).toEqual({ left: 19, width: 81, depth: 2 });
  });
});

describe("readable widths in busy hours", () => {
  /** `count` one-hour blocks from 09:00 on Wednesday, laid out for a Wednesday column `px` wide. */
  function busy(count: number, px: number | null) {
    const tasks = Array.from({ length: count }, (_, i) => task(`t${i}`, [binding("2026-01-07", "09:00", 60)]));
    const { timed } = sortWeekBindings(tasks, WEEK);
    return layoutWeek(timed, startHourOf(timed), new Map(), px === null ? null : [150, 150, px, 150, 150, 150, 150]);
  }

  it.each<[string, number, number | null, number, number]>([
    // name, blocks, column px, blocks drawn, hidden behind "+N"
    ["four in a 131 px column: two readable ones and +2", 4, 131, 2, 2],
    ["three in a 131 px column: two and +1", 3, 131, 2, 1],
    ["two in a 131 px column fit side by side", 2, 131, 2, 0],
    ["four in a 262 px column (today) fit side by side", 4, 262, 4, 0],
    ["six in a 75 px column: one and +5", 6, 75, 1, 5],
    ["widths unknown: every block drawn, as narrow as the columns make it", 4, null, 4, 0],
  ])("%s", (_name, count, px, drawn, hidden) => {
    const { blocks, overflows } = busy(count, px);
    expect(blocks).toHaveLength(drawn);
    expect(overflows.reduce((sum, mark) => sum + mark.hidden, 0)).toBe(hidden);
    if (px !== null && hidden > 0) {
      // No drawn block is narrower than the readable width, and the "+N" takes the band's right edge.
      for (const block of blocks) expect((block.width / 100) * px).toBeGreaterThanOrEqual(44);
      const [mark] = overflows;
      expect(mark.left + mark.width).toBeCloseTo(100);
      expect((mark.width / 100) * px).toBeCloseTo(MORE_PX);
      expect([mark.top, mark.height]).toEqual([120, 60]);
      // The hour's list holds every block of the busy hour, drawn or not.
      expect(mark.blocks).toHaveLength(count);
    }
  });

  it("leaves a container a strip wide enough to be grabbed when its column is narrow", () => {
    const tasks = [task("outer", [binding("2026-01-07", "09:00", 120)]), task("inner", [binding("2026-01-07", "09:30", 30)])];
    const { timed } = sortWeekBindings(tasks, WEEK);
    const narrow = layoutWeek(timed, 7, new Map(), [150, 150, 131, 150, 150, 150, 150]).blocks;
    const inner = narrow.find((b) => b.item.task.id === "inner");
    expect(((inner?.left ?? 0) / 100) * 131).toBeCloseTo(CONTAINER_STRIP_PX);
    // A wide column keeps the 10 % rule.
    const wide = layoutWeek(timed, 7, new Map(), [150, 150, 400, 150, 150, 150, 150]).blocks;
    expect(wide.find((b) => b.item.task.id === "inner")?.left).toBeCloseTo(10);
  });
});

describe("drawn size and lines", () => {
  it.each([
    // minutes, drawn height, lines
    [15, 18, 1],
    [30, 28, 1],
    [45, 43, 2],
    [60, 58, 3],
    [120, 118, 7],
  ])("a %i-minute block is drawn %i px tall with %i line(s)", (minutes, drawn, lines) => {
    const block = layout([task("a", [binding("2026-01-05", "09:00", minutes)])]).get("a");
    expect(block?.height).toBe(minutes);
    expect(block?.drawnTop).toBe((block?.top ?? 0) + 1);
    expect(block?.drawnHeight).toBe(drawn);
    expect(block?.lines).toBe(lines);
  });

  it("keeps a container's title clear of its nested blocks: they start below it, and it shows only the lines above them", () => {
    const blocks = layout([
      task("day", [binding("2026-01-05", "09:00", 120)]),
      task("early", [binding("2026-01-05", "09:10", 30)]), // would cover the title from 10 px down
      task("evening", [binding("2026-01-06", "18:00", 120)]),
      task("later", [binding("2026-01-06", "19:00", 30)]), // well below the title
    ]);
    const day = blocks.get("day");
    const early = blocks.get("early");
    // The container's text starts inside its 1 px outline and 4 px of inset; its first line ends 15 px lower.
    const titleBottom = (day?.drawnTop ?? 0) + 1 + 4 + 15;
    expect(early?.drawnTop).toBe(titleBottom);
    expect((early?.drawnTop ?? 0) + (early?.drawnHeight ?? 0)).toBe((early?.top ?? 0) + 1 + 28);
    expect(day?.lines).toBe(1);
    // Further down, the nested block keeps its place and the container shows the lines above it.
    expect(blocks.get("later")?.drawnTop).toBe((blocks.get("later")?.top ?? 0) + 1);
    expect(blocks.get("evening")?.lines).toBe(3);
  });

  it("never shows fewer than one line", () => {
    expect(blockLines(18, 30)).toBe(1);
  });
});

describe("colours", () => {
  it("takes the first role's colour when that role is among the week's roles, else the neutral one", () => {
    const blocks = layout(
      [
        task("known", [binding("2026-01-05", "09:00", 30)], { roleIds: ["r1", "r2"] }),
        task("second-known", [binding("2026-01-06", "09:00", 30)], { roleIds: ["gone", "r2"] }),
        task("life-role", [binding("2026-01-07", "09:00", 30)], { roleIds: [], lifeRoleId: "r2" }),
        task("none", [binding("2026-01-08", "09:00", 30)]),
      ],
      { r1: "#fecaca", r2: "#bfdbfe" },
    );
    expect(blocks.get("known")?.color).toBe("#fecaca");
    expect(blocks.get("second-known")?.color).toBe(NEUTRAL_COLOR);
    expect(blocks.get("life-role")?.color).toBe("#bfdbfe");
    expect(blocks.get("none")?.color).toBe(NEUTRAL_COLOR);
  });
});
