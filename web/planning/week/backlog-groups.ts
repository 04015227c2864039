// What the week's backlog lists: the open tasks of the plan that have nothing on the week shown, narrowed
// by the search text and grouped by their first role of the week (in the roles' order), then the tasks
// without such a role.

import type { Locale } from "@/core/i18n";
import { roleIdsOf, type Task } from "../tasks";
import { searchOpenTasks } from "./pick-groups";

export interface BacklogGroup {
  /** Null for the tasks without a role of the week. */
  roleId: string | null;
  tasks: Task[];
}

export function backlogGroups(
  tasks: readonly Task[],
  options: { placedTaskIds: ReadonlySet<string>; search: string; locale: Locale; roleOrder: readonly string[] },
): BacklogGroup[] {
  const known = new Set(options.roleOrder);
  const byRole = new Map<string | null, Task[]>();
  for (const task of searchOpenTasks(tasks, options.search, options.locale)) {
    if (task.closedAt || options.placedTaskIds.has(task.id)) continue;
    const roleId = roleIdsOf(task).find((id) => known.has(id)) ?? null;
    byRole.set(roleId, [...(byRole.get(roleId) ?? []), task]);
  }
  const groups: BacklogGroup[] = [];
  for (const roleId of [...options.roleOrder, null]) {
    const list = byRole.get(roleId);
    if (list) groups.push({ roleId, tasks: list });
  }
  return groups;
}
