import { CalendarClock, Repeat, Timer } from "lucide-react";
import type { CSSProperties } from "react";
import { useT } from "@/core/i18n";
import {
  datePartOf,
  editorDateLabel,
  listTimeLabel,
  repeatSummaryText,
} from "@/planning/calendar";
import { PriorityMark, postponedUntil, type Task } from "@/planning/tasks";
import { cn } from "@/ui/cn";
import { useListDraggable, useListDragState } from "./list-drag";
import type { ListEntry } from "./plan-groups";
import { TrackerRing, WeekStrip } from "./tracker-activity";
import { isTracker } from "./plan-groups";

/** What the scope column of a row says: the project, else the roles, else "-". */
export interface ScopeText {
  text: string;
  /** The project is completed. */
  struck: boolean;
}

export interface RowProject {
  id: string;
  name: string;
  completedAt: string | null;
}

export interface RowRole {
  id: string;
  name: string;
}

export function scopeTextOf(
  task: Pick<Task, "projectId" | "roleIds" | "lifeRoleId">,
  roles: ReadonlyMap<string, RowRole>,
  projects: ReadonlyMap<string, RowProject>,
): ScopeText {
  const project = task.projectId ? projects.get(task.projectId) : undefined;
  if (project) return { text: project.name, struck: !!project.completedAt };
  const roleIds = task.roleIds.length > 0 ? task.roleIds : task.lifeRoleId ? [task.lifeRoleId] : [];
  const names = roleIds.map((id) => roles.get(id)?.name).filter((name): name is string => !!name);
  return { text: names.length > 0 ? names.join(", ") : "-", struck: false };
}

export interface TaskRowProps {
  entry: ListEntry;
  /** The scope column with its measured width, or null where the heading already names the scope. */
  scope: (ScopeText & { width: number }) | null;
  /** Whether the list has a time column (some row of it has a time). */
  timeColumn: boolean;
  /** A row of the missed group: its date (or the date it was put off to) stands in for the time. */
  missed?: boolean;
  /** The repeating tab: tracker week strip and rule lines instead of the ring. */
  repeating?: boolean;
  /** Struck through and muted as closed (the closed lists). */
  closed?: boolean;
  /** Can be dragged to a day (inside the list's drag frame). */
  draggable?: boolean;
  /** A stable id for the row (unique in the list). */
  rowId: string;
  onOpen: (entry: ListEntry) => void;
}

/** One task of a list: scope, time, priority, text and the task's marks; a click opens the editor. */
export function TaskRow({
  entry,
  scope,
  timeColumn,
  missed = false,
  repeating = false,
  closed = false,
  draggable = false,
  rowId,
  onOpen,
}: TaskRowProps) {
  const { t, locale } = useT();
  const { task, binding } = entry;
  const drag = useListDraggable(rowId, entry, !draggable || task.done || closed);
  const dragState = useListDragState();
  const struck = task.done || closed;
  const waitUntil = postponedUntil(task);

  let timeText = "";
  if (missed) {
    const dates = [entry.dateKey, waitUntil ?? ""].filter(Boolean).sort();
    const latest = dates[dates.length - 1];
    timeText = latest ? editorDateLabel(latest, locale) : "";
  } else if (binding?.time) {
    timeText = listTimeLabel(binding.time, locale);
  }

  const scopeStyle: CSSProperties | undefined = scope ? { width: scope.width, flex: `0 0 ${scope.width}px` } : undefined;

  return (
    <li className="list-none">
      <button
        type="button"
        ref={drag.setNodeRef}
        {...(drag.enabled ? drag.attributes : {})}
        {...(drag.enabled ? drag.listeners : {})}
        onClick={() => {
          if (dragState.suppressesClick()) return;
          onOpen(entry);
        }}
        data-row={rowId}
        className={cn(
          "flex w-full min-w-0 touch-manipulation items-start gap-2 rounded-md px-2 py-1.5 text-left text-sm outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring",
          drag.isDragging && "opacity-40",
          struck && "text-muted-foreground",
        )}
      >
        {scope ? (
          <span
            className={cn("truncate text-muted-foreground", scope.struck && "line-through")}
            style={scopeStyle}
            data-slot="scope-column"
          >
            {scope.text}
          </span>
        ) : null}
        {timeColumn || missed ? (
          <span
            className={cn("w-[4.75rem] shrink-0 whitespace-nowrap tabular-nums", missed ? "text-amber-700 dark:text-amber-300" : "text-muted-foreground")}
          >
            {timeText}
          </span>
        ) : null}
        <PriorityMark priority={task.priority} titled className="mt-0.5" />
        <span className="flex min-w-0 flex-1 flex-col gap-0.5">
          <span className={cn("break-words", struck && "line-through")}>{task.text}</span>
          {task.deadlineAt ? (
            <span
              className={cn(
                "flex items-center gap-1 text-xs",
                struck ? "text-muted-foreground" : "text-amber-700 dark:text-amber-300",
              )}
            >
              <CalendarClock className="size-3.5 shrink-0" aria-hidden="true" />
              {t("tasks.dueBy", { date: editorDateLabel(datePartOf(task.deadlineAt), locale) })}
            </span>
          ) : null}
          {repeating
            ? task.bindingRepeats.map((rule) => (
                <span key={rule.id} className="flex items-center gap-1 text-xs text-muted-foreground">
                  <Repeat className="size-3.5 shrink-0" aria-hidden="true" />
                  <span>
                    {repeatSummaryText(rule, locale, t)}
                    {rule.timeOfDay ? ` ${listTimeLabel(rule.timeOfDay, locale)}` : ""}
                    {rule.untilDate ? ` ${t("week.repeatUntilShort")} ${editorDateLabel(rule.untilDate, locale)}` : ""}
                  </span>
                </span>
              ))
            : null}
        </span>
        {isTracker(task) && repeating ? <WeekStrip task={task} /> : null}
        {isTracker(task) && !repeating ? <TrackerRing task={task} /> : null}
        {waitUntil && !missed ? (
          <span className="inline-flex shrink-0 items-center gap-1 rounded-full border px-2 py-0.5 text-xs text-muted-foreground">
            <Timer className="size-3.5" aria-hidden="true" />
            {editorDateLabel(waitUntil, locale)}
          </span>
        ) : null}
      </button>
    </li>
  );
}
