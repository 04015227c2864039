// The backlog beside the week: the plan's open tasks that have nothing on the week shown, grouped by role,
// with a search field. A task is dragged from here onto a slot or a day's all-day cell, or placed by a
// click (the placing mode); a block dragged back onto the panel is taken off the calendar. The foot shows
// the hours the week plans for each role.

import { useDraggable, useDroppable } from "@dnd-kit/core";
import { memo, useMemo, useState } from "react";
import { RoleBadge, roleColorOrDefault, type Role } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { SearchBox } from "@/planning/task-list";
import { PriorityMark, Priority, useRoleTasks, type Task } from "@/planning/tasks";
import { cn } from "@/ui/cn";
import { BACKLOG_TARGET_ID, backlogRowId, type BacklogDragData } from "./backlog-drag";
import { backlogGroups } from "./backlog-groups";
import { hoursText, type RoleLoad } from "./planned-hours";

export interface BacklogPanelProps {
  roles: readonly Role[];
  /** The tasks that have a block on the week shown. */
  placedTaskIds: ReadonlySet<string>;
  /** The week's planned minutes per role. */
  load: readonly RoleLoad[];
  /** Enters the placing mode for a task. */
  onPlace: (task: Task) => void;
  /** Whether a click now belongs to a drag just ended. */
  isClickOfDrag: () => boolean;
}

const NO_TASKS: readonly Task[] = [];

const BacklogRow = memo(function BacklogRow({ task, onPlace, isClickOfDrag }: { task: Task; onPlace: (task: Task) => void; isClickOfDrag: () => boolean }) {
  const { t } = useT();
  const data = useMemo<BacklogDragData>(() => ({ type: "backlog-task", task, text: task.text }), [task]);
  const { setNodeRef, attributes, listeners, isDragging } = useDraggable({
    id: backlogRowId(task.id),
    data,
    attributes: { roleDescription: t("common.draggable") },
  });
  const label = t("week.backlogPlace", { name: task.text });
  return (
    <li>
      <button
        ref={setNodeRef}
        type="button"
        {...attributes}
        {...listeners}
        aria-label={label}
        title={label}
        onClick={(event) => {
          // A click from the keyboard (Enter) never belongs to a drag.
          if (event.detail === 0 || !isClickOfDrag()) onPlace(task);
        }}
        className={cn(
          "flex w-full min-w-0 touch-manipulation items-center gap-1.5 select-none rounded-md px-2 py-1 text-left text-sm outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring",
          isDragging && "opacity-40",
        )}
      >
        {task.priority !== Priority.Normal ? <PriorityMark priority={task.priority} /> : null}
        <span className="min-w-0 flex-1 truncate">{task.text}</span>
      </button>
    </li>
  );
});

export function BacklogPanel({ roles, placedTaskIds, load, onPlace, isClickOfDrag }: BacklogPanelProps) {
  const { t, locale } = useT();
  const [search, setSearch] = useState("");
  const plan = useRoleTasks(null, "plan");
  const tasks = plan.data?.goals ?? NO_TASKS;
  const roleOrder = useMemo(() => roles.map((role) => role.id), [roles]);
  const groups = useMemo(
    () => backlogGroups(tasks, { placedTaskIds, search, locale, roleOrder }),
    [tasks, placedTaskIds, search, locale, roleOrder],
  );
  const roleById = useMemo(() => new Map(roles.map((role) => [role.id, role])), [roles]);
  const { setNodeRef, isOver } = useDroppable({ id: BACKLOG_TARGET_ID, data: { type: "backlog" } });
  const title = t("week.backlog");

  return (
    <section
      ref={setNodeRef}
      aria-label={title}
      data-backlog=""
      className={cn("flex w-72 shrink-0 flex-col border-l border-border bg-background", isOver && "bg-accent")}
    >
      <div className="flex flex-col gap-2 border-b border-border p-2">
        <h2 className="px-1 text-sm font-semibold">{title}</h2>
        <SearchBox value={search} onChange={setSearch} placeholder={t("week.backlogSearch")} />
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto p-2">
        {plan.isPending ? (
          <p className="px-1 text-sm text-muted-foreground">{t("common.loading")}</p>
        ) : groups.length === 0 ? (
          <p className="px-1 text-sm text-muted-foreground">{t("week.backlogEmpty")}</p>
        ) : (
          groups.map((group) => {
            const role = group.roleId ? roleById.get(group.roleId) : undefined;
            const name = role?.name ?? t("week.noRole");
            return (
              <div role="group" key={group.roleId ?? ""} aria-label={name} className="mb-2 rounded-md border-l-4 pl-1" style={{ borderColor: roleColorOrDefault(role?.color) }}>
                <h3 className="flex items-center gap-1.5 px-1 py-1 text-xs font-medium text-muted-foreground">
                  {role ? <RoleBadge iconName={role.iconName} color={role.color} size="2xs" /> : null}
                  <span className="truncate">{name}</span>
                </h3>
                <ul>
                  {group.tasks.map((task) => (
                    <BacklogRow key={task.id} task={task} onPlace={onPlace} isClickOfDrag={isClickOfDrag} />
                  ))}
                </ul>
              </div>
            );
          })
        )}
      </div>
      <p className="sr-only" aria-live="polite">
        {isOver ? t("week.backlogDrop") : ""}
      </p>
      {load.length > 0 ? (
        <div className="border-t border-border p-2">
          <h3 className="px-1 pb-1 text-xs font-medium text-muted-foreground">{t("week.load")}</h3>
          <ul className="flex flex-col gap-0.5 px-1 text-xs">
            {load.map((entry) => {
              const role = entry.roleId ? roleById.get(entry.roleId) : undefined;
              const name = role?.name ?? t("week.noRole");
              return (
                <li key={entry.roleId ?? ""} className="flex items-center gap-1.5">
                  <span aria-hidden="true" className="size-2.5 shrink-0 rounded-full" style={{ backgroundColor: roleColorOrDefault(role?.color) }} />
                  <span className="min-w-0 flex-1 truncate">{t("week.loadRole", { name, n: hoursText(entry.minutes, locale) })}</span>
                </li>
              );
            })}
          </ul>
        </div>
      ) : null}
    </section>
  );
}
