// The sections each tab of the task list shows, built from the lists it has read: one builder per tab
// (and one for a project page), pure functions of the lists, the filter and the moment. Titles are
// catalogue keys; the list translates them.

import type { MessageKey } from "@/i18n";
import { Priority, type RoleGoalsResponse, type Scope, type Task } from "@/planning/tasks";
import type { GroupTone } from "./group-heading";
import {
  MISSED,
  POSTPONED,
  UNDATED,
  filterTasks,
  isDateGroupKey,
  occurrencesForList,
  pausedGroups,
  planSections,
  projectOfGroupKey,
  projectSections,
  repeatingSections,
  roleOfGroupKey,
  type DateOccurrence,
  type GroupOrder,
  type Grouping,
  type ListEntry,
  type ListFilter,
  type ListProject,
  type PlanGroup,
} from "./plan-groups";

/** The tabs of the "/tasks" screen. */
export type TaskListTab = "tasks" | "repeating" | "paused" | "closed";

/** What the add handler starts a new task with. */
export interface NewTaskDefaults {
  scope?: Scope;
  priority?: number;
  /** Date key of the binding to add once the task exists. */
  date?: string;
}

export interface Section {
  key: string;
  /** A group of the plan (with its heading) or a titled section. */
  groupKey?: string;
  title?: MessageKey;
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

/** What a tab shows: its sections, or the empty state of the tab when it has nothing at all. */
export interface TabView {
  sections: Section[];
  empty: { title: MessageKey; hint: MessageKey } | null;
}

/** What the builders read besides the lists. */
export interface SectionContext {
  filter: ListFilter;
  locale: string;
  now: Date;
  grouping: Grouping;
  order: GroupOrder;
  projects: ReadonlyMap<string, ListProject>;
}

/** The lists a tab is built from, as far as they have arrived. */
export interface TabLists {
  plan?: RoleGoalsResponse;
  regular?: RoleGoalsResponse;
  paused?: RoleGoalsResponse;
  closed?: RoleGoalsResponse;
  open?: RoleGoalsResponse;
}

function entriesOf(tasks: readonly Task[]): ListEntry[] {
  return tasks.map((task) => ({ task, binding: null, dateKey: "" }));
}

/** The add defaults of a plan group's add button. */
export function addDefaultsOf(key: string, projects: ReadonlyMap<string, ListProject>): NewTaskDefaults | undefined {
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

function planGroupSection(group: PlanGroup, projects: ReadonlyMap<string, ListProject>): Section {
  return {
    key: group.key,
    groupKey: group.key,
    entries: group.entries,
    occurrences: group.occurrences,
    add: addDefaultsOf(group.key, projects),
    draggable: true,
  };
}

function notImportantSection(entries: ListEntry[]): Section {
  return { key: "not-important", title: "priority.notImportant", entries, add: { priority: Priority.NotImportant }, draggable: true };
}

const tasksOf = (list: RoleGoalsResponse | undefined) => list?.goals ?? [];

/** The tasks tab: the plan by day and by role or project, with the dates to come among the days. */
function planTabView(lists: TabLists, occurrences: readonly DateOccurrence[], ctx: SectionContext): TabView {
  const tasks = filterTasks(tasksOf(lists.plan), ctx.filter, ctx.locale);
  const shown = occurrencesForList(occurrences, ctx.filter, ctx.locale);
  const { groups, notImportant } = planSections(tasks, shown, ctx.now, ctx.grouping, ctx.order);
  const sections = groups.map((group) => planGroupSection(group, ctx.projects));
  if (notImportant) sections.push(notImportantSection(notImportant));
  return { sections, empty: null };
}

const REPEATING_TITLES = { tracker: "tasks.regular", weekly: "week.repeatWeekly", monthly: "week.repeatMonthly" } as const;

/** The recurring tab: the trackers, then the tasks with weekly and with monthly rules. */
export function repeatingTabView(lists: TabLists, ctx: SectionContext): TabView {
  const trackers = filterTasks(tasksOf(lists.regular), ctx.filter, ctx.locale);
  const planTasks = filterTasks(tasksOf(lists.plan), ctx.filter, ctx.locale);
  const sections: Section[] = repeatingSections(trackers, planTasks, ctx.order.pausedProjectIds).map((section) => ({
    key: section.key,
    title: REPEATING_TITLES[section.key],
    entries: entriesOf(section.tasks),
    draggable: false,
    repeating: true,
  }));
  const noneAtAll =
    lists.regular !== undefined &&
    lists.plan !== undefined &&
    lists.regular.goals.length === 0 &&
    !lists.plan.goals.some((task) => task.bindingRepeats.length > 0);
  return { sections, empty: noneAtAll ? { title: "tasks.repeatingEmpty", hint: "tasks.repeatingEmptyHint" } : null };
}

/** The paused tab: paused and postponed tasks in their groups. */
function pausedTabView(lists: TabLists, ctx: SectionContext): TabView {
  const tasks = filterTasks(tasksOf(lists.paused), ctx.filter, ctx.locale);
  const sections: Section[] = pausedGroups(tasks, ctx.now, ctx.order, ctx.locale).map((group) => ({
    key: group.key,
    groupKey: group.key,
    entries: group.entries,
    draggable: false,
  }));
  const none = lists.paused !== undefined && lists.paused.goals.length === 0;
  return { sections, empty: none ? { title: "tasks.pausedEmpty", hint: "tasks.pausedEmptyHint" } : null };
}

/** The closed tab: the closed tasks, bare rows. */
function closedTabView(lists: TabLists, ctx: SectionContext): TabView {
  const tasks = filterTasks(tasksOf(lists.closed), ctx.filter, ctx.locale);
  const sections: Section[] = tasks.length > 0 ? [{ key: "closed", entries: entriesOf(tasks), draggable: false, closed: true, bare: true }] : [];
  return { sections, empty: null };
}

/**
 * A project page: trackers, the plan, not important, postponed, paused, then the completed tasks. Their
 * count is the service's own unless a filter narrows the list, when it is the count of those shown.
 */
export function projectPageView(lists: TabLists, ctx: SectionContext): TabView {
  const { filter } = ctx;
  const openTasks = filterTasks(tasksOf(lists.open), filter, ctx.locale);
  const closedTasks = filterTasks(tasksOf(lists.closed), filter, ctx.locale);
  const project = projectSections(openTasks, ctx.now, ctx.grouping, ctx.order);
  const sections: Section[] = [];
  if (project.trackers.length > 0) {
    sections.push({ key: "trackers", title: "tasks.regular", entries: entriesOf(project.trackers), draggable: false });
  }
  for (const group of project.groups) sections.push(planGroupSection(group, ctx.projects));
  if (project.notImportant && project.notImportant.length > 0) sections.push(notImportantSection(project.notImportant));
  if (project.postponed.length > 0) {
    sections.push({ key: "postponed", title: "tasks.postponed", entries: entriesOf(project.postponed), draggable: false });
  }
  if (project.paused.length > 0) {
    sections.push({ key: "paused", title: "roles.paused", entries: entriesOf(project.paused), draggable: false });
  }
  const closedCount = lists.open?.closedCount ?? 0;
  if (closedCount > 0 || tasksOf(lists.closed).length > 0) {
    const counted = filter.priority !== null || filter.tagId !== null || filter.scope.type === "project";
    sections.push({
      key: "closed",
      title: "tasks.completedTasks",
      count: counted ? closedTasks.length : closedCount,
      entries: entriesOf(closedTasks),
      draggable: false,
      closed: true,
    });
  }
  return { sections, empty: null };
}

/** The view of a tab, or of a project page when `tab` is null. */
export function tabView(tab: TaskListTab | null, lists: TabLists, occurrences: readonly DateOccurrence[], ctx: SectionContext): TabView {
  switch (tab) {
    case "tasks":
      return planTabView(lists, occurrences, ctx);
    case "repeating":
      return repeatingTabView(lists, ctx);
    case "paused":
      return pausedTabView(lists, ctx);
    case "closed":
      return closedTabView(lists, ctx);
    default:
      return projectPageView(lists, ctx);
  }
}
