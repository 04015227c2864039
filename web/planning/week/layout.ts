// The week planner's geometry: bindings sorted into all-day items and timed blocks, the hour the time
// grid starts at, and the overlap layout of the timed blocks. Pure functions of their inputs; the screen
// memoises the layout on the week's tasks, the week, the start hour and the role colours.
//
// Timed blocks of one day that overlap are laid out in bands. A block that lies wholly inside a longer
// one that starts above it is nested in it: drawn one level higher, in a band that starts 10 % of the
// container's width in and is 90 % of it wide, while the container shrinks to 90 % of its own share.
// The other blocks share their band in greedy columns, each widened over the following columns that
// it overlaps nothing in.
//
// Once the columns' widths are known, busy hours stay readable: no column of a band is drawn narrower
// than `MIN_READABLE_PX`; the columns that do not fit are hidden behind a "+N" mark at the band's right
// edge, which lists the whole busy hour. A container keeps at least `CONTAINER_STRIP_PX` of its left
// edge free of its nested blocks, to be clicked and grabbed by.

import type { Locale } from "@/i18n";
import { bindingStart, bindingTimeText, clockLabel, dayOffset, mondayOf, parseDateKey, type Lookup, type TimedPlacement } from "../calendar";
import { roleIdsOf, type CalendarBinding, type Task } from "../tasks";

/** One hour of the grid, in pixels. */
export const HOUR_PX = 60;
/** A half-hour slot. */
export const SLOT_PX = 30;
export const SLOT_MINUTES = 30;
/** The grid starts at this hour unless an earlier binding asks for more. */
export const DEFAULT_START_HOUR = 7;
export const HOURS_IN_DAY = 24;
/** The hour the grid opens scrolled to. */
export const OPEN_AT_HOUR = 8;
/** A line of text inside a block. */
export const LINE_PX = 15;
/** No block is drawn shorter than this. */
export const MIN_DRAWN_PX = 18;
/** The seven day columns together are at least this wide (150 px a day). */
export const MIN_COLUMNS_WIDTH_PX = 1050;
/** The colour of a task without a role of the week. */
export const NEUTRAL_COLOR = "#cbd5e1";
/** A timed binding of duration 0 is drawn this long. */
export const DEFAULT_DURATION = 30;
/** Blocks side by side are never drawn narrower than this; the ones that do not fit go behind a "+N". */
export const MIN_READABLE_PX = 44;
/** The width of a "+N" that stands for the blocks of a busy hour that do not fit. */
export const MORE_PX = 28;
/** A block with nested blocks keeps at least this much of its left edge to be clicked and grabbed by. */
export const CONTAINER_STRIP_PX = 16;

/** A binding of the week with its task and the day it falls on (0 Monday … 6 Sunday). */
export interface WeekItem {
  task: Task;
  binding: CalendarBinding;
  day: number;
}

/** A timed binding: its start in minutes after midnight and the length it is drawn with. */
export interface TimedItem extends WeekItem {
  startMinutes: number;
  /**
   * `durationMinutes`, or 30 when that is 0 (or not a positive number); for a binding that runs past
   * midnight, the part of it that falls on this day.
   */
  duration: number;
  /** This piece is the rest of a binding begun on an earlier day; it is drawn from the day's top. */
  continued?: boolean;
  /** The binding goes on past this day's midnight. */
  continues?: boolean;
}

const MINUTES_IN_DAY = 24 * 60;

export interface WeekBindings {
  /** Per day, Monday first: the all-day items in the order received. */
  allDay: WeekItem[][];
  /** Every timed binding that falls inside the week. */
  timed: TimedItem[];
}

/** The drag identifier of a binding block. */
export function blockId(taskId: string, bindingId: string): string {
  return `binding-${taskId}-${bindingId}`;
}

function minutesOfTime(time: string): number | null {
  const m = /^(\d{1,2}):(\d{2})/.exec(time);
  if (!m) return null;
  return Number(m[1]) * 60 + Number(m[2]);
}

/**
 * The pieces of a timed binding that fall on the week's days: cut at every midnight, the rest of each
 * drawn from the top of the next day.
 */
function timedPieces(task: Task, binding: CalendarBinding, firstDay: number, startMinutes: number, duration: number): TimedItem[] {
  const pieces: TimedItem[] = [];
  let day = firstDay;
  let start = startMinutes;
  let left = duration;
  if (day < 0) {
    // Skip the days before the week at once.
    left -= MINUTES_IN_DAY - start + (-day - 1) * MINUTES_IN_DAY;
    day = 0;
    start = 0;
  }
  while (left > 0 && day <= 6) {
    const piece = Math.min(left, MINUTES_IN_DAY - start);
    pieces.push({
      task,
      binding,
      day,
      startMinutes: start,
      duration: piece,
      ...(day !== firstDay ? { continued: true } : {}),
      ...(left > piece ? { continues: true } : {}),
    });
    left -= piece;
    day += 1;
    start = 0;
  }
  return pieces;
}

/**
 * Sorts the bindings of the calendar's tasks into the view: a binding without a time on one of the
 * week's days is an all-day item of that day; every other binding is timed, cut at midnight into a piece
 * per day it runs into. Bindings outside the week are left out.
 */
export function sortWeekBindings(tasks: readonly Task[], weekKey: string): WeekBindings {
  const monday = mondayOf(parseDateKey(weekKey));
  const allDay: WeekItem[][] = [[], [], [], [], [], [], []];
  const timed: TimedItem[] = [];
  for (const task of tasks) {
    for (const binding of task.calendarBindings) {
      const day = dayOffset(monday, parseDateKey(binding.date));
      if (!(day <= 6)) continue;
      if (!binding.time) {
        if (day >= 0) allDay[day].push({ task, binding, day });
        continue;
      }
      const startMinutes = minutesOfTime(binding.time);
      if (startMinutes === null) continue;
      const duration = binding.durationMinutes > 0 ? binding.durationMinutes : DEFAULT_DURATION;
      timed.push(...timedPieces(task, binding, day, startMinutes, duration));
    }
  }
  return { allDay, timed };
}

/** The lowest hour among the timed bindings, but never later than 7 and never below 0. */
export function startHourOf(timed: readonly Pick<TimedItem, "startMinutes">[]): number {
  let hour = DEFAULT_START_HOUR;
  for (const item of timed) hour = Math.min(hour, Math.floor(item.startMinutes / 60));
  return Math.max(0, hour);
}

/** A task's colour: its first role's, when that role is among the week's roles; else the neutral one. */
export function taskColor(task: Pick<Task, "roleIds" | "lifeRoleId">, roleColors: ReadonlyMap<string, string>): string {
  const first = roleIdsOf(task)[0];
  return (first !== undefined && roleColors.get(first)) || NEUTRAL_COLOR;
}

/** How many lines of text a block of this drawn height and (drawn) duration shows. */
export function blockLines(drawnHeight: number, duration: number): number {
  const inset = duration < 30 ? 0 : duration === 30 ? 6 : 8;
  return Math.max(1, Math.floor((drawnHeight - inset) / LINE_PX));
}

/** A timed block placed in its day column. */
export interface PlacedBlock {
  /** The drag identifier ("binding-" task id "-" binding id). */
  id: string;
  item: TimedItem;
  /** Top and height in pixels from the grid's start hour, before drawing. */
  top: number;
  height: number;
  /** Drawn 1 px below the top and 2 px shorter, but at least 18 px. */
  drawnTop: number;
  drawnHeight: number;
  /** Horizontal place in percent of the day column. */
  left: number;
  width: number;
  /** 0 for top-level blocks, one more for each level of nesting. */
  depth: number;
  /** Whether other blocks are nested in it (it is then drawn at 90 % of its share). */
  hasNested: boolean;
  lines: number;
  color: string;
}

/** A "+N" standing for the blocks of a busy hour that are too many to be read side by side. */
export interface OverflowMark {
  id: string;
  day: number;
  /** Pixels from the grid's start hour, like a block's top and height. */
  top: number;
  height: number;
  /** Percent of the day column. */
  left: number;
  width: number;
  depth: number;
  /** How many blocks it hides. */
  hidden: number;
  /** Every block of the busy hour, shown or not, top first: the hour's list. */
  blocks: PlacedBlock[];
}

/** The timed blocks of a week that are drawn, and the "+N" marks for the ones that are not. */
export interface WeekLayout {
  blocks: PlacedBlock[];
  overflows: OverflowMark[];
}

interface Box {
  placed: PlacedBlock;
  end: number;
  nested: Box[];
}

/** How a day is laid out: its column's width in pixels (none: percentages only) and what it collects. */
interface DayContext {
  day: number;
  px: number | null;
  hidden: Set<PlacedBlock>;
  overflows: OverflowMark[];
}

function allBlocksOf(boxes: readonly Box[]): PlacedBlock[] {
  const out: PlacedBlock[] = [];
  const walk = (list: readonly Box[]) => {
    for (const box of list) {
      out.push(box.placed);
      walk(box.nested);
    }
  };
  walk(boxes);
  return out;
}

function overlaps(a: Box, b: Box): boolean {
  return a.placed.top < b.end && b.placed.top < a.end;
}

function layoutBand(list: readonly Box[], left: number, width: number, depth: number, ctx: DayContext): void {
  let start = 0;
  while (start < list.length) {
    // A cluster runs until a block starts at or below the lowest end seen so far in it.
    let lowestEnd = list[start].end;
    let stop = start + 1;
    while (stop < list.length && list[stop].placed.top < lowestEnd) {
      lowestEnd = Math.max(lowestEnd, list[stop].end);
      stop += 1;
    }
    layoutCluster(list.slice(start, stop), left, width, depth, ctx);
    start = stop;
  }
}

function layoutCluster(cluster: readonly Box[], left: number, width: number, depth: number, ctx: DayContext): void {
  const columns: Box[][] = [];
  const columnOf = new Map<Box, number>();
  for (const box of cluster) {
    let c = columns.findIndex((column) => column.every((other) => !overlaps(box, other)));
    if (c < 0) {
      c = columns.length;
      columns.push([]);
    }
    columns[c].push(box);
    columnOf.set(box, c);
  }
  const n = columns.length;
  // With the column's width known, no column is narrower than a readable width: the columns that do not
  // fit are hidden behind a "+N" at the band's right edge.
  let shown = n;
  let columnWidth = width / n;
  let moreWidth = 0;
  if (ctx.px !== null && n > 1) {
    const bandPx = (width / 100) * ctx.px;
    if (bandPx / n < MIN_READABLE_PX) {
      moreWidth = Math.min(width / 2, (MORE_PX / ctx.px) * 100);
      shown = Math.max(1, Math.floor((bandPx - (moreWidth / 100) * ctx.px) / MIN_READABLE_PX));
      columnWidth = (width - moreWidth) / shown;
    }
  }
  const hiddenBoxes: Box[] = [];
  for (const box of cluster) {
    const c = columnOf.get(box) ?? 0;
    if (c >= shown) {
      hiddenBoxes.push(box);
      continue;
    }
    let k = 0;
    while (c + k + 1 < shown && columns[c + k + 1].every((other) => !overlaps(box, other))) k += 1;
    const fullLeft = left + c * columnWidth;
    const fullWidth = (1 + k) * columnWidth;
    const placed = box.placed;
    placed.left = fullLeft;
    placed.width = box.nested.length > 0 ? fullWidth * 0.9 : fullWidth;
    placed.depth = depth;
    placed.hasNested = box.nested.length > 0;
    if (box.nested.length > 0) {
      // The container keeps a strip of its left edge free, wide enough to be clicked and grabbed.
      let inset = fullWidth * 0.1;
      if (ctx.px !== null) inset = Math.min(fullWidth / 2, Math.max(inset, (CONTAINER_STRIP_PX / ctx.px) * 100));
      layoutBand(box.nested, fullLeft + inset, fullWidth - inset, depth + 1, ctx);
    }
  }
  if (hiddenBoxes.length === 0) return;
  const hidden = allBlocksOf(hiddenBoxes);
  for (const placed of hidden) ctx.hidden.add(placed);
  const top = Math.min(...hiddenBoxes.map((box) => box.placed.top));
  const end = Math.max(...hiddenBoxes.map((box) => box.end));
  ctx.overflows.push({
    id: `more-${ctx.day}-${hidden[0].id}`,
    day: ctx.day,
    top,
    height: end - top,
    left: left + width - moreWidth,
    width: moreWidth,
    depth,
    hidden: hidden.length,
    blocks: allBlocksOf(cluster).sort((a, b) => a.top - b.top || b.height - a.height),
  });
}

/** The space above a block's first line of text: its 1 px outline and half its vertical inset. */
function insetTop(duration: number): number {
  return 1 + (duration < 30 ? 0 : duration === 30 ? 3 : 4);
}

/**
 * A container's title stays readable: its nested blocks are drawn from below its first line at the
 * earliest, and it shows only the lines of text that lie above its first nested block.
 */
function keepTitleClear(box: Box, hidden: ReadonlySet<PlacedBlock>): void {
  const nested = box.nested.map((child) => child.placed).filter((placed) => !hidden.has(placed));
  if (nested.length === 0) return;
  const parent = box.placed;
  const textTop = parent.drawnTop + insetTop(parent.item.duration);
  const titleBottom = textTop + LINE_PX;
  for (const child of nested) {
    if (child.drawnTop >= titleBottom) continue;
    const bottom = child.drawnTop + child.drawnHeight;
    child.drawnTop = titleBottom;
    child.drawnHeight = Math.max(MIN_DRAWN_PX, bottom - titleBottom);
    child.lines = blockLines(child.drawnHeight, child.item.duration);
  }
  const firstNested = Math.min(...nested.map((child) => child.drawnTop));
  parent.lines = Math.min(parent.lines, Math.max(1, Math.floor((firstNested - textTop) / LINE_PX)));
}

function layoutDay(boxes: Box[], ctx: DayContext): void {
  if (boxes.length <= 1) return;
  // Top first; of two starting together, the taller first (stable otherwise).
  boxes.sort((a, b) => a.placed.top - b.placed.top || b.placed.height - a.placed.height);
  const roots: Box[] = [];
  for (const box of boxes) {
    let container: Box | null = null;
    for (const other of boxes) {
      if (other === box) continue;
      if (other.placed.top < box.placed.top && other.end >= box.end) {
        if (!container || other.placed.height < container.placed.height) container = other;
      }
    }
    if (container) container.nested.push(box);
    else roots.push(box);
  }
  layoutBand(roots, 0, 100, 0, ctx);
}

/**
 * Places the timed blocks of a week: position and size from the start hour, the overlap layout of each
 * day, the drawn size, the number of text lines and the colour.
 */
export function layoutTimedBlocks(
  timed: readonly TimedItem[],
  startHour: number,
  roleColors: ReadonlyMap<string, string>,
): PlacedBlock[] {
  return layoutWeek(timed, startHour, roleColors, null).blocks;
}

/**
 * The week's layout for columns of known widths (pixels, Monday first; null: percentages only): as
 * `layoutTimedBlocks`, but blocks side by side stay at least `MIN_READABLE_PX` wide, the ones that do
 * not fit being counted by a "+N" mark, and a container keeps a strip of `CONTAINER_STRIP_PX` free.
 */
export function layoutWeek(
  timed: readonly TimedItem[],
  startHour: number,
  roleColors: ReadonlyMap<string, string>,
  dayPx: readonly number[] | null,
): WeekLayout {
  const days: Box[][] = [[], [], [], [], [], [], []];
  const placed: PlacedBlock[] = [];
  for (const item of timed) {
    if (!(item.day >= 0 && item.day <= 6)) continue;
    const top = ((item.startMinutes - startHour * 60) / 60) * HOUR_PX;
    const height = (item.duration / 60) * HOUR_PX;
    const drawnHeight = Math.max(MIN_DRAWN_PX, height - 2);
    const block: PlacedBlock = {
      id: blockId(item.task.id, item.binding.id) + (item.continued ? `-${item.day}` : ""),
      item,
      top,
      height,
      drawnTop: top + 1,
      drawnHeight,
      left: 0,
      width: 100,
      depth: 0,
      hasNested: false,
      lines: blockLines(drawnHeight, item.duration),
      color: taskColor(item.task, roleColors),
    };
    placed.push(block);
    days[item.day].push({ placed: block, end: top + height, nested: [] });
  }
  const hidden = new Set<PlacedBlock>();
  const overflows: OverflowMark[] = [];
  days.forEach((boxes, day) => {
    const px = dayPx?.[day];
    layoutDay(boxes, { day, px: px !== undefined && px > 0 ? px : null, hidden, overflows });
    // Top first, so that a container has moved before its nested blocks are placed under its title.
    for (const box of boxes) keepTitleClear(box, hidden);
  });
  return { blocks: hidden.size > 0 ? placed.filter((block) => !hidden.has(block)) : placed, overflows };
}

/** The local date-time of a binding's start (midnight for all day). */
export function itemStart(item: WeekItem): Date {
  return bindingStart(item.binding.date, item.binding.time);
}

/**
 * A timed binding's time as its block is drawn: from its clock time as written to that plus its length,
 * also on a day the clocks skip that time (02:30 on a spring-forward night is drawn, and read, at 02:30).
 */
export function drawnTimeText(binding: TimedPlacement, locale: Locale, t: Lookup): string {
  const start = binding.time ? minutesOfTime(binding.time) : null;
  if (start === null) return bindingTimeText(binding, locale, t);
  // A day on which no clock changes, for the wall-clock times alone.
  const at = (minutes: number) => clockLabel(new Date(2000, 0, 1, 0, minutes), locale);
  return binding.durationMinutes > 0 ? `${at(start)}\u2013${at(start + binding.durationMinutes)}` : at(start);
}
