import { dateKeyOf, isShowableDateParam, parseDateKey, shiftWeek, weekKeyOf } from "@/planning/calendar";
import { TaskFlag, hasFlag, roleIdsOf, trackerDone, type Task } from "@/planning/tasks";

/**
 * The week an address parameter names: the week key of the Monday when it is a real calendar day (any day
 * of the week stands for its week), or null for anything else ("not-a-week", "2026-02-30").
 */
export function weekOfParam(value: string): string | null {
  if (!isShowableDateParam(value)) return null;
  const day = parseDateKey(value);
  return dateKeyOf(day) === value ? weekKeyOf(day) : null;
}

export type ReviewTask = Pick<Task, "done" | "flags" | "targetCount" | "calendarBindings" | "roleIds" | "lifeRoleId">;

/**
 * Whether a task of the week reached its aim: a tracker when its completed occurrences dated in that week
 * (generated ones included) reach its target, whatever its closed state; any other task when it is done.
 */
export function isAchieved(task: ReviewTask, weekKey: string): boolean {
  if (hasFlag(task.flags, TaskFlag.RegularTarget)) return trackerDone(task, parseDateKey(weekKey)) >= task.targetCount;
  return task.done;
}

export interface ProgressRow {
  /** The role's id, or null for the tasks without a role. */
  roleId: string | null;
  planned: number;
  achieved: number;
}

/**
 * Planned and achieved tasks per role of the week, in the roles' order (those with nothing planned
 * included), then the tasks without a role when there are any. A task counts once in each of its roles
 * that is active that week; a task with roles none of which is active counts nowhere. Empty when the week
 * has no tasks.
 */
export function roleProgress(tasks: readonly ReviewTask[], roleIds: readonly string[], weekKey: string): ProgressRow[] {
  if (tasks.length === 0) return [];
  const rows = new Map<string, ProgressRow>(roleIds.map((id) => [id, { roleId: id, planned: 0, achieved: 0 }]));
  const noRole: ProgressRow = { roleId: null, planned: 0, achieved: 0 };
  for (const task of tasks) {
    const achieved = isAchieved(task, weekKey) ? 1 : 0;
    const ids = roleIdsOf(task);
    const targets = ids.length === 0 ? [noRole] : [...new Set(ids)].flatMap((id) => rows.get(id) ?? []);
    for (const row of targets) {
      row.planned += 1;
      row.achieved += achieved;
    }
  }
  return noRole.planned > 0 ? [...rows.values(), noRole] : [...rows.values()];
}

export type ProjectGroupKey = { kind: "project"; projectId: string } | { kind: "none" };

export interface ProjectGroup<T> {
  key: ProjectGroupKey;
  tasks: T[];
}

/**
 * The week's tasks by project: the listed projects that have tasks in the list's order, then projects not in
 * the list (first seen first), then the tasks without a project.
 */
export function tasksByProject<T extends Pick<Task, "projectId">>(tasks: readonly T[], projectIds: readonly string[]): ProjectGroup<T>[] {
  const byProject = new Map<string, T[]>();
  const none: T[] = [];
  for (const task of tasks) {
    if (task.projectId === null || task.projectId === "") none.push(task);
    else byProject.set(task.projectId, [...(byProject.get(task.projectId) ?? []), task]);
  }
  const listed = projectIds.filter((id) => byProject.has(id));
  const unlisted = [...byProject.keys()].filter((id) => !projectIds.includes(id));
  const groups: ProjectGroup<T>[] = [...listed, ...unlisted].map((projectId) => ({
    key: { kind: "project", projectId },
    tasks: byProject.get(projectId) ?? [],
  }));
  return none.length > 0 ? [...groups, { key: { kind: "none" }, tasks: none }] : groups;
}

/**
 * The weeks the review list shows, newest first: the current week and the `count` − 1 before it, unless
 * `earlier` is off, when the weeks before the earliest review (before the current week when there is none)
 * are cut. `cut` tells whether that dropped any week.
 */
export function reviewWeeks(
  current: string,
  earliest: string | null,
  count: number,
  earlier: boolean,
): { weeks: string[]; cut: boolean } {
  const candidates = Array.from({ length: count }, (_, i) => shiftWeek(current, -i));
  if (earlier) return { weeks: candidates, cut: false };
  const floor = earliest ?? current;
  const weeks = candidates.filter((week) => week >= floor);
  return { weeks, cut: weeks.length < candidates.length };
}

/** The earliest week among the reviews, or null. */
export function earliestReview(reviews: readonly { weekKey: string }[]): string | null {
  return reviews.reduce<string | null>((min, { weekKey }) => (min === null || weekKey < min ? weekKey : min), null);
}
