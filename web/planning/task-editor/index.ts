// The task editor: the one dialog in which a single task is read and changed. It changes nothing on the
// service itself; it reports each change to its host, and `useTaskEditorHost()` carries the reports out
// with the task writes.
//
//   const editor = useTaskEditorHost({ target, findTask, settled, roles, onClose, onToCalendar: (task) => … });
//   … {editor}

// The dialog itself is fetched on first use: hosts get it through `useTaskEditorHost`.
export { preloadTaskEditor, useTaskEditorHost, type EditorTarget } from "./use-task-editor-host";
