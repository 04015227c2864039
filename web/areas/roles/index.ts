// Roles: the record, its cache keys and writes, and the pieces that show a role on other screens.
// The roles screen and the role page are loaded by the route table straight from their own modules.

export {
  DEFAULT_ROLE_COLOR,
  DEFAULT_ROLE_ICON,
  RoleFailure,
  cachedRole,
  fetchRoles,
  newRole,
  normalizeRole,
  roleKeys,
  roleMutations,
  rolesQueries,
  useCreateRole,
  useDeleteRole,
  useUpdateRole,
  type NewRole,
  type ProjectSummary,
  type Role,
} from "./api";
export { IconPicker, type IconPickerProps } from "./icon-picker";
export {
  ProjectRoleOptions,
  orderProjectOptions,
  type ProjectOption,
  type ProjectRoleOptionsProps,
} from "./project-role-options";
export { RoleBadge, type RoleBadgeProps, type RoleBadgeSize } from "./role-badge";
export { RoleBadgeStack, type BadgeRole, type RoleBadgeStackProps } from "./role-badge-stack";
export { ROLE_PALETTE, roleColorOrDefault, roleInk, roleTint } from "./role-colors";
export { ROLE_ICONS, ROLE_ICON_NAMES, isRoleIconName, roleIcon, type RoleIconName } from "./role-icons";
