import { useNavigate } from "@tanstack/react-router";
import { useEffect, useMemo, useRef, type ReactNode } from "react";
import { useTaskWrites, type CalendarBinding, type Task } from "@/planning/tasks";
import { lazyPart } from "@/ui/lazy-part";
import type { TaskEditorDialogProps, TaskEditorHandlers } from "./types";

/** The editor's dialog, fetched when a task is first opened (or ahead of time with `preloadTaskEditor`). */
const editorDialog = lazyPart<TaskEditorDialogProps>(() => import("./task-editor-dialog").then((module) => module.TaskEditorDialog));

/** Fetches the task editor's code ahead of its first use. */
export const preloadTaskEditor = editorDialog.preload;

/** The task a host has open in the editor, and the binding selected when it opened. */
export interface EditorTarget {
  taskId: string;
  bindingId: string | null;
}

export interface TaskEditorHostOptions {
  /** What the editor shows; null while it is closed. */
  target: EditorTarget | null;
  /** The task of an id as the host's lists hold it now (the editor shows every change at once). */
  findTask: (taskId: string) => Task | undefined;
  /** The host's lists have been read: a task they no longer hold was deleted, and the editor closes. */
  settled: boolean;
  roles: TaskEditorDialogProps["roles"];
  /** Closes the editor. */
  onClose: () => void;
  /**
   * Places the task in the calendar: the week planner enters its placing mode, the lists open the week
   * with the task to place. The editor is closed first.
   */
  onToCalendar: (task: Task) => void;
  /** Told after the editor deleted its task, or one of its bindings (so that the host can offer an undo). */
  onDeleted?: (task: Task, binding?: CalendarBinding) => void;
}

/**
 * The task editor as a screen hosts it: the dialog for the target's task (null while none is open),
 * closed once the task is gone from the host's lists. Its requests are carried out with the task
 * writes: a task change is merged into the whole record and sent; a binding change or deletion of a
 * generated occurrence materialises or hides it; repeat rules are added, changed and removed; delete,
 * "to calendar" and "go to" close the editor.
 */
export function useTaskEditorHost({
  target,
  findTask,
  settled,
  roles,
  onClose,
  onToCalendar,
  onDeleted,
}: TaskEditorHostOptions): ReactNode {
  const task = target ? findTask(target.taskId) : undefined;
  const gone = target !== null && !task && settled;
  useEffect(() => {
    if (gone) onClose();
  }, [gone, onClose]);
  const handlers = useEditorHandlers({ task, onClose, onToCalendar, onDeleted });
  if (!task || !target) return null;
  return <editorDialog.Part task={task} roles={roles} selectedBindingId={target.bindingId} {...handlers} />;
}

interface HandlerOptions {
  /** The handlers always act on the latest task. */
  task: Task | undefined;
  onClose: () => void;
  onToCalendar: (task: Task) => void;
  onDeleted?: (task: Task, binding?: CalendarBinding) => void;
}

function useEditorHandlers({ task, onClose, onToCalendar, onDeleted }: HandlerOptions): TaskEditorHandlers {
  const writes = useTaskWrites();
  const navigate = useNavigate();
  // The handlers are built once per set of writes and read the latest options when called.
  const latest = useRef({ task, onClose, onToCalendar, onDeleted });
  latest.current = { task, onClose, onToCalendar, onDeleted };

  return useMemo<TaskEditorHandlers>(() => {
    const withTask = (act: (task: Task) => void) => {
      const current = latest.current.task;
      if (current) act(current);
    };
    return {
      onClose: () => latest.current.onClose(),
      onChangeTask: (change) => withTask((task) => writes.changeTask(task, change)),
      onDeleteTask: () =>
        withTask((task) => {
          writes.deleteTask(task);
          latest.current.onClose();
          latest.current.onDeleted?.(task);
        }),
      onToCalendar: () =>
        withTask((task) => {
          latest.current.onClose();
          latest.current.onToCalendar(task);
        }),
      onGoTo: (target) => {
        latest.current.onClose();
        if (target.type === "project") {
          void navigate({ to: "/projects/$projectId", params: { projectId: target.projectId } });
        } else {
          void navigate({ to: "/roles/$roleId", params: { roleId: target.roleId } });
        }
      },
      onChangeBinding: (binding, change) => withTask((task) => writes.changeBinding(task, binding, change)),
      onDeleteBinding: (binding) =>
        withTask((task) => {
          writes.deleteBinding(task, binding);
          latest.current.onDeleted?.(task, binding);
        }),
      onAddRepeat: (rule) => withTask((task) => writes.addRepeat(task, rule)),
      onChangeRepeat: (repeatId, rule) => withTask((task) => writes.updateRepeat(task, repeatId, rule)),
      onDeleteRepeat: (repeatId) => withTask((task) => writes.removeRepeat(task, repeatId)),
    };
  }, [writes, navigate]);
}
