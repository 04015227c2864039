// What the drop targets of the week planner carry, and where a drop lands.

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
