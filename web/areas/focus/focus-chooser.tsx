import { ProjectRoleOptions, type Role } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { projectsOfRoles, scopeOfProject, type ScopeProject } from "@/planning/scope-picker";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/ui/dialog";
import type { FocusScope } from "./focus-state";

export interface FocusChooserProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  roles: readonly Role[];
  /** The projects list; the roles' projects until it has loaded. */
  projects?: readonly ScopeProject[];
  current: FocusScope | null;
  onChoose: (scope: FocusScope) => void;
}

/** "Focus on": the projects and the roles in two columns, the running focus highlighted. */
export function FocusChooser({ open, onOpenChange, roles, projects, current, onChoose }: FocusChooserProps) {
  const { t } = useT();
  const choose = (scope: FocusScope) => {
    onChoose(scope);
    onOpenChange(false);
  };
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent closeLabel={t("common.close")} className="max-w-xl">
        <DialogHeader>
          <DialogTitle>{t("focus.choose")}</DialogTitle>
          <DialogDescription className="sr-only">{t("focus.idleHint")}</DialogDescription>
        </DialogHeader>
        <ProjectRoleOptions
          twoColumns
          projects={projects ?? projectsOfRoles(roles)}
          roles={roles}
          selectedProjectId={current?.type === "project" ? current.projectId : null}
          selectedRoleId={current?.type === "role" ? current.roleId : null}
          onSelectProject={(project) => choose(scopeOfProject(project) as FocusScope)}
          onSelectRole={(role) => choose({ type: "role", roleId: role.id })}
        />
      </DialogContent>
    </Dialog>
  );
}
