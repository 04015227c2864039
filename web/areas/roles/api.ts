import { queryOptions, useMutation, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/core/api";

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
  all: ["roles"] as const,
  activeFor: (weekKey: string) => ["roles", { activeFor: weekKey }] as const,
};

type Raw = Record<string, unknown>;

function isRecord(value: unknown): value is Raw {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * A role as the service sent it, with every project summary that names no role read as belonging to the
 * enclosing role.
 */
export function normalizeRole(raw: unknown): Role {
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
export function roleWriteBody(role: NewRole | Role) {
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

async function readOrFail(response: Response, message: string): Promise<unknown> {
  if (!response.ok) throw new Error(message);
  return response.json();
}

/** All roles, or with a week key the roles that count for that week, in the service's order. */
export async function fetchRoles(activeFor?: string, signal?: AbortSignal): Promise<Role[]> {
  const path = activeFor === undefined ? "/roles" : `/roles?activeFor=${encodeURIComponent(activeFor)}`;
  return normalizeRoles(await readOrFail(await apiRequest(path, { signal }), "Failed to fetch roles"));
}

export async function createRole(role: NewRole): Promise<Role> {
  const response = await apiRequest("/roles", { method: "POST", body: JSON.stringify(roleWriteBody(role)) });
  return normalizeRole(await readOrFail(response, "Failed to create role"));
}

export async function updateRole(role: Role): Promise<Role> {
  const response = await apiRequest(`/roles/${encodeURIComponent(role.id)}`, {
    method: "PUT",
    body: JSON.stringify(roleWriteBody(role)),
  });
  return normalizeRole(await readOrFail(response, "Failed to update role"));
}

export async function deleteRole(id: string): Promise<void> {
  const response = await apiRequest(`/roles/${encodeURIComponent(id)}`, { method: "DELETE" });
  if (!response.ok) throw new Error("Failed to delete role");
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

const UPDATE_KEY = ["roles", "update"] as const;

function invalidateRoles(client: QueryClient): Promise<void> {
  return client.invalidateQueries({ queryKey: roleKeys.all });
}

/** Creates a role; the new one shows once the lists have been fetched again. */
export function useCreateRole() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: createRole,
    onSuccess: () => invalidateRoles(client),
  });
}

/**
 * Saves a whole role (the current one with a change applied). The cached list shows it at once and gets
 * its old copy back if the service refuses. The lists are fetched again when the last of several quick
 * edits has ended, so that a fetch answered between them cannot bring back a value that a later edit
 * has already replaced (the next edit would otherwise be built from, and send, that old value).
 */
export function useUpdateRole() {
  const client = useQueryClient();
  return useMutation({
    mutationKey: UPDATE_KEY,
    mutationFn: updateRole,
    onMutate: async (role: Role) => {
      await client.cancelQueries({ queryKey: roleKeys.all });
      const previous = client.getQueryData<Role[]>(roleKeys.all);
      if (previous) client.setQueryData<Role[]>(roleKeys.all, previous.map((r) => (r.id === role.id ? role : r)));
      return { previous };
    },
    onError: (_error, _role, context) => {
      if (context?.previous) client.setQueryData(roleKeys.all, context.previous);
    },
    onSettled: () => {
      // This write still counts as running while it settles.
      if (client.isMutating({ mutationKey: UPDATE_KEY }) <= 1) return invalidateRoles(client);
    },
  });
}

/** Moves a role to the trash. */
export function useDeleteRole() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: deleteRole,
    // Not awaited: the caller leaves the role's page without waiting for the lists to come back.
    onSuccess: () => void invalidateRoles(client),
  });
}
