import { useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useCallback, useEffect, useMemo, useState, type ReactNode } from "react";
import type { Role } from "@/areas/roles";
import { EmptyState } from "@/core/empty-state";
import { useT } from "@/core/i18n";
import { addDays, dateKeyOf } from "@/planning/calendar";
import { useTaskEditorHost, type EditorTarget } from "@/planning/task-editor";
import { findCachedTask, useTaskWrites, type Scope, type Task } from "@/planning/tasks";
import { EmptyBox, EmptyStrip, GroupFrame, OccurrenceRow, useGroupHeading } from "./group-heading";
import { ListDrag } from "./list-drag";
import {
  MISSED,
  groupOrderOf,
  projectOfGroupKey,
  projectsInOrder,
  roleOfGroupKey,
  type DateOccurrence,
  type Grouping,
  type ListEntry,
  type ListFilter,
} from "./plan-groups";
import { tabView, type NewTaskDefaults, type Section, type SectionContext, type TaskListTab } from "./tab-sections";
import { TaskRow, scopeTextOf, type ScopeText } from "./task-row";
import { useTabLists } from "./use-tab-lists";
import { useScopeColumn } from "./scope-column";

export type { NewTaskDefaults, TaskListTab } from "./tab-sections";

export interface TaskListProps {
  scope: Scope;
  /** A `Priority` or null for any. */
  priority: number | null;
  /** A tag id or null for any. */
  tagId: string | null;
  search: string;
  /** The roles, each with its projects, in the order they arrive. */
  roles: readonly Role[];
  /** On a project page: no tabs, the project's sections. */
  onProjectPage?: boolean;
  /** The tab shown (absent on a project page). */
  tab?: TaskListTab;
  grouping: Grouping;
  /** A task to open in the editor as soon as one of the lists holds it. */
  openTaskId?: string | null;
  /** Called once the task to open has been opened. */
  onOpenedTask?: () => void;
  /** Opens the host's new-task dialog with these defaults. */
  onAdd: (defaults: NewTaskDefaults) => void;
  /** The dates from today to 30 days ahead (shown among the days on the tasks tab). */
  dateOccurrences?: readonly DateOccurrence[];
  /** Opens a date's preview. */
  onOpenOccurrence?: (occurrence: DateOccurrence) => void;
}

function rowKey(entry: ListEntry, section: string): string {
  return `${section}|${entry.task.id}|${entry.binding?.id ?? ""}|${entry.dateKey}`;
}

function isScopeGroup(key: string | undefined): boolean {
  return key !== undefined && (projectOfGroupKey(key) !== null || roleOfGroupKey(key) !== null);
}

/**
 * The task list: the plan by day and by role or project, the recurring, paused and closed tabs, or the
 * sections of a project page. Rows open the task editor; rows of the plan can be dragged to a day.
 */
export function TaskList({
  scope,
  priority,
  tagId,
  search,
  roles,
  onProjectPage = false,
  tab,
  grouping,
  openTaskId,
  onOpenedTask,
  onAdd,
  dateOccurrences = [],
  onOpenOccurrence,
}: TaskListProps) {
  const { t, locale } = useT();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const writes = useTaskWrites();
  const heading = useGroupHeading();
  const shownTab = onProjectPage ? null : (tab ?? "tasks");

  // Lists are read for the scope's role, or for all roles (a project scope narrows them here).
  const { lists, loading, settled } = useTabLists(scope.type === "role" ? scope.roleId : null, shownTab);

  const filter: ListFilter = useMemo(() => ({ scope, priority, tagId, search }), [scope, priority, tagId, search]);
  const order = useMemo(() => groupOrderOf(roles), [roles]);
  const projects = useMemo(() => new Map(projectsInOrder(roles).map((p) => [p.id, p])), [roles]);
  const roleMap = useMemo(() => new Map(roles.map((r) => [r.id, r])), [roles]);
  const narrowedToProject = onProjectPage || scope.type === "project";

  const now = new Date();
  const today = dateKeyOf(now);
  const tomorrow = dateKeyOf(addDays(now, 1));

  // ---- editor ----
  const [editor, setEditor] = useState<EditorTarget | null>(null);
  const loaded = [lists.plan, lists.regular, lists.paused, lists.closed, lists.open];
  const findTask = (id: string): Task | undefined => {
    for (const list of loaded) {
      const found = list?.goals.find((task) => task.id === id);
      if (found) return found;
    }
    return findCachedTask(queryClient, id);
  };

  // A task asked for from outside (or just created) opens once one of the lists holds it.
  const loadedIds = loaded.map((list) => list?.goals.map((task) => task.id).join(",") ?? "").join(";");
  useEffect(() => {
    if (!openTaskId) return;
    const inLists = loaded.some((list) => list?.goals.some((task) => task.id === openTaskId));
    if (!inLists) return;
    setEditor({ taskId: openTaskId, bindingId: null });
    onOpenedTask?.();
    // `loaded` changes with `loadedIds`.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [openTaskId, loadedIds, onOpenedTask]);

  const toCalendar = useCallback(
    (task: Pick<Task, "id" | "text">) =>
      void navigate({ to: "/week", search: { placeGoalId: task.id, placeGoalText: task.text } }),
    [navigate],
  );
  const closeEditor = useCallback(() => setEditor(null), []);
  const editorDialog = useTaskEditorHost({
    target: editor,
    findTask,
    // The editor goes away when its task is no longer anywhere (deleted).
    settled,
    roles,
    onClose: closeEditor,
    onToCalendar: toCalendar,
  });

  const openEntry = useCallback((entry: ListEntry) => {
    setEditor({ taskId: entry.task.id, bindingId: entry.binding?.id ?? null });
  }, []);

  // ---- sections ----
  const context: SectionContext = { filter, locale, now, grouping, order, projects };
  const { sections, empty } = tabView(shownTab, lists, dateOccurrences, context);

  // ---- columns ----
  const showsScope = (section: Section) => !narrowedToProject && !isScopeGroup(section.groupKey);
  const scopeTexts = new Map<string, ScopeText>();
  for (const section of sections) {
    if (!showsScope(section)) continue;
    for (const entry of section.entries) {
      if (!scopeTexts.has(entry.task.id)) scopeTexts.set(entry.task.id, scopeTextOf(entry.task, roleMap, projects));
    }
  }
  const hasOccurrences = sections.some((s) => (s.occurrences?.length ?? 0) > 0);
  const labels = [...new Set([...scopeTexts.values()].map((s) => s.text).concat(hasOccurrences ? roles.map((r) => r.name).concat("-") : []))];
  const column = useScopeColumn(labels);
  const timeColumn = sections.some((s) => s.entries.some((e) => !!e.binding?.time));

  const renderRows = (section: Section) => {
    if (section.entries.length === 0 && (section.occurrences?.length ?? 0) === 0) return <EmptyStrip />;
    const withScope = showsScope(section);
    return (
      <ul className="flex flex-col">
        {(section.occurrences ?? []).map((occurrence) => (
          <OccurrenceRow
            key={`${occurrence.anniversary.id}-${occurrence.dateKey}`}
            occurrence={occurrence}
            role={occurrence.anniversary.lifeRoleId ? roleMap.get(occurrence.anniversary.lifeRoleId) : undefined}
            roleColumnWidth={withScope ? column.width : null}
            onOpen={onOpenOccurrence}
          />
        ))}
        {section.entries.map((entry) => {
          const id = rowKey(entry, section.key);
          const text = scopeTexts.get(entry.task.id);
          return (
            <TaskRow
              key={id}
              rowId={id}
              entry={entry}
              scope={withScope && text ? { ...text, width: column.width } : null}
              timeColumn={timeColumn}
              missed={section.groupKey === MISSED}
              repeating={section.repeating}
              closed={section.closed}
              draggable={section.draggable}
              onOpen={openEntry}
            />
          );
        })}
      </ul>
    );
  };

  const renderSection = (section: Section) => {
    if (section.bare) return <div key={section.key}>{renderRows(section)}</div>;
    if (section.groupKey !== undefined) {
      const info = heading(section.groupKey, today, tomorrow, roles, projects);
      return (
        <GroupFrame
          key={section.key}
          heading={info.heading}
          label={info.label}
          tone={info.tone}
          addLabel={t("tasks.newTask")}
          onAdd={section.add ? () => onAdd(section.add as NewTaskDefaults) : undefined}
        >
          {renderRows(section)}
        </GroupFrame>
      );
    }
    const title = section.title ? t(section.title) : "";
    return (
      <GroupFrame
        key={section.key}
        heading={
          <span className="flex items-center gap-2 text-sm font-medium">
            {title}
            {section.count !== undefined ? <span className="text-xs text-muted-foreground tabular-nums">{section.count}</span> : null}
          </span>
        }
        label={title}
        tone={{ kind: "plain" }}
        addLabel={t("tasks.newTask")}
        onAdd={section.add ? () => onAdd(section.add as NewTaskDefaults) : undefined}
      >
        {renderRows(section)}
      </GroupFrame>
    );
  };

  let body: ReactNode;
  if (loading) body = <p className="py-8 text-center text-sm text-muted-foreground">{t("common.loading")}</p>;
  else if (empty) body = <EmptyState title={t(empty.title)} hint={t(empty.hint)} />;
  else if (sections.length === 0) body = <EmptyBox />;
  else body = <div className="flex flex-col gap-3">{sections.map(renderSection)}</div>;

  const draggable = shownTab === "tasks" || onProjectPage;

  return (
    <div ref={column.listRef} className="relative min-w-0" data-slot="task-list">
      {column.probe}
      {draggable ? (
        <ListDrag
          onMove={(entry, date) => writes.moveEntry(entry.task, entry.binding, date)}
          onToCalendar={(entry) => toCalendar(entry.task)}
        >
          {body}
        </ListDrag>
      ) : (
        body
      )}
      {editorDialog}
    </div>
  );
}
