import { DropdownMenu as MenuPrimitive } from "radix-ui";
import { Check } from "lucide-react";
import { useRef, useState } from "react";
import { useT } from "@/core/i18n";
import { ProjectStatusName, ScopePicker, type ScopeRole } from "@/planning/scope-picker";
import {
  PRIORITY_MENU_ORDER,
  Priority,
  PriorityMark,
  priorityLabelKey,
  roleIdsOf,
  scopeLinkChange,
  scopeOfTask,
  type Scope,
  type Task,
  type TaskChange,
} from "@/planning/tasks";
import { RoleBadge } from "@/areas/roles";
import { Button } from "@/ui/button";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "@/ui/dropdown-menu";
import type { EditorProject, GoToTarget } from "./types";

export interface PriorityScopeRowProps {
  task: Task;
  roles: readonly ScopeRole[];
  projects: readonly EditorProject[];
  onChangeTask: (change: TaskChange) => void;
  onGoTo?: (target: GoToTarget) => void;
}

function sameLinks(task: Task, links: Pick<Task, "roleIds" | "lifeRoleId" | "projectId">): boolean {
  return (
    task.projectId === links.projectId &&
    task.lifeRoleId === links.lifeRoleId &&
    task.roleIds.length === links.roleIds.length &&
    task.roleIds.every((id, i) => id === links.roleIds[i])
  );
}

/** The priority menu and the task's role or project, which leads to its page or opens the scope picker. */
export function PriorityScopeRow({ task, roles, projects, onChangeTask, onGoTo }: PriorityScopeRowProps) {
  const { t } = useT();
  const anchor = useRef<HTMLDivElement>(null);
  const [pickerOpen, setPickerOpen] = useState(false);
  const editAfterMenu = useRef(false);

  const priorityLabel = t(priorityLabelKey(task.priority));
  const project = task.projectId ? projects.find((p) => p.id === task.projectId) : undefined;
  const firstRoleId = roleIdsOf(task)[0];
  const role = firstRoleId ? roles.find((r) => r.id === firstRoleId) : undefined;
  const target: GoToTarget | null = project
    ? { type: "project", projectId: project.id }
    : role
      ? { type: "role", roleId: role.id }
      : null;

  const choose = (scope: Scope) => {
    const links = scopeLinkChange(scope, projects);
    if (!sameLinks(task, links)) onChangeTask(links);
  };

  return (
    <div className="flex flex-wrap items-center gap-2">
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button
            variant="plain"
            size="small"
            aria-label={`${t("common.priority")}: ${priorityLabel}`}
            className="font-normal"
          >
            <PriorityMark priority={task.priority} showNormal />
            {task.priority === Priority.Normal ? null : <span>{priorityLabel}</span>}
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="start">
          <MenuPrimitive.RadioGroup
            value={String(task.priority)}
            onValueChange={(value) => {
              const priority = Number(value);
              if (priority !== task.priority) onChangeTask({ priority });
            }}
          >
            {PRIORITY_MENU_ORDER.map((priority) => (
              <MenuPrimitive.RadioItem
                key={priority}
                value={String(priority)}
                className="relative flex cursor-default select-none items-center gap-2 rounded-sm py-1.5 pr-8 pl-2 text-sm outline-none data-[highlighted]:bg-accent data-[highlighted]:text-accent-foreground"
              >
                <PriorityMark priority={priority} showNormal />
                {t(priorityLabelKey(priority))}
                <MenuPrimitive.ItemIndicator className="absolute right-2">
                  <Check className="size-4" aria-hidden="true" />
                </MenuPrimitive.ItemIndicator>
              </MenuPrimitive.RadioItem>
            ))}
          </MenuPrimitive.RadioGroup>
        </DropdownMenuContent>
      </DropdownMenu>

      <div ref={anchor} className="min-w-0">
        {target ? (
          <DropdownMenu>
            <DropdownMenuTrigger asChild>
              <Button variant="plain" size="small" className="max-w-full min-w-0 font-normal">
                {project ? (
                  <ProjectStatusName project={project} />
                ) : role ? (
                  <>
                    <RoleBadge iconName={role.iconName} color={role.color} size="xs" />
                    <span className="truncate">{role.name}</span>
                  </>
                ) : null}
              </Button>
            </DropdownMenuTrigger>
            <DropdownMenuContent
              align="start"
              onCloseAutoFocus={(event) => {
                if (!editAfterMenu.current) return;
                editAfterMenu.current = false;
                event.preventDefault();
                setPickerOpen(true);
              }}
            >
              {onGoTo ? <DropdownMenuItem onSelect={() => onGoTo(target)}>{t("common.goTo")}</DropdownMenuItem> : null}
              <DropdownMenuItem onSelect={() => (editAfterMenu.current = true)}>{t("common.edit")}</DropdownMenuItem>
            </DropdownMenuContent>
          </DropdownMenu>
        ) : (
          <Button
            variant="plain"
            size="small"
            className="font-normal text-muted-foreground"
            onClick={() => setPickerOpen(true)}
          >
            {t("week.noRole")}
          </Button>
        )}
      </div>
      <ScopePicker
        mode="choose"
        value={scopeOfTask(task)}
        roles={roles}
        projects={projects}
        anchor={anchor}
        open={pickerOpen}
        onOpenChange={setPickerOpen}
        onChange={choose}
      />
    </div>
  );
}
