// The task editor: the one dialog in which a single task is read and changed. It changes nothing on the
// service itself; it reports each change to its host, and `useTaskEditorHost()` carries the reports out
// with the task writes.
//
//   const handlers = useTaskEditorHost({ task, onClose, onToCalendar: (task) => … });
//   {task ? <TaskEditorDialog task={task} roles={roles} selectedBindingId={id} {...handlers} /> : null}

export { TaskEditorDialog } from "./task-editor-dialog";
export type { EditorProject, GoToTarget, TaskEditorDialogProps, TaskEditorHandlers } from "./types";
export { useTaskEditorHost, type TaskEditorHostOptions } from "./use-task-editor-host";
