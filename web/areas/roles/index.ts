// Roles: the record, its queries, and the pieces that show a role on other screens.
// The roles screen and the role page are loaded by the route table straight from their own modules.

export {
  DEFAULT_ROLE_COLOR,
  rolesQueries,
  type Role,
} from "./api";
export {
  ProjectRoleOptions,
  type ProjectOption,
} from "./project-role-options";
export { RoleBadge } from "./role-badge";
export { RoleBadgeStack, type BadgeRole } from "./role-badge-stack";
export { roleColorOrDefault, roleInk, roleTint } from "./role-colors";
