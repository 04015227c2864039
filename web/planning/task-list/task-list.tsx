import { useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { Role } from "@/areas/roles";
import { EmptyState } from "@/core/empty-state";
import { useT } from "@/core/i18n";
import { addDays, dateKeyOf } from "@/planning/calendar";
import { TaskEditorDialog, useTaskEditorHost } from "@/planning/task-editor";
import {
  Priority,
  taskKeys,
  useRoleGoals,
  useRoleTasks,
  useTaskWrites,
  type RoleGoalsResponse,
  type Scope,
  type Task,
} from "@/planning/tasks";
import { EmptyBox, EmptyStrip, GroupFrame, OccurrenceRow, useGroupHeading, type GroupTone } from "./group-heading";
import { ListDrag } from "./list-drag";
import {
  MISSED,
  POSTPONED,
  UNDATED,
  filterTasks,
  groupOrderOf,
  isDateGroupKey,
  occurrencesForList,
  pausedGroups,
  planSections,
  projectOfGroupKey,
  projectSections,
  projectsInOrder,
  repeatingSections,
  roleOfGroupKey,
  type DateOccurrence,
  type Grouping,
  type ListEntry,
  type ListFilter,
  type ListProject,
  type PlanGroup,
} from "./plan-groups";
import { TaskRow, scopeTextOf, type ScopeText } from "./task-row";

/** The tabs of the "/tasks" screen. */
export type TaskListTab = "tasks" | "repeating" | "paused" | "closed";

/** What the add handler starts a new task with. */
export interface NewTaskDefaults {
  scope?: Scope;
  priority?: number;
  /** Date key of the binding to add once the task exists. */
  date?: string;
}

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

type EditorState = { taskId: string; bindingId: string | null } | null;

const MIN_SCOPE_WIDTH = 64;

/**
 * The width of the scope column: the widest label, at most the larger of 64 px and 35 % of the list's
 * width less 16 px, rounded up.
 */
export function scopeColumnWidth(widest: number, listWidth: number): number {
  return Math.ceil(Math.min(widest, Math.max(MIN_SCOPE_WIDTH, 0.35 * listWidth - 16)));
}

/** Measures the widest of some labels in the list's font, and the list's width, again on every resize. */
function useScopeColumn(labels: readonly string[]): { width: number; listRef: (node: HTMLDivElement | null) => void; probe: ReactNode } {
  const [list, setList] = useState<HTMLDivElement | null>(null);
  const probeRef = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(0);
  const key = labels.join("\n");

  const measure = useCallback(() => {
    const probe = probeRef.current;
    if (!list || !probe) return;
    let widest = 0;
    for (const child of Array.from(probe.children)) widest = Math.max(widest, (child as HTMLElement).getBoundingClientRect().width);
    setWidth(scopeColumnWidth(widest, list.getBoundingClientRect().width));
  }, [list]);

  useLayoutEffect(() => {
    measure();
  }, [measure, key]);

  useEffect(() => {
    if (!list || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => measure());
    observer.observe(list);
    return () => observer.disconnect();
  }, [list, measure]);

  const probe = (
    <div ref={probeRef} aria-hidden="true" className="pointer-events-none invisible absolute h-0 overflow-hidden text-sm whitespace-nowrap">
      {labels.map((label, i) => (
        <span key={i} className="inline-block">
          {label}
        </span>
      ))}
    </div>
  );
  return { width, listRef: setList, probe };
}

function rowKey(entry: ListEntry, section: string): string {
  return `${section}|${entry.task.id}|${entry.binding?.id ?? ""}|${entry.dateKey}`;
}

function entriesOf(tasks: readonly Task[]): ListEntry[] {
  return tasks.map((task) => ({ task, binding: null, dateKey: "" }));
}

interface Section {
  key: string;
  /** A group of the plan (with its heading) or a titled section. */
  groupKey?: string;
  title?: string;
  count?: number;
  tone?: GroupTone;
  entries: ListEntry[];
  occurrences?: DateOccurrence[];
  add?: NewTaskDefaults;
  /** Rows can be dragged to a day. */
  draggable: boolean;
  repeating?: boolean;
  closed?: boolean;
  /** No frame or heading: the rows alone. */
  bare?: boolean;
}

function isScopeGroup(key: string | undefined): boolean {
  return key !== undefined && (projectOfGroupKey(key) !== null || roleOfGroupKey(key) !== null);
}

/** The add defaults of a plan group's add button. */
function addDefaultsOf(key: string, projects: ReadonlyMap<string, ListProject>): NewTaskDefaults | undefined {
  if (key === MISSED || key === POSTPONED) return undefined;
  if (isDateGroupKey(key)) return { date: key };
  if (key === UNDATED) return {};
  const projectId = projectOfGroupKey(key);
  if (projectId !== null) {
    const project = projects.get(projectId);
    if (!project) return { scope: { type: "all" } };
    return { scope: { type: "project", projectId, roleId: project.roleIds[0] ?? null } };
  }
  const roleId = roleOfGroupKey(key);
  return { scope: roleId ? { type: "role", roleId } : { type: "all" } };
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
  const roleId = scope.type === "role" ? scope.roleId : null;
  const plan = useRoleTasks(roleId, "plan", shownTab === "tasks" || shownTab === "repeating");
  const regular = useRoleTasks(roleId, "regular", shownTab === "repeating");
  const paused = useRoleTasks(roleId, "paused", shownTab === "paused");
  const closed = useRoleGoals(roleId, true, shownTab === "closed" || onProjectPage);
  const open = useRoleGoals(roleId, false, onProjectPage);

  const filter: ListFilter = useMemo(() => ({ scope, priority, tagId, search }), [scope, priority, tagId, search]);
  const order = useMemo(() => groupOrderOf(roles), [roles]);
  const projects = useMemo(() => new Map(projectsInOrder(roles).map((p) => [p.id, p])), [roles]);
  const roleMap = useMemo(() => new Map(roles.map((r) => [r.id, r])), [roles]);
  const narrowedToProject = onProjectPage || scope.type === "project";

  const now = new Date();
  const today = dateKeyOf(now);
  const tomorrow = dateKeyOf(addDays(now, 1));

  // ---- editor ----
  const [editor, setEditor] = useState<EditorState>(null);
  const loaded = [plan.data, regular.data, paused.data, closed.data, open.data];
  const findTask = (id: string): Task | undefined => {
    for (const list of loaded) {
      const found = list?.goals.find((task) => task.id === id);
      if (found) return found;
    }
    for (const [, data] of queryClient.getQueriesData<RoleGoalsResponse>({ queryKey: taskKeys.roleLists() })) {
      const found = data?.goals?.find((task) => task.id === id);
      if (found) return found;
    }
    return undefined;
  };
  const editorTask = editor ? findTask(editor.taskId) : undefined;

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

  // The editor goes away when its task is no longer anywhere (deleted).
  useEffect(() => {
    if (editor && !editorTask && !plan.isFetching && !open.isFetching) setEditor(null);
  }, [editor, editorTask, plan.isFetching, open.isFetching]);

  const toCalendar = useCallback(
    (task: Pick<Task, "id" | "text">) =>
      void navigate({ to: "/week", search: { placeGoalId: task.id, placeGoalText: task.text } }),
    [navigate],
  );
  const closeEditor = useCallback(() => setEditor(null), []);
  const editorHandlers = useTaskEditorHost({ task: editorTask ?? null, onClose: closeEditor, onToCalendar: toCalendar });

  const openEntry = useCallback((entry: ListEntry) => {
    setEditor({ taskId: entry.task.id, bindingId: entry.binding?.id ?? null });
  }, []);

  // ---- sections ----
  const sections: Section[] = [];
  let emptyState: ReactNode = null;
  let loading = false;

  if (shownTab === "tasks") {
    loading = plan.isPending;
    const tasks = filterTasks(plan.data?.goals ?? [], filter, locale);
    const occurrences = occurrencesForList(dateOccurrences, filter, locale);
    const { groups, notImportant } = planSections(tasks, occurrences, now, grouping, order);
    for (const group of groups) sections.push(planGroupSection(group, projects, true));
    if (notImportant) {
      sections.push({
        key: "not-important",
        title: t("priority.notImportant"),
        entries: notImportant,
        add: { priority: Priority.NotImportant },
        draggable: true,
      });
    }
  } else if (shownTab === "repeating") {
    loading = regular.isPending;
    const trackers = filterTasks(regular.data?.goals ?? [], filter, locale);
    const planTasks = filterTasks(plan.data?.goals ?? [], filter, locale);
    const titles = { tracker: t("tasks.regular"), weekly: t("week.repeatWeekly"), monthly: t("week.repeatMonthly") };
    for (const section of repeatingSections(trackers, planTasks, order.pausedProjectIds)) {
      sections.push({ key: section.key, title: titles[section.key], entries: entriesOf(section.tasks), draggable: false, repeating: true });
    }
    const noneAtAll =
      regular.data !== undefined &&
      plan.data !== undefined &&
      regular.data.goals.length === 0 &&
      !plan.data.goals.some((task) => task.bindingRepeats.length > 0);
    if (noneAtAll) emptyState = <EmptyState title={t("tasks.repeatingEmpty")} hint={t("tasks.repeatingEmptyHint")} />;
  } else if (shownTab === "paused") {
    loading = paused.isPending;
    const tasks = filterTasks(paused.data?.goals ?? [], filter, locale);
    for (const group of pausedGroups(tasks, now, order, locale)) {
      sections.push({ key: group.key, groupKey: group.key, entries: group.entries, draggable: false });
    }
    if (paused.data && paused.data.goals.length === 0) {
      emptyState = <EmptyState title={t("tasks.pausedEmpty")} hint={t("tasks.pausedEmptyHint")} />;
    }
  } else if (shownTab === "closed") {
    loading = closed.isPending;
    const tasks = filterTasks(closed.data?.goals ?? [], filter, locale);
    if (tasks.length > 0) sections.push({ key: "closed", entries: entriesOf(tasks), draggable: false, closed: true, bare: true });
  } else {
    loading = open.isPending;
    const openTasks = filterTasks(open.data?.goals ?? [], filter, locale);
    const closedTasks = filterTasks(closed.data?.goals ?? [], filter, locale);
    const project = projectSections(openTasks, now, grouping, order);
    if (project.trackers.length > 0) {
      sections.push({ key: "trackers", title: t("tasks.regular"), entries: entriesOf(project.trackers), draggable: false });
    }
    for (const group of project.groups) sections.push(planGroupSection(group, projects, true));
    if (project.notImportant && project.notImportant.length > 0) {
      sections.push({
        key: "not-important",
        title: t("priority.notImportant"),
        entries: project.notImportant,
        add: { priority: Priority.NotImportant },
        draggable: true,
      });
    }
    if (project.postponed.length > 0) {
      sections.push({ key: "postponed", title: t("tasks.postponed"), entries: entriesOf(project.postponed), draggable: false });
    }
    if (project.paused.length > 0) {
      sections.push({ key: "paused", title: t("roles.paused"), entries: entriesOf(project.paused), draggable: false });
    }
    const reportsClosed = (open.data?.closedCount ?? 0) > 0 || (closed.data?.goals.length ?? 0) > 0;
    if (reportsClosed) {
      const counted = priority !== null || tagId !== null || scope.type === "project";
      sections.push({
        key: "closed",
        title: onProjectPage ? t("tasks.completedTasks") : t("roles.closedTasks"),
        count: counted ? closedTasks.length : (open.data?.closedCount ?? 0),
        entries: entriesOf(closedTasks),
        draggable: false,
        closed: true,
      });
    }
  }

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

  function planGroupSection(group: PlanGroup, projectMap: ReadonlyMap<string, ListProject>, addable: boolean): Section {
    return {
      key: group.key,
      groupKey: group.key,
      entries: group.entries,
      occurrences: group.occurrences,
      add: addable ? addDefaultsOf(group.key, projectMap) : undefined,
      draggable: true,
    };
  }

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
    const title = section.title ?? "";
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
  else if (emptyState) body = emptyState;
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
      {editorTask ? (
        <TaskEditorDialog
          task={editorTask}
          roles={roles}
          selectedBindingId={editor?.bindingId ?? null}
          {...editorHandlers}
        />
      ) : null}
    </div>
  );
}
