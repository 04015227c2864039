import { useQuery } from "@tanstack/react-query";
import { Link } from "@tanstack/react-router";
import { ProjectStatusLabel, projectsQueries } from "@/areas/projects";
import { RoleBadge, rolesQueries } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { useFocusScope } from "./focus-provider";
import type { FocusScope } from "./focus-state";
import { focusedTarget } from "./focused-target";

/** The focus's role badge and name: the project with its status, else the role's name, "…" until known. */
function FocusName({ scope, badge = "xs" }: { scope: FocusScope; badge?: "xs" | "lg" | false }) {
  const roles = useQuery(rolesQueries.all());
  const projects = useQuery(projectsQueries.all());
  const { role, project } = focusedTarget(scope, roles.data ?? [], projects.data);
  return (
    <>
      {role && badge ? <RoleBadge iconName={role.iconName} color={role.color} size={badge} /> : null}
      {project ? <ProjectStatusLabel project={project} className="min-w-0 truncate" /> : <span className="truncate">{role?.name ?? "…"}</span>}
    </>
  );
}

/** The strip under the header bar while a focus runs: it names the focus and leads to "/focus". */
export function FocusBanner() {
  const { t } = useT();
  const scope = useFocusScope();
  const roles = useQuery({ ...rolesQueries.all(), enabled: scope !== null });
  const projects = useQuery({ ...projectsQueries.all(), enabled: scope?.type === "project" });
  if (!scope) return null;
  const { role } = focusedTarget(scope, roles.data ?? [], projects.data);
  const color = role?.color;
  return (
    <aside aria-label={t("focus.title")} className="shrink-0">
      <Link
        to="/focus"
        data-testid="focus-banner"
        className="flex h-9 shrink-0 items-center gap-2 border-b px-4 text-sm outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-inset"
        style={color ? { backgroundColor: `${color}40`, borderBottomColor: color } : undefined}
      >
        <span className="font-medium">{t("focus.banner")}</span>
        <FocusName scope={scope} />
      </Link>
    </aside>
  );
}
