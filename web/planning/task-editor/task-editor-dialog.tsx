import type { TaskEditorDialogProps } from "./types";

/** The task editor: a modal dialog over the host screen. Mount it while a task is open. */
export function TaskEditorDialog(_props: TaskEditorDialogProps) {
  return null;
}
