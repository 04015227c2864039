import { readKey, writeKey } from "@/core/storage";
import type { Grouping } from "./plan-groups";

/** Local storage key of the "/tasks" grouping. */
const GROUPING_STORAGE_KEY = "tasks_grouping";

/** The stored grouping: "priority" when chosen, "role" for anything else (or unreadable storage). */
export function readGrouping(): Grouping {
  return readKey(GROUPING_STORAGE_KEY) === "priority" ? "priority" : "role";
}

export function storeGrouping(grouping: Grouping): void {
  writeKey(GROUPING_STORAGE_KEY, grouping);
}
