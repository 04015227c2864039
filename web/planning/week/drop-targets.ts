// What the drop targets of the week planner carry, and where a drop lands. A day column of the time
// grid is one drop target; the half-hour slot a drop there lands on follows from where the dragged
// block is (see the collision rule).

import { dateKeyOf } from "../calendar";
import { SLOT_MINUTES } from "./layout";

/** A half-hour slot or a day's all-day cell: the day and the date-time a drop there gets. */
export interface TargetData {
  type: "target";
  kind: "slot" | "allday";
  day: number;
  /** Date key of the day. */
  date: string;
  /** Time key of the slot; null for the all-day cell. */
  time: string | null;
  /** The slot's half-hour of the day (0 = 00:00); null for the all-day cell. */
  slot: number | null;
}

export function isTargetData(value: unknown): value is TargetData {
  return typeof value === "object" && value !== null && (value as TargetData).type === "target";
}

function pad2(n: number): string {
  return n < 10 ? `0${n}` : String(n);
}

/** The time key a half-hour slot starts at ("09:30" for slot 19). */
export function slotTime(slot: number): string {
  const minutes = slot * SLOT_MINUTES;
  return `${pad2(Math.floor(minutes / 60))}:${pad2(minutes % 60)}`;
}

export function slotTarget(day: number, date: Date, slot: number): TargetData {
  return { type: "target", kind: "slot", day, date: dateKeyOf(date), time: slotTime(slot), slot };
}

export function allDayTarget(day: number, date: Date): TargetData {
  return { type: "target", kind: "allday", day, date: dateKeyOf(date), time: null, slot: null };
}

/** What a day column of the time grid carries: its day and its date key. */
export interface DayColumnData {
  type: "day";
  day: number;
  date: string;
}

export function isDayColumnData(value: unknown): value is DayColumnData {
  return typeof value === "object" && value !== null && (value as DayColumnData).type === "day";
}

export function dayColumnData(day: number, date: Date): DayColumnData {
  return { type: "day", day, date: dateKeyOf(date) };
}

/** A half-hour slot of a day column. */
export function slotTargetIn(column: DayColumnData, slot: number): TargetData {
  return { type: "target", kind: "slot", day: column.day, date: column.date, time: slotTime(slot), slot };
}
