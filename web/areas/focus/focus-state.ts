import { StorageKey, readKey, removeKey, writeKey } from "@/core/storage";
import type { Scope } from "@/planning/tasks";

/** A scope that can be focused: one role, or one project with its first role when focus started. */
export type FocusScope = Exclude<Scope, { type: "all" }>;

/** The running focus, kept on this device only. */
export interface FocusState {
  scope: FocusScope;
  /** ISO 8601 timestamp in UTC. */
  startedAt: string;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** Reads a stored focus; anything that is not a well-formed role or project focus reads as none. */
export function parseFocusState(text: string | null): FocusState | null {
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(value) || !isRecord(value.scope) || typeof value.startedAt !== "string") return null;
  const { scope, startedAt } = value;
  if (scope.type === "role") {
    return typeof scope.roleId === "string" ? { scope: { type: "role", roleId: scope.roleId }, startedAt } : null;
  }
  if (scope.type === "project") {
    if (typeof scope.projectId !== "string") return null;
    const roleId = typeof scope.roleId === "string" ? scope.roleId : null;
    return { scope: { type: "project", projectId: scope.projectId, roleId }, startedAt };
  }
  return null;
}

export function readFocusState(): FocusState | null {
  return parseFocusState(readKey(StorageKey.focus));
}

export function storeFocusState(state: FocusState | null): void {
  if (state) writeKey(StorageKey.focus, JSON.stringify(state));
  else removeKey(StorageKey.focus);
}

/** Whole minutes since `startedAt`, never below 0 (0 for a time that cannot be read). */
export function elapsedMinutes(startedAt: string, now: number): number {
  const start = Date.parse(startedAt);
  if (Number.isNaN(start)) return 0;
  return Math.max(0, Math.floor((now - start) / 60_000));
}

/** "42 min", or "1 h 05 min" from an hour on; the unit words are the same in every language. */
export function elapsedText(minutes: number): string {
  const hours = Math.floor(minutes / 60);
  if (hours === 0) return `${minutes} min`;
  return `${hours} h ${String(minutes % 60).padStart(2, "0")} min`;
}
