import { useId } from "react";
import { RoleBadge, type BadgeRole } from "@/areas/roles";
import { Checkbox } from "@/ui/checkbox";

/** Every role as a row of checkbox, small badge and name. */
export function RoleCheckList({
  roles,
  checked,
  onToggle,
}: {
  roles: readonly BadgeRole[];
  checked: readonly string[];
  onToggle: (roleId: string) => void;
}) {
  const id = useId();
  if (roles.length === 0) return null;
  return (
    <ul className="flex max-h-64 flex-col gap-1 overflow-y-auto">
      {roles.map((role) => {
        const boxId = `${id}-${role.id}`;
        return (
          <li key={role.id} className="flex items-center gap-2 rounded-sm px-1 py-1">
            <Checkbox id={boxId} checked={checked.includes(role.id)} onCheckedChange={() => onToggle(role.id)} />
            <label htmlFor={boxId} className="flex min-w-0 flex-1 cursor-pointer items-center gap-2 text-sm">
              <RoleBadge iconName={role.iconName} color={role.color} size="sm" />
              <span className="truncate">{role.name}</span>
            </label>
          </li>
        );
      })}
    </ul>
  );
}
