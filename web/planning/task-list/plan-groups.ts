// How the task lists arrange tasks: filtering, the plan groups by day and by role or project, the
// paused groups, and the dates (birthdays, anniversaries) merged among the days. Pure functions only.

import { datePartOf, dateKeyOf, addDays } from "../calendar";
import {
  Priority,
  RepeatKind,
  TaskFlag,
  hasFlag,
  hasRepeats,
  isPostponedAhead,
  priorityRank,
  roleIdsOf,
  type CalendarBinding,
  type Scope,
  type Task,
} from "../tasks";

/** How the plan is grouped after the days: by role (and project) or by priority. */
export type Grouping = "role" | "priority";

/**
 * A group's key: a date key, "missed", "undated", "postponed", "role:" and a role id (empty for the tasks
 * without role) or "project:" and a project id.
 */
export type GroupKey = string;

export const MISSED = "missed";
export const UNDATED = "undated";
export const POSTPONED = "postponed";
const ROLE_PREFIX = "role:";
const PROJECT_PREFIX = "project:";

const DATE_KEY = /^\d{4}-\d{2}-\d{2}$/;

export function isDateGroupKey(key: GroupKey): boolean {
  return DATE_KEY.test(key);
}

/** The role of a "role:" key ("" for the tasks without role), else null. */
export function roleOfGroupKey(key: GroupKey): string | null {
  return key.startsWith(ROLE_PREFIX) ? key.slice(ROLE_PREFIX.length) : null;
}

/** The project of a "project:" key, else null. */
export function projectOfGroupKey(key: GroupKey): string | null {
  return key.startsWith(PROJECT_PREFIX) ? key.slice(PROJECT_PREFIX.length) : null;
}

/** One row of a list: a task, optionally one of its bindings, and the date the row stands for. */
export interface ListEntry {
  task: Task;
  binding: CalendarBinding | null;
  /** Date key of the row; "" for an entry without date. */
  dateKey: string;
}

export interface ListGroup {
  key: GroupKey;
  entries: ListEntry[];
}

/** A task's scope group: its project when it has one, else its first role ("role:" alone without role). */
export function scopeKeyOf(task: Pick<Task, "projectId" | "roleIds" | "lifeRoleId">): GroupKey {
  if (task.projectId) return PROJECT_PREFIX + task.projectId;
  return ROLE_PREFIX + (roleIdsOf(task)[0] ?? "");
}

// ---------------------------------------------------------------------------
// Projects as the lists read them
// ---------------------------------------------------------------------------

/** A project as carried by its roles. */
export interface ListProject {
  id: string;
  name: string;
  roleIds: readonly string[];
  isPaused: boolean;
  completedAt: string | null;
  sortOrder: number;
}

export interface ListRole {
  id: string;
  projects: readonly ListProject[];
}

export type ProjectStatus = "active" | "paused" | "completed";

function projectStatusOf(project: Pick<ListProject, "isPaused" | "completedAt">): ProjectStatus {
  if (project.completedAt) return "completed";
  return project.isPaused ? "paused" : "active";
}

const STATUS_RANK: Record<ProjectStatus, number> = { active: 0, paused: 1, completed: 2 };

/** The distinct projects of the roles (first copy wins), by status (active, paused, completed), order, name. */
export function projectsInOrder<P extends ListProject>(roles: readonly { projects: readonly P[] }[]): P[] {
  const seen = new Map<string, P>();
  for (const role of roles) for (const project of role.projects) if (!seen.has(project.id)) seen.set(project.id, project);
  return [...seen.values()].sort(
    (a, b) =>
      STATUS_RANK[projectStatusOf(a)] - STATUS_RANK[projectStatusOf(b)] ||
      a.sortOrder - b.sortOrder ||
      (a.name < b.name ? -1 : a.name > b.name ? 1 : 0),
  );
}

/** What the grouping functions need to know about roles and projects. */
export interface GroupOrder {
  /** Role ids in the order the roles arrive. */
  roleOrder: readonly string[];
  /** Project ids in project order (`projectsInOrder`). */
  projectOrder: readonly string[];
  /** Ids of the projects that are paused. */
  pausedProjectIds: ReadonlySet<string>;
}

export function groupOrderOf(roles: readonly ListRole[]): GroupOrder {
  const projects = projectsInOrder(roles);
  return {
    roleOrder: roles.map((r) => r.id),
    projectOrder: projects.map((p) => p.id),
    pausedProjectIds: new Set(projects.filter((p) => p.isPaused).map((p) => p.id)),
  };
}

// ---------------------------------------------------------------------------
// Filtering
// ---------------------------------------------------------------------------

export interface ListFilter {
  scope: Scope;
  /** A `Priority`, or null for any. */
  priority: number | null;
  /** A tag id, or null for any. */
  tagId: string | null;
  search: string;
}

/** Lower-cased by the language's rules (falls back to the default rules for an unknown tag). */
function lower(text: string, locale: string): string {
  try {
    return text.toLocaleLowerCase(locale);
  } catch {
    return text.toLowerCase();
  }
}

/** Whether the trimmed search text (empty: anything) is contained in `text`, case-insensitively. */
function matchesSearch(text: string, search: string, locale: string): boolean {
  const needle = search.trim();
  return needle === "" || lower(text, locale).includes(lower(needle, locale));
}

/**
 * The tasks that pass the list's filters: the scope's project (a role scope is narrowed by the service),
 * the priority, the tag and the search text.
 */
export function filterTasks(tasks: readonly Task[], filter: ListFilter, locale: string): Task[] {
  return tasks.filter(
    (task) =>
      (filter.scope.type !== "project" || task.projectId === filter.scope.projectId) &&
      (filter.priority === null || task.priority === filter.priority) &&
      (filter.tagId === null || (task.tagIds ?? []).includes(filter.tagId)) &&
      matchesSearch(task.text, filter.search, locale),
  );
}

/** A task of a paused project. */
function isInPausedProject(task: Pick<Task, "projectId">, pausedProjectIds: ReadonlySet<string>): boolean {
  return task.projectId !== null && pausedProjectIds.has(task.projectId);
}

export function isTracker(task: Pick<Task, "flags">): boolean {
  return hasFlag(task.flags, TaskFlag.RegularTarget);
}

// ---------------------------------------------------------------------------
// Plan groups
// ---------------------------------------------------------------------------

function isPlanned(task: Task, binding: CalendarBinding): boolean {
  if (!binding.repeatId) return true;
  return task.bindingRepeats.some((rule) => rule.id === binding.repeatId && rule.showInPlan);
}

function showsMissed(task: Task, binding: CalendarBinding): boolean {
  return !!binding.repeatId && task.bindingRepeats.some((rule) => rule.id === binding.repeatId && rule.showMissed);
}

function dayOf(binding: CalendarBinding): string {
  return datePartOf(binding.date);
}

/** The position of a scope group: projects, then roles, each by order (unknown ones after), "role:" last. */
function scopeRank(key: GroupKey, order: GroupOrder): [number, number] {
  const project = projectOfGroupKey(key);
  if (project !== null) {
    const at = order.projectOrder.indexOf(project);
    return [0, at < 0 ? order.projectOrder.length : at];
  }
  const role = roleOfGroupKey(key) ?? "";
  if (role === "") return [2, 0];
  const at = order.roleOrder.indexOf(role);
  return [1, at < 0 ? order.roleOrder.length : at];
}

function compareScopeKeys(a: GroupKey, b: GroupKey, order: GroupOrder): number {
  const [ka, pa] = scopeRank(a, order);
  const [kb, pb] = scopeRank(b, order);
  return ka - kb || pa - pb || (a < b ? -1 : a > b ? 1 : 0);
}

/** The position of a plan group: missed, the days in order, undated, then the scope groups. */
function planRank(key: GroupKey): number {
  if (key === MISSED) return 0;
  if (isDateGroupKey(key)) return 1;
  if (key === UNDATED) return 2;
  return 3;
}

function compareEntries(a: ListEntry, b: ListEntry): number {
  if (a.dateKey !== b.dateKey) return a.dateKey < b.dateKey ? -1 : 1;
  const ta = a.binding?.time ?? null;
  const tb = b.binding?.time ?? null;
  if (ta && tb && ta !== tb) return ta < tb ? -1 : 1;
  if (!ta && tb) return -1;
  if (ta && !tb) return 1;
  return priorityRank(a.task.priority) - priorityRank(b.task.priority);
}

/**
 * The plan arranged by day: "missed", today, tomorrow and the later days, "undated", then the project and
 * role groups (grouping by role). Today and tomorrow are always there; other empty groups are dropped.
 */
export function planGroups(
  tasks: readonly Task[],
  now: Date,
  grouping: Grouping,
  order: GroupOrder,
): ListGroup[] {
  const today = dateKeyOf(now);
  const tomorrow = dateKeyOf(addDays(now, 1));
  const groups = new Map<GroupKey, ListEntry[]>([
    [today, []],
    [tomorrow, []],
  ]);
  const add = (key: GroupKey, entry: ListEntry) => {
    const list = groups.get(key);
    if (list) list.push(entry);
    else groups.set(key, [entry]);
  };
  const atDate = (task: Task, binding: CalendarBinding) => add(dayOf(binding), { task, binding, dateKey: dayOf(binding) });
  const undated = (task: Task) =>
    add(grouping === "role" ? scopeKeyOf(task) : UNDATED, { task, binding: null, dateKey: "" });

  for (const task of tasks) {
    const open = task.calendarBindings.filter((b) => !b.completed);

    if (isTracker(task)) {
      for (const b of open) if (isPlanned(task, b) && (dayOf(b) === today || dayOf(b) === tomorrow)) atDate(task, b);
      continue;
    }
    if (isInPausedProject(task, order.pausedProjectIds)) {
      for (const b of open) if (isPlanned(task, b) && dayOf(b) >= today) atDate(task, b);
      continue;
    }
    if (hasRepeats(task)) {
      for (const b of open) {
        if (dayOf(b) < today) {
          if (showsMissed(task, b)) add(MISSED, { task, binding: b, dateKey: dayOf(b) });
        } else if (isPlanned(task, b)) {
          atDate(task, b);
        }
      }
      continue;
    }
    const waiting = isPostponedAhead(task, today);
    if (grouping === "role" && task.priority === Priority.NotImportant) {
      if (!waiting) undated(task);
      continue;
    }

    const hasUpcoming = task.calendarBindings.some((b) => dayOf(b) >= today);
    let missed = false;
    if (!hasUpcoming && !waiting) {
      let latest: CalendarBinding | null = null;
      for (const b of open) {
        if (dayOf(b) >= today) continue;
        if (!latest || startKey(b) > startKey(latest)) latest = b;
      }
      if (latest) {
        add(MISSED, { task, binding: latest, dateKey: dayOf(latest) });
        missed = true;
      }
    }
    const upcomingOpen = open.filter((b) => dayOf(b) >= today);
    for (const b of upcomingOpen) atDate(task, b);
    if (upcomingOpen.length === 0 && !missed && !waiting) undated(task);
  }

  return [...groups.entries()]
    .filter(([key, entries]) => entries.length > 0 || key === today || key === tomorrow)
    .sort(([a], [b]) => {
      const ra = planRank(a);
      const rb = planRank(b);
      if (ra !== rb) return ra - rb;
      if (ra === 1) return a < b ? -1 : a > b ? 1 : 0;
      if (ra === 3) return compareScopeKeys(a, b, order);
      return 0;
    })
    .map(([key, entries]) => ({ key, entries: [...entries].sort(compareEntries) }));
}

/** Date and time of a binding as one comparable text (all day sorts before any time of the day). */
function startKey(binding: CalendarBinding): string {
  return `${dayOf(binding)} ${binding.time ?? ""}`;
}

// ---------------------------------------------------------------------------
// Paused groups
// ---------------------------------------------------------------------------

/**
 * The paused tab: "postponed" (the tasks waiting for a later start, not in paused projects) first, then
 * the tasks of paused projects by scope group, projects before roles.
 */
export function pausedGroups(tasks: readonly Task[], now: Date, order: GroupOrder, locale: string): ListGroup[] {
  const today = dateKeyOf(now);
  const postponed: ListEntry[] = [];
  const scoped = new Map<GroupKey, ListEntry[]>();
  for (const task of tasks) {
    if (isInPausedProject(task, order.pausedProjectIds)) {
      const key = scopeKeyOf(task);
      const entry = { task, binding: null, dateKey: "" };
      const list = scoped.get(key);
      if (list) list.push(entry);
      else scoped.set(key, [entry]);
    } else if (isPostponedAhead(task, today)) {
      postponed.push({ task, binding: null, dateKey: datePartOf(task.startAt) });
    }
  }
  postponed.sort(
    (a, b) =>
      (a.task.startAt < b.task.startAt ? -1 : a.task.startAt > b.task.startAt ? 1 : 0) ||
      priorityRank(a.task.priority) - priorityRank(b.task.priority),
  );
  const collator = new Intl.Collator(locale);
  const groups: ListGroup[] = postponed.length > 0 ? [{ key: POSTPONED, entries: postponed }] : [];
  const keys = [...scoped.keys()].sort((a, b) => compareScopeKeys(a, b, order));
  for (const key of keys) {
    const entries = (scoped.get(key) ?? []).sort(
      (a, b) => priorityRank(a.task.priority) - priorityRank(b.task.priority) || collator.compare(a.task.text, b.task.text),
    );
    groups.push({ key, entries });
  }
  return groups;
}

// ---------------------------------------------------------------------------
// Dates among the days
// ---------------------------------------------------------------------------

/** A yearly date's occurrence as the lists show it. */
export interface DateOccurrence {
  anniversary: {
    id: string;
    title: string;
    /** 0 birthday, 1 anniversary, 2 memorial. */
    kind: number;
    lifeRoleId: string | null;
  };
  /** Date key of the occurrence. */
  dateKey: string;
  year: number;
  /** Years since the year of origin, or null when unknown. */
  age: number | null;
}

/** A list group that may carry date occurrences (only day groups do). */
export interface PlanGroup extends ListGroup {
  occurrences: DateOccurrence[];
}

/**
 * The day groups with the date occurrences from today on merged in: a day with occurrences carries them,
 * days that have only occurrences get a group of their own in date order, "missed" stays first, and the
 * other groups (undated, scope groups) follow after all days.
 */
export function mergeDateOccurrences(
  groups: readonly ListGroup[],
  occurrences: readonly DateOccurrence[],
  today: string,
): PlanGroup[] {
  const byDate = new Map<string, DateOccurrence[]>();
  for (const occurrence of occurrences) {
    if (occurrence.dateKey < today) continue;
    const list = byDate.get(occurrence.dateKey);
    if (list) list.push(occurrence);
    else byDate.set(occurrence.dateKey, [occurrence]);
  }
  const pending = [...byDate.keys()].sort();
  const out: PlanGroup[] = [];
  const rest: PlanGroup[] = [];
  for (const group of groups) {
    if (group.key === MISSED) {
      out.push({ ...group, occurrences: [] });
      continue;
    }
    if (!isDateGroupKey(group.key)) {
      rest.push({ ...group, occurrences: [] });
      continue;
    }
    while (pending.length > 0 && pending[0] < group.key) {
      const date = pending.shift() as string;
      out.push({ key: date, entries: [], occurrences: byDate.get(date) ?? [] });
    }
    if (pending[0] === group.key) pending.shift();
    out.push({ ...group, occurrences: byDate.get(group.key) ?? [] });
  }
  for (const date of pending) out.push({ key: date, entries: [], occurrences: byDate.get(date) ?? [] });
  return [...out, ...rest];
}

/**
 * The occurrences a list shows among its days: none when it is narrowed to a project, a priority or a tag;
 * with a role scope only that role's dates; only titles containing the search text.
 */
export function occurrencesForList(
  occurrences: readonly DateOccurrence[],
  filter: ListFilter,
  locale: string,
): DateOccurrence[] {
  if (filter.scope.type === "project" || filter.priority !== null || filter.tagId !== null) return [];
  const roleId = filter.scope.type === "role" ? filter.scope.roleId : null;
  return occurrences.filter(
    (o) =>
      (roleId === null || o.anniversary.lifeRoleId === roleId) && matchesSearch(o.anniversary.title, filter.search, locale),
  );
}

// ---------------------------------------------------------------------------
// Sections of the tabs
// ---------------------------------------------------------------------------

/** The tasks tab: the day groups with the dates, the scope or undated groups, and (by priority) the not-important section. */
export interface PlanSections {
  groups: PlanGroup[];
  /** Grouping by priority: the not-important tasks without date; null when grouping by role. */
  notImportant: ListEntry[] | null;
}

function isNotImportantPlain(task: Task): boolean {
  return task.priority === Priority.NotImportant && !isTracker(task);
}

export function planSections(
  tasks: readonly Task[],
  occurrences: readonly DateOccurrence[],
  now: Date,
  grouping: Grouping,
  order: GroupOrder,
): PlanSections {
  const shown = grouping === "priority" ? tasks.filter((t) => !isNotImportantPlain(t)) : tasks;
  const groups = mergeDateOccurrences(planGroups(shown, now, grouping, order), occurrences, dateKeyOf(now));
  if (grouping === "role") return { groups, notImportant: null };
  const today = dateKeyOf(now);
  const notImportant = tasks
    .filter((t) => isNotImportantPlain(t) && !isPostponedAhead(t, today))
    .map((task) => ({ task, binding: null, dateKey: "" }));
  return { groups, notImportant };
}

export type RepeatingSectionKey = "tracker" | "weekly" | "monthly";

export interface RepeatingSection {
  key: RepeatingSectionKey;
  tasks: Task[];
}

/**
 * The repeating tab: the trackers, then the plan tasks with weekly rules, then those with monthly rules
 * (plan tasks in paused projects and trackers of the plan list are left out). Empty sections are dropped.
 */
export function repeatingSections(
  trackers: readonly Task[],
  planTasks: readonly Task[],
  pausedProjectIds: ReadonlySet<string>,
): RepeatingSection[] {
  const ruled = planTasks.filter((t) => !isInPausedProject(t, pausedProjectIds) && !isTracker(t) && hasRepeats(t));
  const weekly = ruled.filter((t) => t.bindingRepeats.some((r) => r.kind === RepeatKind.Weekly));
  const monthly = ruled.filter((t) => !weekly.includes(t));
  const sections: RepeatingSection[] = [
    { key: "tracker", tasks: [...trackers] },
    { key: "weekly", tasks: weekly },
    { key: "monthly", tasks: monthly },
  ];
  return sections.filter((s) => s.tasks.length > 0);
}

/** The project page: every section of one project's open and closed tasks. */
export interface ProjectSections {
  trackers: Task[];
  groups: PlanGroup[];
  notImportant: ListEntry[] | null;
  postponed: Task[];
  paused: Task[];
}

export function projectSections(
  open: readonly Task[],
  now: Date,
  grouping: Grouping,
  order: GroupOrder,
): ProjectSections {
  const today = dateKeyOf(now);
  const paused = open.filter((t) => isInPausedProject(t, order.pausedProjectIds));
  const active = open.filter((t) => !isInPausedProject(t, order.pausedProjectIds));
  const trackers = active.filter(isTracker);
  const plain = active.filter((t) => !isTracker(t));
  const plan = planSections(plain, [], now, grouping, order);
  const postponed = plain
    .filter((t) => isPostponedAhead(t, today))
    .sort((a, b) => (a.startAt < b.startAt ? -1 : a.startAt > b.startAt ? 1 : 0));
  return { trackers, groups: plan.groups, notImportant: plan.notImportant, postponed, paused };
}
