import { useRoleTasksByState, useRoleTasks } from "@/planning/tasks";
import type { TabLists, TaskListTab } from "./tab-sections";

export interface TabListsState {
  lists: TabLists;
  /** The lists the tab shows have not arrived yet. */
  loading: boolean;
  /** No fetch of the plan or of the open tasks is running. */
  settled: boolean;
}

/**
 * The lists a tab (or a project page, when `tab` is null) is built from, read for one role or for all
 * roles; the lists the tab does not show are not fetched.
 */
export function useTabLists(roleId: string | null, tab: TaskListTab | null): TabListsState {
  const projectPage = tab === null;
  const plan = useRoleTasks(roleId, "plan", tab === "tasks" || tab === "repeating");
  const regular = useRoleTasks(roleId, "regular", tab === "repeating");
  const paused = useRoleTasks(roleId, "paused", tab === "paused");
  const closed = useRoleTasksByState(roleId, true, tab === "closed" || projectPage);
  const open = useRoleTasksByState(roleId, false, projectPage);
  const shown = tab === null ? open : { tasks: plan, repeating: regular, paused, closed }[tab];
  return {
    lists: { plan: plan.data, regular: regular.data, paused: paused.data, closed: closed.data, open: open.data },
    loading: shown.isPending,
    settled: !plan.isFetching && !open.isFetching,
  };
}
