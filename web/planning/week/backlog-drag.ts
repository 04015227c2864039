// What a task dragged out of the backlog carries, and the backlog as a drop target (a block dropped on it
// is taken off the calendar).

import type { Task } from "../tasks";

export const BACKLOG_TARGET_ID = "backlog";

export interface BacklogDragData {
  type: "backlog-task";
  task: Task;
  /** The task's text, for announcements. */
  text: string;
}

export function isBacklogDragData(value: unknown): value is BacklogDragData {
  return typeof value === "object" && value !== null && (value as BacklogDragData).type === "backlog-task";
}

/** The drop identifier of a task's row in the backlog. */
export function backlogRowId(taskId: string): string {
  return `backlog-task-${taskId}`;
}
