import { useNavigate } from "@tanstack/react-router";
import { useMemo, useRef } from "react";
import { useTaskWrites, type Task } from "@/planning/tasks";
import type { TaskEditorHandlers } from "./types";

export interface TaskEditorHostOptions {
  /** The task open in the editor (null while none is). The handlers always act on the latest one. */
  task: Task | null | undefined;
  /** Closes the editor. */
  onClose: () => void;
  /**
   * Places the task in the calendar: the week planner enters its placing mode, the lists open the week
   * with the task to place. The editor is closed first.
   */
  onToCalendar: (task: Task) => void;
}

/**
 * The editor's requests carried out with the task writes: a task change is merged into the whole record
 * and sent; a binding change or deletion of a generated occurrence materialises or hides it; repeat rules
 * are added, changed and removed; delete, "to calendar" and "go to" close the editor. Spread the result
 * into `TaskEditorDialog`.
 */
export function useTaskEditorHost({ task, onClose, onToCalendar }: TaskEditorHostOptions): TaskEditorHandlers {
  const writes = useTaskWrites();
  const navigate = useNavigate();
  // The handlers are built once per set of writes and read the latest options when called.
  const latest = useRef({ task, onClose, onToCalendar });
  latest.current = { task, onClose, onToCalendar };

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
      onDeleteBinding: (binding) => withTask((task) => writes.deleteBinding(task, binding)),
      onAddRepeat: (rule) => withTask((task) => writes.addRepeat(task, rule)),
      onChangeRepeat: (repeatId, rule) => withTask((task) => writes.updateRepeat(task, repeatId, rule)),
      onDeleteRepeat: (repeatId) => withTask((task) => writes.removeRepeat(task, repeatId)),
    };
  }, [writes, navigate]);
}
