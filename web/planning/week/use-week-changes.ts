// The changes made from the week's blocks (moves, placements, lengths, completions, deletions), each
// of which can be taken back for a few seconds; an offer goes when its write fails.

import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef } from "react";
import { useT } from "@/core/i18n";
import {
  bindingChangeWrite,
  bindingDeleteWrite,
  doneChange,
  dropBindingWrite,
  isPerOccurrence,
  isVirtualBinding,
  type BindingWrite,
  type CalendarBinding,
  type Task,
  type useTaskWrites,
} from "@/planning/tasks";
import type { TargetData } from "./drop-targets";
import { DEFAULT_DURATION, type WeekItem } from "./layout";
import { readdBindingWrite, restoreBindingWrite, unplaceBindingWrite } from "./undo";
import { useUndo, type UndoOffer } from "./use-undo";

/** `undoShown`: whether an offer may show now (not while a dialog is open). */
export function useWeekChanges(tasks: readonly Task[], writes: ReturnType<typeof useTaskWrites>, undoShown: boolean) {
  const { t } = useT();
  const { offer, offerUndo, withdraw, undo, dismiss } = useUndo(undoShown);
  // An offer stands for one write; when that write fails, the change did not happen and the offer goes.
  const queryClient = useQueryClient();
  const watched = useRef<{ isWrite: (variables: unknown) => boolean; offered: UndoOffer }[]>([]);
  useEffect(
    () =>
      queryClient.getMutationCache().subscribe((event) => {
        if (event.type !== "updated") return;
        const { status, variables } = event.mutation.state;
        if (status !== "error" && status !== "success") return;
        const index = watched.current.findIndex((entry) => entry.isWrite(variables));
        if (index < 0) return;
        const [entry] = watched.current.splice(index, 1);
        if (status === "error") withdraw(entry.offered);
      }),
    [queryClient, withdraw],
  );
  const offerFor = useCallback(
    (isWrite: (variables: unknown) => boolean, next: UndoOffer) => {
      // Only the last few can still be shown; writes held back offline are not watched for ever.
      watched.current = [...watched.current.slice(-15), { isWrite, offered: offerUndo(next) }];
    },
    [offerUndo],
  );
  /** Runs a binding write and offers to take it back. */
  const runOffered = useCallback(
    (write: BindingWrite, next: UndoOffer) => {
      writes.runBindingWrite(write);
      offerFor((variables) => variables === write.input, next);
    },
    [writes, offerFor],
  );
  const tasksRef = useRef(tasks);
  tasksRef.current = tasks;
  /** Puts a binding back as it was before a change, in the task as the lists hold it by then. */
  const putBack = useCallback(
    (taskId: string, before: CalendarBinding) => {
      const task = tasksRef.current.find((candidate) => candidate.id === taskId);
      if (task) writes.runBindingWrite(restoreBindingWrite(task, before));
    },
    [writes],
  );

  const onDrop = useCallback(
    (item: WeekItem, target: TargetData) => {
      const { task, binding } = item;
      runOffered(dropBindingWrite(task.id, binding, { date: target.date, time: target.time }), {
        message: t("week.undoMoved", { name: task.text }),
        undo: () => putBack(task.id, binding),
      });
    },
    [runOffered, putBack, t],
  );
  const onPlaceTask = useCallback(
    (task: Task, target: TargetData) => {
      const before = new Set(task.calendarBindings.map((binding) => binding.id));
      const input = target.time
        ? { taskId: task.id, date: target.date, time: target.time, durationMinutes: DEFAULT_DURATION }
        : { taskId: task.id, date: target.date, time: null, durationMinutes: 0 };
      runOffered(
        { op: "addBinding", input },
        {
          message: t("week.undoPlaced", { name: task.text }),
          undo: () => {
            const now = tasksRef.current.find((candidate) => candidate.id === task.id);
            if (now) writes.runBindingWrite(unplaceBindingWrite(now, target, before));
          },
        },
      );
    },
    [runOffered, writes, t],
  );
  const onUnplan = useCallback(
    (item: WeekItem) => {
      const { task, binding } = item;
      const write = bindingDeleteWrite(task.id, binding);
      const readd = readdBindingWrite(task.id, binding);
      if (!readd) {
        // A generated occurrence is hidden, as a delete hides it; that is not taken back.
        writes.runBindingWrite(write);
        return;
      }
      runOffered(write, { message: t("week.undoUnplanned", { name: task.text }), undo: () => writes.runBindingWrite(readd) });
    },
    [runOffered, writes, t],
  );
  const onResize = useCallback(
    (item: WeekItem, durationMinutes: number, by: "pointer" | "keyboard") => {
      const { task, binding } = item;
      runOffered(bindingChangeWrite(task.id, binding, { durationMinutes }), {
        message: t("week.undoResized", { name: task.text }),
        undo: () => putBack(task.id, binding),
        // Key by key, a length changes in steps; taking it back goes to the length before the first.
        key: by === "keyboard" ? `resize ${task.id} ${binding.repeatId ?? ""} ${binding.date} ${binding.time ?? ""}` : undefined,
      });
    },
    [runOffered, putBack, t],
  );
  const onComplete = useCallback(
    (item: WeekItem) => {
      const { task, binding } = item;
      // An occurrence of a tracker or a repeating task is completed by itself; a one-off task as a whole.
      const byOccurrence = isPerOccurrence(task) || binding.repeatId !== null || isVirtualBinding(binding);
      if (byOccurrence || (binding.completed && !task.done)) {
        const completed = !binding.completed;
        runOffered(bindingChangeWrite(task.id, binding, { completed }), {
          message: t(completed ? "week.undoCompleted" : "week.undoReopened", { name: task.text }),
          undo: () => putBack(task.id, binding),
        });
        return;
      }
      const done = !task.done;
      writes.changeTask(task, doneChange(done));
      offerFor((variables) => (variables as { task?: unknown } | undefined)?.task === task, {
        message: t(done ? "week.undoCompleted" : "week.undoReopened", { name: task.text }),
        undo: () => {
          const now = tasksRef.current.find((candidate) => candidate.id === task.id);
          if (now) writes.changeTask(now, doneChange(!done));
        },
      });
    },
    [writes, runOffered, offerFor, putBack, t],
  );
  const onDeleted = useCallback(
    (task: Task, binding?: CalendarBinding) => {
      const message = t("week.undoDeleted", { name: task.text });
      if (!binding) {
        offerUndo({ message, undo: () => writes.restoreTask(task) });
        return;
      }
      const readd = readdBindingWrite(task.id, binding);
      if (readd) offerUndo({ message, undo: () => writes.runBindingWrite(readd) });
    },
    [writes, offerUndo, t],
  );

  return { offer, undo, dismiss, onDrop, onPlaceTask, onUnplan, onResize, onComplete, onDeleted };
}
