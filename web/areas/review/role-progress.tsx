import { DEFAULT_ROLE_COLOR, RoleBadge, roleColorOrDefault, roleInk, type Role } from "@/areas/roles";
import { useT } from "@/core/i18n";
import type { ProgressRow } from "./review-rules";

/** One bar per role: a cell per planned task, the achieved ones filled; every bar on the same scale. */
export function RoleProgress({ rows, roles }: { rows: readonly ProgressRow[]; roles: readonly Role[] }) {
  const { t } = useT();
  if (rows.length === 0) return null;
  const columns = Math.max(1, ...rows.map((row) => row.planned));
  return (
    <ul className="flex flex-col gap-2" data-testid="role-progress">
      {rows.map((row) => {
        const role = row.roleId === null ? null : roles.find((r) => r.id === row.roleId);
        const name = row.roleId === null ? t("week.noRole") : (role?.name ?? "…");
        const fill = roleInk(roleColorOrDefault(role ? role.color : DEFAULT_ROLE_COLOR));
        return (
          <li key={row.roleId ?? "none"} className="grid grid-cols-[minmax(0,10rem)_1fr_auto] items-center gap-3 text-sm">
            <span className="flex min-w-0 items-center gap-2">
              {role ? (
                <RoleBadge iconName={role.iconName} color={role.color} size="xs" />
              ) : (
                <span className="size-5 shrink-0 rounded-full bg-muted" aria-hidden="true" />
              )}
              <span className="truncate">{name}</span>
            </span>
            <span className="grid h-3 gap-0.5" style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }} aria-hidden="true">
              {Array.from({ length: row.planned }, (_, i) => (
                <span key={i} className="rounded-sm" style={{ backgroundColor: i < row.achieved ? fill : "color-mix(in srgb, var(--muted-foreground) 30%, transparent)" }} />
              ))}
            </span>
            <span className="tabular-nums text-muted-foreground" data-testid="progress-count">
              {row.achieved}/{row.planned}
            </span>
          </li>
        );
      })}
    </ul>
  );
}
