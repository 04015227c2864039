import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import { useT, type MessageKey } from "@/core/i18n";
import { ambitionsQueries, Stage, type Ambition } from "@/areas/goals";
import { notesQueries, type Note } from "@/areas/notes";
import { projectsQueries, type Project } from "@/areas/projects";
import { rolesQueries, type Role } from "@/areas/roles";
import { tagsQueries, type Tag } from "@/areas/tags";
import { taskKeys, taskQueries, type RoleGoalsResponse, type Task } from "@/planning/tasks";
import type { Named } from "@/planning/quick-add";
import { firstLine, type PaletteEntry } from "./entries";

/** The screens the palette goes to, named as the sidebar names them. */
const SCREENS: ReadonlyArray<{ to: string; title: MessageKey }> = [
  { to: "/week", title: "sidebar.week" },
  { to: "/tasks", title: "sidebar.tasks" },
  { to: "/focus", title: "sidebar.focus" },
  { to: "/projects", title: "sidebar.projects" },
  { to: "/notes", title: "sidebar.notes" },
  { to: "/tags", title: "sidebar.tags" },
  { to: "/review", title: "sidebar.review" },
  { to: "/dates", title: "sidebar.dates" },
  { to: "/goals", title: "sidebar.goalsAndDreams" },
  { to: "/roles", title: "sidebar.roles" },
  { to: "/settings", title: "sidebar.settings" },
  { to: "/trash", title: "trash.title" },
];

/** Every task the page has read: open ones from the open-task list, the rest from any cached list. */
function cachedTasks(client: ReturnType<typeof useQueryClient>, open: readonly Task[]): Task[] {
  const byId = new Map<string, Task>(open.map((task) => [task.id, task]));
  for (const [, data] of client.getQueriesData<RoleGoalsResponse>({ queryKey: taskKeys.roleLists() })) {
    for (const task of data?.goals ?? []) if (!byId.has(task.id)) byId.set(task.id, task);
  }
  for (const [, data] of client.getQueriesData<Task[]>({ queryKey: taskKeys.weeks() })) {
    if (Array.isArray(data)) for (const task of data) if (!byId.has(task.id)) byId.set(task.id, task);
  }
  return [...byId.values()];
}

export interface PaletteRecords {
  entries: PaletteEntry[];
  tasks: Task[];
  notes: Note[];
  roles: Role[];
  /** Names quick add finds after "#" and "@". */
  named: { roles: Named[]; tags: Named[]; projects: Named[] };
  /** The open-task list has been read at least once (a task missing from it was deleted). */
  tasksRead: boolean;
}

/**
 * The records the palette searches, from the cache at once and fresh from the service while it is open
 * (`enabled`), turned into entries. Actions are the caller's: they depend on what is running.
 */
export function usePaletteRecords(enabled: boolean, actions: readonly PaletteEntry[]): PaletteRecords {
  const { t } = useT();
  const client = useQueryClient();
  const roles = useQuery({ ...rolesQueries.all(), enabled });
  const projects = useQuery({ ...projectsQueries.all(), enabled });
  const tags = useQuery({ ...tagsQueries.all(), enabled });
  const ambitions = useQuery({ ...ambitionsQueries.all(), enabled });
  const notes = useQuery({ ...notesQueries.all(), enabled });
  const openTasks = useQuery({ ...taskQueries.roleTasksByState(null, false), enabled });

  return useMemo(() => {
    const roleList: Role[] = roles.data ?? [];
    const roleName = new Map(roleList.map((role) => [role.id, role.name]));
    const tasks = cachedTasks(client, openTasks.data?.goals ?? []);
    const entries: PaletteEntry[] = [
      ...actions,
      ...SCREENS.map((screen) => ({ key: `screen:${screen.to}`, kind: "screen" as const, label: t(screen.title) })),
      ...tasks.map((task) => ({
        key: `task:${task.id}`,
        kind: "task" as const,
        label: task.text,
        closed: task.done,
        detail: task.roleIds.map((id) => roleName.get(id)).filter(Boolean).join(", ") || undefined,
      })),
      ...roleList.map((role) => ({ key: `role:${role.id}`, kind: "role" as const, label: role.name })),
      ...(projects.data ?? []).map((project: Project) => ({ key: `project:${project.id}`, kind: "project" as const, label: project.name })),
      ...(ambitions.data ?? []).map((ambition: Ambition) => ({
        key: `${ambition.stage === Stage.dream ? "dream" : "goal"}:${ambition.id}`,
        kind: ambition.stage === Stage.dream ? ("dream" as const) : ("goal" as const),
        label: ambition.title,
      })),
      ...(tags.data ?? []).map((tag: Tag) => ({ key: `tag:${tag.id}`, kind: "tag" as const, label: tag.name })),
      ...(notes.data ?? [])
        .filter((note) => note.text.trim() !== "")
        .map((note: Note) => ({ key: `note:${note.id}`, kind: "note" as const, label: firstLine(note.text) })),
    ];
    const named = {
      roles: roleList.map(({ id, name }) => ({ id, name })),
      tags: (tags.data ?? []).map(({ id, name }) => ({ id, name })),
      projects: (projects.data ?? []).map(({ id, name }) => ({ id, name })),
    };
    return { entries, tasks, notes: notes.data ?? [], roles: roleList, named, tasksRead: openTasks.data !== undefined };
  }, [actions, ambitions.data, client, notes.data, openTasks.data, projects.data, roles.data, t, tags.data]);
}
