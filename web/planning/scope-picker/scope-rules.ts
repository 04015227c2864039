// The picker's plain rules, apart from its popover: screens that only read scopes need no picker code.

import type { BadgeRole, ProjectOption } from "@/areas/roles";
import type { Scope } from "@/planning/tasks";

/** A project as the picker reads it; a role's project summary or a whole project record will do. */
export type ScopeProject = ProjectOption & { roleIds: readonly string[]; sortOrder?: number };

/** A role as the picker reads it; its projects are offered when no project list is given. */
export type ScopeRole = BadgeRole & { projects?: readonly ScopeProject[] };

/** The distinct projects of the roles, first seen first, in `sortOrder` then name order. */
export function projectsOfRoles(roles: readonly ScopeRole[]): ScopeProject[] {
  const seen = new Map<string, ScopeProject>();
  for (const role of roles) {
    for (const project of role.projects ?? []) {
      if (!seen.has(project.id)) seen.set(project.id, project);
    }
  }
  return [...seen.values()].sort(
    (a, b) => (a.sortOrder ?? 0) - (b.sortOrder ?? 0) || a.name.localeCompare(b.name),
  );
}

/** The scope of a chosen project: the project with its first role. */
export function scopeOfProject(project: Pick<ScopeProject, "id" | "roleIds">): Scope {
  return { type: "project", projectId: project.id, roleId: project.roleIds[0] ?? null };
}
