// Projects against the service: the record, its status rule and order, the fetchers, the query-options
// factory `projectsQueries` and the write hooks, on the collection kit of `@/core/collection`.

import { queryOptions, useMutation, type QueryClient } from "@tanstack/react-query";
import { collectionRequest, collectionWrite, requestJson } from "@/core/collection";
import { QueryRoot, rootKey } from "@/core/query-keys";

/** A project: the steps of one larger undertaking, kept together. */
export interface Project {
  id: string;
  name: string;
  /** Markdown; null when empty. */
  description: string | null;
  roleIds: string[];
  isPaused: boolean;
  /** Local date, YYYY-MM-DD. */
  startedAt: string;
  /** Local date of completion; null while open. */
  completedAt: string | null;
  /** Manual position; smaller first. */
  sortOrder: number;
}

/** The six fields every create and update sends. */
export type ProjectFields = Pick<Project, "name" | "description" | "roleIds" | "isPaused" | "startedAt" | "completedAt">;

export type ProjectStatus = "active" | "paused" | "completed";

export const projectKeys = {
  all: rootKey(QueryRoot.projects),
};

const ProjectFailure = {
  fetch: "Failed to fetch projects",
  create: "Failed to create project",
  update: "Failed to update project",
  reorder: "Failed to reorder projects",
  delete: "Failed to delete project",
} as const;

/** Completed when it has a completion date, else paused when paused, else active. */
export function projectStatus(project: Pick<Project, "isPaused" | "completedAt">): ProjectStatus {
  if (project.completedAt) return "completed";
  return project.isPaused ? "paused" : "active";
}

const STATUS_RANK: Record<ProjectStatus, number> = { active: 0, paused: 1, completed: 2 };

function statusRank(project: Pick<Project, "isPaused" | "completedAt">): number {
  return STATUS_RANK[projectStatus(project)];
}

/** Projects in list order: by status (active, paused, completed), then `sortOrder`, then name in the locale's order. */
export function sortProjects<P extends Pick<Project, "isPaused" | "completedAt" | "sortOrder" | "name">>(
  projects: readonly P[],
  locale?: string,
): P[] {
  return [...projects].sort(
    (a, b) => statusRank(a) - statusRank(b) || a.sortOrder - b.sortOrder || a.name.localeCompare(b.name, locale),
  );
}

/**
 * The ids to send after dropping `activeId` onto `overId`: the shown rows' ids with the dragged one moved to
 * the target's place. Null when nothing changes (the same row, an unknown id).
 */
export function reorderedIds(ids: readonly string[], activeId: string, overId: string): string[] | null {
  const from = ids.indexOf(activeId);
  const to = ids.indexOf(overId);
  if (from < 0 || to < 0 || from === to) return null;
  const next = [...ids];
  next.splice(from, 1);
  next.splice(to, 0, activeId);
  return next;
}

/** The list with every listed project's `sortOrder` set to its place in `ids`; the others keep theirs. */
export function withPositions(projects: readonly Project[], ids: readonly string[]): Project[] {
  const position = new Map(ids.map((id, index) => [id, index]));
  return projects.map((project) => {
    const index = position.get(project.id);
    return index === undefined ? project : { ...project, sortOrder: index };
  });
}

type Raw = Record<string, unknown>;

const text = (value: unknown): string | null => (typeof value === "string" ? value : null);

export function normalizeProject(raw: unknown): Project {
  const record: Raw = typeof raw === "object" && raw !== null ? (raw as Raw) : {};
  return {
    id: String(record.id ?? ""),
    name: text(record.name) ?? "",
    description: text(record.description),
    roleIds: Array.isArray(record.roleIds) ? record.roleIds.map(String) : [],
    isPaused: record.isPaused === true,
    startedAt: text(record.startedAt) ?? "",
    completedAt: text(record.completedAt) || null,
    sortOrder: typeof record.sortOrder === "number" ? record.sortOrder : 0,
  };
}

/** The write body: the six fields, the description as null when empty. */
export function projectWriteBody(project: ProjectFields): ProjectFields {
  const { name, description, roleIds, isPaused, startedAt, completedAt } = project;
  return { name: name.trim(), description: description || null, roleIds, isPaused, startedAt, completedAt };
}

const projectPath = (id: string) => `/projects/${encodeURIComponent(id)}`;

async function fetchProjects(signal?: AbortSignal): Promise<Project[]> {
  const raw = await requestJson("/projects", ProjectFailure.fetch, { signal });
  return Array.isArray(raw) ? raw.map(normalizeProject) : [];
}

async function createProject(fields: ProjectFields): Promise<Project> {
  const body = projectWriteBody(fields);
  return normalizeProject(await requestJson("/projects", ProjectFailure.create, { method: "POST", body }));
}

async function updateProject(project: Project): Promise<Project> {
  const body = projectWriteBody(project);
  return normalizeProject(await requestJson(projectPath(project.id), ProjectFailure.update, { method: "PUT", body }));
}

async function reorderProjects(ids: readonly string[]): Promise<void> {
  await collectionRequest("/projects/reorder", ProjectFailure.reorder, { method: "PUT", body: { ids } });
}

/** Moves a project (with its tasks and notes) to the trash. */
export async function deleteProject(id: string): Promise<void> {
  await collectionRequest(projectPath(id), ProjectFailure.delete, { method: "DELETE" });
}

export const projectsQueries = {
  all: () => queryOptions({ queryKey: projectKeys.all, queryFn: ({ signal }) => fetchProjects(signal) }),
};

/** The project with this id in the cached list, with the changes of running writes already in it. */
export function cachedProject(client: QueryClient, id: string): Project | undefined {
  return client.getQueryData<Project[]>(projectKeys.all)?.find((project) => project.id === id);
}

/** A new project: the trimmed name and the chosen roles, started today, open and not paused. */
export function newProject(name: string, roleIds: readonly string[], today: string): ProjectFields {
  return { name: name.trim(), description: null, roleIds: [...roleIds], isPaused: false, startedAt: today, completedAt: null };
}

const PROJECTS = "projects";

/**
 * Mutation options of the project writes. Every write refreshes the whole cache when it ends, since roles
 * carry project summaries and tasks and notes show project names. An update shows at once in the cached
 * list; a reorder sets the new positions at once and puts the old order back when the service refuses it.
 */
const projectMutations = {
  create: () => collectionWrite({ collection: PROJECTS, stale: "projectCreate", run: createProject }),
  update: () =>
    collectionWrite({
      collection: PROJECTS,
      stale: "projectUpdate",
      run: updateProject,
      optimistic: {
        touches: [projectKeys.all],
        apply: (client, project: Project) =>
          client.setQueryData<Project[]>(projectKeys.all, (list) => list?.map((p) => (p.id === project.id ? project : p))),
      },
    }),
  reorder: () =>
    collectionWrite({
      collection: PROJECTS,
      stale: "projectReorder",
      run: reorderProjects,
      optimistic: {
        touches: [projectKeys.all],
        apply: (client, ids: readonly string[]) =>
          client.setQueryData<Project[]>(projectKeys.all, (list) => (list ? withPositions(list, ids) : list)),
      },
    }),
  delete: () => collectionWrite({ collection: PROJECTS, stale: "projectDelete", run: deleteProject }),
};

export const useCreateProject = () => useMutation(projectMutations.create());
export const useUpdateProject = () => useMutation(projectMutations.update());
export const useReorderProjects = () => useMutation(projectMutations.reorder());
export const useDeleteProject = () => useMutation(projectMutations.delete());

/** Narrowed to a role's projects or one project, and to names containing the trimmed search (any case). */
export function filterProjects<P extends Pick<Project, "id" | "name" | "roleIds">>(
  projects: readonly P[],
  scope: { type: "all" } | { type: "role"; roleId: string } | { type: "project"; projectId: string },
  search: string,
  locale?: string,
): P[] {
  const needle = search.trim().toLocaleLowerCase(locale);
  return projects.filter(
    (project) =>
      (scope.type !== "role" || project.roleIds.includes(scope.roleId)) &&
      (scope.type !== "project" || project.id === scope.projectId) &&
      (needle === "" || project.name.toLocaleLowerCase(locale).includes(needle)),
  );
}
