import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Link, useNavigate, useParams } from "@tanstack/react-router";
import { ArrowLeft, CalendarDays, CheckCircle2, CirclePause, CirclePlay, Pencil, Plus, RotateCcw, Trash2 } from "lucide-react";
import { useCallback, useMemo, useState } from "react";
import { InlineEditArea } from "@/areas/markdown";
import { ProjectNotes } from "@/areas/notes";
import { RoleBadgeStack, rolesQueries } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { usePageHeader } from "@/core/page-header";
import { todayKey } from "@/planning/calendar";
import { TaskList, type NewTaskDefaults } from "@/planning/task-list";
import { Button } from "@/ui/button";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuSeparator } from "@/ui/dropdown-menu";
import { MoreMenuTrigger } from "@/ui/more-menu-trigger";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/ui/tabs";
import { cachedProject, projectsQueries, useDeleteProject, useUpdateProject, type Project, type ProjectFields } from "./api";
import { projectDateText } from "./project-dates";
import { ProjectEditDialog } from "./project-edit-dialog";
import { ProjectStatusLabel } from "./project-status-label";
import { ProjectTaskDialog, type ProjectTaskStart } from "./project-task-dialog";

type ProjectDialog = { kind: "new-task"; start: ProjectTaskStart } | { kind: "edit" } | null;
type ProjectTab = "tasks" | "notes";

const NO_START: ProjectTaskStart = {};

/** One project: its summary, description and menu, its tasks and its notes. */
export function ProjectPage() {
  const { t, locale } = useT();
  const { projectId = "" } = useParams({ strict: false });
  const client = useQueryClient();
  const navigate = useNavigate();
  const roles = useQuery(rolesQueries.all());
  const projects = useQuery(projectsQueries.all());
  const update = useUpdateProject();
  const remove = useDeleteProject();
  const project = projects.data?.find((p) => p.id === projectId);
  const [tab, setTab] = useState<ProjectTab>("tasks");
  const [dialog, setDialog] = useState<ProjectDialog>(null);
  // Raised by "Add" on the notes tab: the tab creates an empty note for the project and opens it.
  const [noteRequest, setNoteRequest] = useState(0);

  const openNewTask = useCallback(
    (defaults: NewTaskDefaults = {}) => setDialog({ kind: "new-task", start: { priority: defaults.priority, date: defaults.date ?? null } }),
    [],
  );

  const title = project ? project.name : t("roles.projects");
  const header = useMemo(
    () => (
      <>
        <Button asChild variant="plain" size="icon" className="size-8">
          <Link to="/projects" aria-label={t("common.back")}>
            <ArrowLeft aria-hidden="true" />
          </Link>
        </Button>
        <h1 className="min-w-0 flex-1 truncate text-base font-bold">
          {project ? <ProjectStatusLabel project={project} className="max-w-full" nameClassName="truncate" /> : t("roles.projects")}
        </h1>
        {project ? (
          <Button size="small" onClick={() => (tab === "tasks" ? openNewTask() : setNoteRequest((n) => n + 1))}>
            <Plus aria-hidden="true" />
            {t("common.add")}
          </Button>
        ) : null}
      </>
    ),
    [project, tab, openNewTask, t],
  );
  usePageHeader(header, title);

  // Each change is sent with the whole project as it stands in the cache, so quick changes build on each other.
  const save = (change: Partial<ProjectFields>) => {
    const current = cachedProject(client, projectId) ?? project;
    if (current) update.mutate({ ...current, ...change });
  };
  const deleteProject = () => {
    remove.mutate(projectId, { onSuccess: () => void navigate({ to: "/projects" }) });
  };

  if (roles.isPending || projects.isPending) {
    return (
      <main className="h-full overflow-y-auto p-4 md:p-0">
        <p className="mt-16 text-center text-sm text-muted-foreground">{t("common.loading")}</p>
      </main>
    );
  }
  if (!project) {
    return (
      <main className="h-full overflow-y-auto p-4 md:p-0">
        {projects.data ? <p className="mt-16 text-center text-sm text-muted-foreground">{t("week.unknownProject")}</p> : null}
      </main>
    );
  }

  const projectRoles = (roles.data ?? []).filter((role) => project.roleIds.includes(role.id));

  return (
    <main className="h-full overflow-y-auto p-4 md:p-0">
      <div key={project.id} className="mx-auto flex max-w-4xl flex-col gap-4">
        <section aria-label={project.name} className="flex flex-col gap-3 rounded-lg border p-4">
          <div className="flex items-start gap-2">
            <p className="flex min-w-0 flex-1 flex-wrap items-center gap-x-3 gap-y-1 text-sm text-muted-foreground">
              <CalendarDays className="size-4 shrink-0" aria-hidden="true" />
              <span>
                {t("roles.startDate")}: {projectDateText(project.startedAt, locale)}
              </span>
              {project.completedAt ? (
                <span>
                  {t("roles.completionDate")}: {projectDateText(project.completedAt, locale)}
                </span>
              ) : null}
              <RoleBadgeStack roles={projectRoles} />
            </p>
            <ProjectMenu
              project={project}
              onEdit={() => setDialog({ kind: "edit" })}
              onChange={save}
              onDelete={deleteProject}
            />
          </div>
          <InlineEditArea
            value={project.description}
            placeholder={t("week.addDescription")}
            minHeight="6rem"
            onCommit={(description) => save({ description: description || null })}
          />
        </section>
        <Tabs value={tab} onValueChange={(next) => setTab(next as ProjectTab)} className="flex flex-col gap-3">
          <TabsList className="self-start">
            <TabsTrigger value="tasks">{t("tasks.title")}</TabsTrigger>
            <TabsTrigger value="notes">{t("notes.title")}</TabsTrigger>
          </TabsList>
          <TabsContent value="tasks">
            <TaskList
              scope={{ type: "project", projectId: project.id, roleId: project.roleIds[0] ?? null }}
              priority={null}
              tagId={null}
              search=""
              roles={roles.data ?? []}
              onProjectPage
              grouping="priority"
              onAdd={openNewTask}
            />
          </TabsContent>
          <TabsContent value="notes">
            <ProjectNotes projectId={project.id} addRequest={noteRequest} />
          </TabsContent>
        </Tabs>
      </div>
      <ProjectTaskDialog
        open={dialog?.kind === "new-task"}
        project={project}
        start={dialog?.kind === "new-task" ? dialog.start : NO_START}
        onClose={() => setDialog(null)}
      />
      <ProjectEditDialog
        open={dialog?.kind === "edit"}
        project={project}
        roles={roles.data ?? []}
        onClose={() => setDialog(null)}
        onChange={save}
        onDelete={() => {
          setDialog(null);
          deleteProject();
        }}
      />
    </main>
  );
}

/** Edit, pause or resume, complete or reopen, and delete. */
function ProjectMenu({
  project,
  onEdit,
  onChange,
  onDelete,
}: {
  project: Project;
  onEdit: () => void;
  onChange: (change: Partial<ProjectFields>) => void;
  onDelete: () => void;
}) {
  const { t } = useT();
  return (
    <DropdownMenu>
      <MoreMenuTrigger label={t("common.more")} className="size-8" />
      <DropdownMenuContent align="end">
        <DropdownMenuItem onSelect={onEdit}>
          <Pencil aria-hidden="true" />
          {t("roles.editProject")}
        </DropdownMenuItem>
        <DropdownMenuItem onSelect={() => onChange({ isPaused: !project.isPaused })}>
          {project.isPaused ? <CirclePlay aria-hidden="true" /> : <CirclePause aria-hidden="true" />}
          {project.isPaused ? t("roles.resumeProject") : t("roles.pauseProject")}
        </DropdownMenuItem>
        <DropdownMenuItem onSelect={() => onChange({ completedAt: project.completedAt ? null : todayKey() })}>
          {project.completedAt ? <RotateCcw aria-hidden="true" /> : <CheckCircle2 aria-hidden="true" />}
          {project.completedAt ? t("roles.reopenProject") : t("roles.completeProject")}
        </DropdownMenuItem>
        <DropdownMenuSeparator />
        <DropdownMenuItem variant="destructive" onSelect={onDelete}>
          <Trash2 aria-hidden="true" />
          {t("common.delete")}
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
