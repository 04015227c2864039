// The roles collection against the service: fetchers, the query-options factory `rolesQueries` and the
// write hooks, on the collection kit of `@/core/collection`.

import { queryOptions, useMutation, type QueryClient } from "@tanstack/react-query";
import { collectionRequest, collectionWrite, requestJson } from "@/core/collection";
import { QueryRoot, rootKey } from "@/core/query-keys";

/** A project as a role carries it: enough to list and pick it, not the whole project record. */
export interface ProjectSummary {
  id: string;
  name: string;
  roleIds: string[];
  isPaused: boolean;
  /** Local date, YYYY-MM-DD. */
  startedAt: string;
  completedAt: string | null;
  sortOrder: number;
}

/** One of the parts of life that a user plans around. */
export interface Role {
  id: string;
  name: string;
  /** Key into the role icon table; unknown keys show the star. */
  iconName: string;
  /** Any CSS colour; the picker offers the palette. */
  color: string;
  /** Markdown; null when empty. */
  description: string | null;
  projects: ProjectSummary[];
}

/** What a new role is made of; the service assigns the id. */
export type NewRole = Omit<Role, "id">;

export const DEFAULT_ROLE_ICON = "star";
export const DEFAULT_ROLE_COLOR = "#cbd5e1";

/** Cache keys of the roles: every query of this collection lives under `roleKeys.all`. */
export const roleKeys = {
  all: rootKey(QueryRoot.roles),
  activeFor: (weekKey: string) => [QueryRoot.roles, { activeFor: weekKey }] as const,
};

type Raw = Record<string, unknown>;

function isRecord(value: unknown): value is Raw {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * A role as the service sent it, with every project summary that names no role read as belonging to the
 * enclosing role.
 */
function normalizeRole(raw: unknown): Role {
  const record = isRecord(raw) ? raw : {};
  const role = record as unknown as Role;
  const projects = Array.isArray(record.projects) ? (record.projects as ProjectSummary[]) : [];
  return {
    ...role,
    description: typeof record.description === "string" ? record.description : null,
    projects: projects.map((project) =>
      Array.isArray(project.roleIds) && project.roleIds.length > 0 ? project : { ...project, roleIds: [role.id] },
    ),
  };
}

function normalizeRoles(raw: unknown): Role[] {
  return Array.isArray(raw) ? raw.map(normalizeRole) : [];
}

/** The request body of a create or an update: every writable field, projects reduced to what the service keeps. */
function roleWriteBody(role: NewRole | Role) {
  return {
    name: role.name.trim(),
    iconName: role.iconName,
    color: role.color,
    description: role.description,
    projects: role.projects.map(({ id, name, roleIds, isPaused, startedAt, completedAt }) => ({
      id,
      name,
      roleIds,
      isPaused,
      startedAt,
      completedAt,
    })),
  };
}

const RoleFailure = {
  fetchRoles: "Failed to fetch roles",
  createRole: "Failed to create role",
  updateRole: "Failed to update role",
  deleteRole: "Failed to delete role",
} as const;

const rolePath = (id: string) => `/roles/${encodeURIComponent(id)}`;

/** All roles, or with a week key the roles that count for that week, in the service's order. */
export async function fetchRoles(activeFor?: string, signal?: AbortSignal): Promise<Role[]> {
  const path = activeFor === undefined ? "/roles" : `/roles?activeFor=${encodeURIComponent(activeFor)}`;
  return normalizeRoles(await requestJson(path, RoleFailure.fetchRoles, { signal }));
}

export async function createRole(role: NewRole): Promise<Role> {
  const body = roleWriteBody(role);
  return normalizeRole(await requestJson("/roles", RoleFailure.createRole, { method: "POST", body }));
}

export async function updateRole(role: Role): Promise<Role> {
  const body = roleWriteBody(role);
  return normalizeRole(await requestJson(rolePath(role.id), RoleFailure.updateRole, { method: "PUT", body }));
}

/** Moves a role to the trash; the service moves its tasks, projects, goals and notes there too. */
export async function deleteRole(id: string): Promise<void> {
  await collectionRequest(rolePath(id), RoleFailure.deleteRole, { method: "DELETE" });
}

/** Query options of the roles; screens use these and never build the keys themselves. */
export const rolesQueries = {
  all: () => queryOptions({ queryKey: roleKeys.all, queryFn: ({ signal }) => fetchRoles(undefined, signal) }),
  activeFor: (weekKey: string) =>
    queryOptions({ queryKey: roleKeys.activeFor(weekKey), queryFn: ({ signal }) => fetchRoles(weekKey, signal) }),
};

/** The role with this id in the cached list of all roles, with the changes of running writes already in it. */
export function cachedRole(client: QueryClient, id: string): Role | undefined {
  return client.getQueryData<Role[]>(roleKeys.all)?.find((role) => role.id === id);
}

/** The fields a new role starts with, around its name. */
export function newRole(name: string): NewRole {
  return { name: name.trim(), iconName: DEFAULT_ROLE_ICON, color: DEFAULT_ROLE_COLOR, description: null, projects: [] };
}

const ROLES = "roles";

/**
 * Mutation options of the role writes. Creating shows the new role once the lists have been fetched
 * again. An update (always the whole role with a change applied) shows in the cached list at once and
 * gets its old copy back if the service refuses; the lists are fetched again when the last of several
 * quick edits has ended, so that a fetch answered between them cannot bring back a value that a later
 * edit has already replaced (the next edit would otherwise be built from, and send, that old value).
 */
export const roleMutations = {
  createRole: () => collectionWrite({ collection: ROLES, stale: "roleCreate", run: createRole }),
  updateRole: () =>
    collectionWrite({
      collection: ROLES,
      stale: "roleUpdate",
      run: updateRole,
      optimistic: {
        touches: [roleKeys.all],
        apply: (client, role: Role) =>
          client.setQueryData<Role[]>(roleKeys.all, (list) => list?.map((r) => (r.id === role.id ? role : r))),
      },
    }),
  deleteRole: () => collectionWrite({ collection: ROLES, stale: "roleDelete", run: deleteRole }),
};

export const useCreateRole = () => useMutation(roleMutations.createRole());
export const useUpdateRole = () => useMutation(roleMutations.updateRole());
/** The lists are refreshed without waiting: the caller leaves the role's page at once. */
export const useDeleteRole = () => useMutation(roleMutations.deleteRole());
