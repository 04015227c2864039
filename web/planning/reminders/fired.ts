// The reminders already shown (or listed as missed) on this device, kept in local storage so that a reload,
// a second tab or a refetch after another device's change never shows one again.

import { readKey, writeKey } from "@/core/storage";

export const FIRED_STORAGE_KEY = "reminders_fired";

/** Marks are kept this long after their moment, then forgotten: the calendars read only two weeks. */
const KEEP_MS = 21 * 24 * 60 * 60_000;

type FiredMarks = Record<string, number>;

function readMarks(): FiredMarks {
  try {
    const parsed: unknown = JSON.parse(readKey(FIRED_STORAGE_KEY) ?? "{}");
    return parsed && typeof parsed === "object" && !Array.isArray(parsed) ? (parsed as FiredMarks) : {};
  } catch {
    return {};
  }
}

export function readFired(): Set<string> {
  return new Set(Object.keys(readMarks()));
}

/** Adds the keys (each with its reminder's moment) and forgets marks older than the keeping time. */
export function markFired(reminders: readonly { key: string; at: number }[], now: number): void {
  if (reminders.length === 0) return;
  const marks = readMarks();
  for (const { key, at } of reminders) marks[key] = at;
  for (const [key, at] of Object.entries(marks)) if (typeof at !== "number" || now - at > KEEP_MS) delete marks[key];
  writeKey(FIRED_STORAGE_KEY, JSON.stringify(marks));
}
