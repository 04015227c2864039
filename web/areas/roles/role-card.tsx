import { Link } from "@tanstack/react-router";
import { ChevronRight } from "lucide-react";
import { MarkdownView } from "@/areas/markdown";
import { useT } from "@/core/i18n";
import type { Role } from "./api";
import { RoleBadge } from "./role-badge";
import { roleColorOrDefault } from "./role-colors";

/**
 * A role on the roles screen, outlined in its colour; the whole card leads to the role's page. The link
 * is the name, stretched over the card, so that links inside the description are not nested in it.
 */
export function RoleCard({ role }: { role: Role }) {
  const { t } = useT();
  const description = role.description?.trim() ?? "";
  return (
    <article
      className="relative flex flex-col gap-2 rounded-xl border-2 bg-card p-4 text-card-foreground shadow-sm transition-[translate,box-shadow] focus-within:ring-2 focus-within:ring-ring hover:-translate-y-0.5 hover:shadow-lg"
      style={{ borderColor: roleColorOrDefault(role.color) }}
    >
      <div className="flex items-center gap-2">
        <RoleBadge iconName={role.iconName} color={role.color} size="sm" />
        <h2 className="min-w-0 flex-1 truncate font-semibold">
          <Link
            to="/roles/$roleId"
            params={{ roleId: role.id }}
            className="outline-none after:absolute after:inset-0 after:rounded-xl after:content-['']"
          >
            {role.name}
          </Link>
        </h2>
        <ChevronRight className="size-4 shrink-0 text-muted-foreground" aria-hidden="true" />
      </div>
      {description !== "" ? (
        <MarkdownView text={description} />
      ) : (
        <p className="text-sm text-muted-foreground">{t("roles.noGoals")}</p>
      )}
    </article>
  );
}
