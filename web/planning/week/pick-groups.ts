// What the "Add existing task" dialog lists: the week's open tasks narrowed by the search text, on three
// tabs — trackers, the tasks with a weekly rule, and the rest grouped by project, then by role.

import type { Locale } from "@/core/i18n";
import { RepeatKind, TaskFlag, hasFlag, roleIdsOf, type Task } from "../tasks";

export type PickTab = "tasks" | "tracker" | "weekly";

export const PICK_TABS: readonly PickTab[] = ["tasks", "tracker", "weekly"];

export interface PickProject {
  id: string;
  name: string;
  sortOrder?: number;
}

export interface PickRole {
  id: string;
}

/** A heading (a project, a role, or no role) and its tasks; a tab without headings has one plain group. */
export type PickGroup =
  | { kind: "plain"; key: string; tasks: Task[] }
  | { kind: "project"; key: string; projectId: string; tasks: Task[] }
  | { kind: "role"; key: string; roleId: string; tasks: Task[] }
  | { kind: "no-role"; key: string; tasks: Task[] };

function tabOf(task: Task): PickTab {
  if (hasFlag(task.flags, TaskFlag.RegularTarget)) return "tracker";
  if (task.bindingRepeats.some((rule) => rule.kind === RepeatKind.Weekly)) return "weekly";
  return "tasks";
}

/** The open tasks whose text holds the trimmed search text, compared in the language's lower case. */
export function searchOpenTasks(tasks: readonly Task[], search: string, locale: Locale): Task[] {
  const needle = search.trim().toLocaleLowerCase(locale);
  return tasks.filter((task) => !task.done && (needle === "" || task.text.toLocaleLowerCase(locale).includes(needle)));
}

/** The groups of one tab; empty when the tab has nothing to offer. */
export function pickGroups(
  tasks: readonly Task[],
  options: { tab: PickTab; search: string; locale: Locale; roles: readonly PickRole[]; projects: readonly PickProject[] },
): PickGroup[] {
  const shown = searchOpenTasks(tasks, options.search, options.locale).filter((task) => tabOf(task) === options.tab);
  if (shown.length === 0) return [];
  if (options.tab !== "tasks") return [{ kind: "plain", key: options.tab, tasks: shown }];

  const projectOrder = [...options.projects].sort((a, b) => (a.sortOrder ?? 0) - (b.sortOrder ?? 0));
  const knownProjects = new Set(projectOrder.map((project) => project.id));
  const knownRoles = new Set(options.roles.map((role) => role.id));
  const byProject = new Map<string, Task[]>();
  const byRole = new Map<string, Task[]>();
  const noRole: Task[] = [];
  for (const task of shown) {
    if (task.projectId && knownProjects.has(task.projectId)) {
      byProject.set(task.projectId, [...(byProject.get(task.projectId) ?? []), task]);
      continue;
    }
    const roleId = roleIdsOf(task).find((id) => knownRoles.has(id));
    if (roleId) byRole.set(roleId, [...(byRole.get(roleId) ?? []), task]);
    else noRole.push(task);
  }

  const groups: PickGroup[] = [];
  for (const project of projectOrder) {
    const list = byProject.get(project.id);
    if (list) groups.push({ kind: "project", key: `project:${project.id}`, projectId: project.id, tasks: list });
  }
  for (const role of options.roles) {
    const list = byRole.get(role.id);
    if (list) groups.push({ kind: "role", key: `role:${role.id}`, roleId: role.id, tasks: list });
  }
  if (noRole.length > 0) groups.push({ kind: "no-role", key: "role:", tasks: noRole });
  return groups;
}
