import { ChevronRight, Pause } from "lucide-react";
import { Collapsible } from "radix-ui";
import type { ReactNode } from "react";
import { useT } from "@/core/i18n";
import { cn } from "@/ui/cn";
import { Separator } from "@/ui/separator";
import type { ProjectSummary } from "./api";
import { RoleBadge } from "./role-badge";
import type { BadgeRole } from "./role-badge-stack";

/** What the option list reads of a project; a whole project record will do. */
export type ProjectOption = Pick<ProjectSummary, "id" | "name" | "isPaused" | "completedAt">;

export interface ProjectRoleOptionsProps<P extends ProjectOption, R extends BadgeRole> {
  projects: readonly P[];
  roles: readonly R[];
  selectedProjectId?: string | null;
  selectedRoleId?: string | null;
  onSelectProject: (project: P) => void;
  onSelectRole: (role: R) => void;
  /** Projects and roles in two headed columns instead of one list. */
  twoColumns?: boolean;
  className?: string;
}

/** Open projects not paused, then open paused ones (each in the given order), then the completed ones. */
export function orderProjectOptions<P extends ProjectOption>(projects: readonly P[]): { open: P[]; completed: P[] } {
  const completed = projects.filter((p) => p.completedAt);
  const running = projects.filter((p) => !p.completedAt && !p.isPaused);
  const paused = projects.filter((p) => !p.completedAt && p.isPaused);
  return { open: [...running, ...paused], completed };
}

const OPTION =
  "flex w-full min-w-0 items-center gap-2 rounded-sm px-2 py-1.5 text-left text-sm outline-none transition-colors hover:bg-accent hover:text-accent-foreground focus-visible:bg-accent focus-visible:ring-2 focus-visible:ring-ring aria-pressed:bg-accent aria-pressed:font-medium aria-pressed:text-accent-foreground";

function ProjectName({ project }: { project: ProjectOption }) {
  if (project.completedAt) return <span className="truncate text-muted-foreground line-through">{project.name}</span>;
  if (project.isPaused) {
    return (
      <span className="flex min-w-0 items-center gap-1 text-muted-foreground">
        <Pause className="size-3 shrink-0" aria-hidden="true" />
        <span className="truncate">{project.name}</span>
      </span>
    );
  }
  return <span className="truncate">{project.name}</span>;
}

/**
 * The option list of a role-and-project picker: projects first (running, paused, then the completed ones
 * in a collapsed group), then the roles. A role is highlighted only while no project is selected.
 */
export function ProjectRoleOptions<P extends ProjectOption, R extends BadgeRole>({
  projects,
  roles,
  selectedProjectId,
  selectedRoleId,
  onSelectProject,
  onSelectRole,
  twoColumns = false,
  className,
}: ProjectRoleOptionsProps<P, R>) {
  const { t } = useT();
  const { open, completed } = orderProjectOptions(projects);

  const projectOption = (project: P) => (
    <li key={project.id}>
      <button
        type="button"
        className={OPTION}
        aria-pressed={project.id === selectedProjectId}
        onClick={() => onSelectProject(project)}
      >
        <ProjectName project={project} />
      </button>
    </li>
  );

  const projectList = (
    <>
      {open.length > 0 ? <ul className="flex flex-col">{open.map(projectOption)}</ul> : null}
      {completed.length > 0 ? (
        <Collapsible.Root>
          <Collapsible.Trigger className="group flex w-full items-center gap-1 rounded-sm px-2 py-1.5 text-left text-xs text-muted-foreground outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring">
            <ChevronRight className="size-3.5 transition-transform group-data-[state=open]:rotate-90" aria-hidden="true" />
            <span>{t("roles.completedProjects")}</span>
            <span className="ml-auto tabular-nums">{completed.length}</span>
          </Collapsible.Trigger>
          <Collapsible.Content>
            <ul className="flex flex-col">{completed.map(projectOption)}</ul>
          </Collapsible.Content>
        </Collapsible.Root>
      ) : null}
    </>
  );

  const roleList =
    roles.length > 0 ? (
      <ul className="flex flex-col">
        {roles.map((role) => (
          <li key={role.id}>
            <button
              type="button"
              className={OPTION}
              aria-pressed={!selectedProjectId && role.id === selectedRoleId}
              onClick={() => onSelectRole(role)}
            >
              <RoleBadge iconName={role.iconName} color={role.color} size="sm" />
              <span className="truncate">{role.name}</span>
            </button>
          </li>
        ))}
      </ul>
    ) : null;

  if (twoColumns) {
    return (
      <div className={cn("grid grid-cols-2 gap-2", className)}>
        <Column heading={t("sidebar.projects")}>{projectList}</Column>
        <Column heading={t("sidebar.roles")}>{roleList}</Column>
      </div>
    );
  }
  return (
    <div className={cn("flex flex-col", className)}>
      {projectList}
      {roleList ? (
        <>
          <Separator className="my-1" />
          {roleList}
        </>
      ) : null}
    </div>
  );
}

function Column({ heading, children }: { heading: string; children: ReactNode }) {
  return (
    <section aria-label={heading} className="flex min-w-0 flex-col">
      <h3 className="px-2 py-1 text-xs font-medium text-muted-foreground">{heading}</h3>
      {children}
    </section>
  );
}
