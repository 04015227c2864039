import { FolderKanban, Pause, Search } from "lucide-react";
import { Popover as PopoverPrimitive } from "radix-ui";
import { useId, useMemo, useState, type ReactNode, type RefObject } from "react";
import { useT } from "@/core/i18n";
import { ProjectRoleOptions, RoleBadge, type ProjectOption } from "@/areas/roles";
import type { Scope } from "@/planning/tasks";
import { Button } from "@/ui/button";
import { cn } from "@/ui/cn";
import { Input } from "@/ui/input";
import { Popover, PopoverContent, PopoverTrigger } from "@/ui/popover";
import { projectsOfRoles, scopeOfProject, type ScopeProject, type ScopeRole } from "./scope-rules";

export { projectsOfRoles, scopeOfProject, type ScopeProject, type ScopeRole } from "./scope-rules";

/** "filter": the entry for all reads "All"; "choose": it reads as no role or project. */
export type ScopePickerMode = "choose" | "filter";

export interface ScopePickerProps {
  value: Scope;
  onChange: (scope: Scope) => void;
  roles: readonly ScopeRole[];
  /** The projects to offer; by default the distinct projects of the roles. */
  projects?: readonly ScopeProject[];
  /** Default "filter". */
  mode?: ScopePickerMode;
  /** An icon-only trigger while the value is all. */
  compact?: boolean;
  /** Open state, for a picker opened from outside. */
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  /** Anchors the popover to another element and draws no trigger of its own (open it through `open`). */
  anchor?: RefObject<HTMLElement | null>;
  /** Accessible name of the trigger; by default "Select role & project". */
  label?: string;
  disabled?: boolean;
  className?: string;
}

function contains(name: string, search: string): boolean {
  const needle = search.trim().toLowerCase();
  return needle === "" || name.toLowerCase().includes(needle);
}

/** A project's name styled by its status: completed struck through, paused muted with a pause mark. */
export function ProjectStatusName({ project, className }: { project: ProjectOption; className?: string }) {
  if (project.completedAt) {
    return <span className={cn("truncate text-muted-foreground line-through", className)}>{project.name}</span>;
  }
  if (project.isPaused) {
    return (
      <span className={cn("flex min-w-0 items-center gap-1 text-muted-foreground", className)}>
        <Pause className="size-3.5 shrink-0" aria-hidden="true" />
        <span className="truncate">{project.name}</span>
      </span>
    );
  }
  return <span className={cn("truncate", className)}>{project.name}</span>;
}

/**
 * What a scope shows: its project (with its status), else its role's badge and name, else null when the
 * scope is all or names a role or project that is not known.
 */
function scopeLabel(
  value: Scope,
  roles: readonly ScopeRole[],
  projects: readonly ScopeProject[],
): ReactNode | null {
  if (value.type === "project") {
    const project = projects.find((p) => p.id === value.projectId);
    if (project) return <ProjectStatusName project={project} />;
  }
  if (value.type === "role") {
    const role = roles.find((r) => r.id === value.roleId);
    if (role) {
      return (
        <span className="flex min-w-0 items-center gap-1.5">
          <RoleBadge iconName={role.iconName} color={role.color} size="xs" />
          <span className="truncate">{role.name}</span>
        </span>
      );
    }
  }
  return null;
}

/**
 * A popover that picks a role or a project (or all): a search field, the entry for all, then the
 * project and role options narrowed by the search. Choosing closes it and clears the search.
 */
export function ScopePicker({
  value,
  onChange,
  roles,
  projects: givenProjects,
  mode = "filter",
  compact = false,
  open: openProp,
  onOpenChange,
  anchor,
  label,
  disabled = false,
  className,
}: ScopePickerProps) {
  const { t } = useT();
  const [ownOpen, setOwnOpen] = useState(false);
  const [search, setSearch] = useState("");
  const searchId = useId();
  const open = openProp ?? ownOpen;

  const projects = useMemo(() => givenProjects ?? projectsOfRoles(roles), [givenProjects, roles]);
  const shownProjects = useMemo(() => projects.filter((p) => contains(p.name, search)), [projects, search]);
  const shownRoles = useMemo(() => roles.filter((r) => contains(r.name, search)), [roles, search]);

  const allLabel =
    mode === "filter" ? t("tasks.all") : projects.length > 0 ? t("tasks.noScope") : t("week.noRole");
  const valueLabel = scopeLabel(value, roles, projects);

  const setOpen = (next: boolean) => {
    if (!next) setSearch("");
    setOwnOpen(next);
    onOpenChange?.(next);
  };
  const choose = (scope: Scope) => {
    onChange(scope);
    setOpen(false);
  };

  const isAll = value.type === "all";
  const name = label ?? t("week.selectRoleProject");

  return (
    <Popover open={open} onOpenChange={setOpen}>
      {anchor ? (
        <PopoverPrimitive.Anchor virtualRef={anchor as RefObject<HTMLElement>} />
      ) : compact && isAll ? (
        <PopoverTrigger asChild disabled={disabled}>
          <Button variant="outlined" size="icon" aria-label={name} title={name} className={className}>
            <FolderKanban aria-hidden="true" />
          </Button>
        </PopoverTrigger>
      ) : (
        <PopoverTrigger asChild disabled={disabled}>
          <Button
            variant="outlined"
            aria-label={`${name}: ${valueLabelText(value, roles, projects, allLabel)}`}
            className={cn("min-w-0 max-w-full justify-start font-normal", className)}
          >
            {valueLabel ?? <span className="truncate text-muted-foreground">{allLabel}</span>}
          </Button>
        </PopoverTrigger>
      )}
      <PopoverContent
        aria-label={name}
        align="start"
        className="flex w-[min(28rem,calc(100vw-2rem))] flex-col gap-1 p-2"
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          document.getElementById(searchId)?.focus();
        }}
      >
        <div className="relative mb-1">
          <Search
            className="pointer-events-none absolute top-1/2 left-2.5 size-4 -translate-y-1/2 text-muted-foreground"
            aria-hidden="true"
          />
          <Input
            id={searchId}
            type="search"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            placeholder={t("tasks.searchScope")}
            aria-label={t("tasks.searchScope")}
            className="pl-8"
          />
        </div>
        <div className="max-h-[min(24rem,60vh)] overflow-y-auto">
          <button
            type="button"
            aria-pressed={isAll}
            onClick={() => choose({ type: "all" })}
            className="flex w-full items-center gap-2 rounded-sm px-2 py-1.5 text-left text-sm text-muted-foreground outline-none hover:bg-accent focus-visible:bg-accent focus-visible:ring-2 focus-visible:ring-ring aria-pressed:bg-accent aria-pressed:font-medium aria-pressed:text-accent-foreground"
          >
            {allLabel}
          </button>
          <ProjectRoleOptions
            projects={shownProjects}
            roles={shownRoles}
            selectedProjectId={value.type === "project" ? value.projectId : null}
            selectedRoleId={value.type === "all" ? null : value.roleId}
            onSelectProject={(project) => choose(scopeOfProject(project))}
            onSelectRole={(role) => choose({ type: "role", roleId: role.id })}
          />
        </div>
      </PopoverContent>
    </Popover>
  );
}

function valueLabelText(
  value: Scope,
  roles: readonly ScopeRole[],
  projects: readonly ScopeProject[],
  allLabel: string,
): string {
  if (value.type === "project") {
    const project = projects.find((p) => p.id === value.projectId);
    if (project) return project.name;
  }
  if (value.type === "role") {
    const role = roles.find((r) => r.id === value.roleId);
    if (role) return role.name;
  }
  return allLabel;
}
