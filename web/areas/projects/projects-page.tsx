import { useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { ArrowUpDown, Plus } from "lucide-react";
import { useMemo, useState } from "react";
import { useScopeFilter } from "@/areas/focus";
import { rolesQueries } from "@/areas/roles";
import { EmptyState } from "@/core/empty-state";
import { useT } from "@/core/i18n";
import { usePageHeader } from "@/core/page-header";
import { todayKey } from "@/planning/calendar";
import { ScopePicker } from "@/planning/scope-picker";
import { SearchBox } from "@/planning/task-list";
import { ALL_SCOPE } from "@/planning/tasks";
import { Button } from "@/ui/button";
import { filterProjects, newProject, projectsQueries, sortProjects, useCreateProject, useReorderProjects } from "./api";
import { NewProjectDialog } from "./new-project-dialog";
import { ProjectsTable } from "./projects-table";

type ProjectsDialog = { kind: "new-project" } | null;

/** The projects screen: every project by status and manual order, with search, scope and reordering. */
export function ProjectsPage() {
  const { t, locale } = useT();
  const navigate = useNavigate();
  const roles = useQuery(rolesQueries.all());
  const projects = useQuery(projectsQueries.all());
  const create = useCreateProject();
  const reorder = useReorderProjects();
  const [scope, setScope] = useScopeFilter(ALL_SCOPE);
  const [search, setSearch] = useState("");
  const [reordering, setReordering] = useState(false);
  const [dialog, setDialog] = useState<ProjectsDialog>(null);

  const all = useMemo(() => sortProjects(projects.data ?? [], locale), [projects.data, locale]);
  const shown = useMemo(() => filterProjects(all, scope, search, locale), [all, scope, search, locale]);
  const hasProjects = all.length > 0;
  const filtered = search.trim() !== "" || scope.type !== "all";
  const title = t("roles.projects");

  const header = useMemo(
    () => (
      <>
        <h1 className="min-w-0 flex-1 truncate text-base font-semibold">{title}</h1>
        {hasProjects && !filtered ? (
          <Button
            variant="plain"
            size="icon"
            className="size-8"
            aria-label={t("roles.reorderProject")}
            title={t("roles.reorderProject")}
            aria-pressed={reordering}
            onClick={() => setReordering((on) => !on)}
          >
            <ArrowUpDown aria-hidden="true" />
          </Button>
        ) : null}
        {hasProjects ? (
          <Button size="small" onClick={() => setDialog({ kind: "new-project" })}>
            <Plus aria-hidden="true" />
            {t("common.add")}
          </Button>
        ) : null}
      </>
    ),
    [title, hasProjects, filtered, reordering, t],
  );
  usePageHeader(header, title);

  let body;
  if (roles.isPending || projects.isPending) {
    body = <p className="mt-16 text-center text-sm text-muted-foreground">{t("common.loading")}</p>;
  } else if (!hasProjects) {
    body = projects.data ? (
      <EmptyState
        title={t("projects.empty")}
        hint={t("projects.emptyHint")}
        actionLabel={t("roles.newProject")}
        onAction={() => setDialog({ kind: "new-project" })}
      />
    ) : null;
  } else {
    body = (
      <div className="mx-auto flex max-w-4xl flex-col gap-3">
        <div className="flex flex-wrap items-center gap-2">
          <SearchBox value={search} onChange={setSearch} placeholder={t("projects.search")} className="min-w-48 flex-1" />
          <ScopePicker value={scope} onChange={setScope} roles={roles.data ?? []} projects={all} compact />
        </div>
        {shown.length === 0 ? (
          <p className="mt-8 text-center text-sm text-muted-foreground">{t("projects.noMatches")}</p>
        ) : (
          <ProjectsTable
            projects={shown}
            roles={roles.data ?? []}
            reordering={reordering && !filtered}
            onOpen={(projectId) => void navigate({ to: "/projects/$projectId", params: { projectId } })}
            onReorder={(ids) => reorder.mutate(ids)}
          />
        )}
      </div>
    );
  }

  return (
    <main className="h-full overflow-y-auto p-4 md:p-0">
      {body}
      <NewProjectDialog
        open={dialog?.kind === "new-project"}
        roles={roles.data ?? []}
        onClose={() => setDialog(null)}
        onCreate={(name, roleIds) => create.mutate(newProject(name, roleIds, todayKey()))}
      />
    </main>
  );
}
