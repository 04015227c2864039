import { cn } from "@/ui/cn";
import { Tooltip } from "@/ui/tooltip";
import type { Role } from "./api";
import { RoleBadge, type RoleBadgeSize } from "./role-badge";

export type BadgeRole = Pick<Role, "id" | "name" | "iconName" | "color">;

export interface RoleBadgeStackProps {
  roles: readonly BadgeRole[];
  size?: RoleBadgeSize;
  /** Tiny badges with a thinner ring and less overlap, for dense rows. */
  compact?: boolean;
  className?: string;
}

/**
 * Several roles' badges side by side, each slightly over the one before and ringed in the background
 * colour; hovering lists the roles by name. Draws nothing without roles.
 */
export function RoleBadgeStack({ roles, size = "sm", compact = false, className }: RoleBadgeStackProps) {
  if (roles.length === 0) return null;
  const shownSize = compact ? "2xs" : size;
  return (
    <Tooltip
      side="top"
      content={
        <ul className="flex flex-col gap-1 py-0.5">
          {roles.map((role) => (
            <li key={role.id} className="flex items-center gap-2">
              <RoleBadge iconName={role.iconName} color={role.color} size="sm" />
              <span>{role.name}</span>
            </li>
          ))}
        </ul>
      }
    >
      <span
        role="img"
        aria-label={roles.map((role) => role.name).join(", ")}
        data-slot="role-badge-stack"
        className={cn("inline-flex shrink-0 items-center", className)}
      >
        {roles.map((role, index) => (
          <RoleBadge
            key={role.id}
            iconName={role.iconName}
            color={role.color}
            size={shownSize}
            className={cn(
              "ring-background",
              compact ? "ring-1" : "ring-2",
              index > 0 && (compact ? "-ml-0.5" : "-ml-1.5"),
            )}
          />
        ))}
      </span>
    </Tooltip>
  );
}
