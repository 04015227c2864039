import { projectsOfRoles, type ScopeProject } from "@/planning/scope-picker";
import type { Role } from "@/areas/roles";
import type { FocusScope } from "./focus-state";

/** What a focus names: its role (when known) and, for a loaded project, the project. */
export interface FocusedTarget {
  role: Role | null;
  project: ScopeProject | null;
}

/**
 * The focused role: a role focus's role; for a project focus the project's first role when the project is
 * loaded, else the role stored with the focus. The project comes from the loaded projects, when given, else
 * from the roles' own project lists.
 */
export function focusedTarget(scope: FocusScope, roles: readonly Role[], projects?: readonly ScopeProject[]): FocusedTarget {
  const byId = (id: string | null) => (id === null ? null : (roles.find((role) => role.id === id) ?? null));
  if (scope.type === "role") return { role: byId(scope.roleId), project: null };
  const project = (projects ?? projectsOfRoles(roles)).find((p) => p.id === scope.projectId) ?? null;
  const roleId = project ? (project.roleIds[0] ?? null) : scope.roleId;
  return { role: byId(roleId), project };
}
