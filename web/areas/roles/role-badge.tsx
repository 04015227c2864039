import { cn } from "@/ui/cn";
import { roleColorOrDefault, roleInk, roleTint } from "./role-colors";
import { roleIcon } from "./role-icons";

export type RoleBadgeSize = "2xs" | "xs" | "sm" | "md" | "lg";

// Circle diameters 0.75, 1.25, 1.5, 1.75 and 2.25rem; glyphs 0.5, 0.625, 0.875, 1 and 1.25rem.
const CIRCLE: Record<RoleBadgeSize, string> = {
  "2xs": "size-3",
  xs: "size-5",
  sm: "size-6",
  md: "size-7",
  lg: "size-9",
};

const GLYPH: Record<RoleBadgeSize, string> = {
  "2xs": "size-2",
  xs: "size-2.5",
  sm: "size-3.5",
  md: "size-4",
  lg: "size-5",
};

export interface RoleBadgeProps {
  iconName: string | null | undefined;
  /** Any CSS colour; a missing one shows the default grey. */
  color: string | null | undefined;
  size?: RoleBadgeSize;
  /** Names the badge for assistive technology; without it the badge is decorative. */
  label?: string;
  className?: string;
}

/** A role's glyph in a circle of its colour. */
export function RoleBadge({ iconName, color, size = "sm", label, className }: RoleBadgeProps) {
  const Glyph = roleIcon(iconName);
  const shown = roleColorOrDefault(color);
  return (
    <span
      data-slot="role-badge"
      data-icon={iconName ?? undefined}
      {...(label ? { role: "img", "aria-label": label } : { "aria-hidden": true })}
      className={cn("inline-flex shrink-0 items-center justify-center rounded-full", CIRCLE[size], className)}
      style={{ backgroundColor: roleTint(shown, 0.3), color: roleInk(shown) }}
    >
      <Glyph className={GLYPH[size]} strokeWidth={2.25} aria-hidden="true" />
    </span>
  );
}
