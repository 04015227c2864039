import { useEffect, useState, type FormEvent } from "react";
import { RoleBadgeStack, type BadgeRole } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { MonthCalendar } from "@/planning/task-list";
import { Button } from "@/ui/button";
import { Dialog, DialogContent, DialogFooter, DialogTitle } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { Popover, PopoverContent, PopoverTrigger } from "@/ui/popover";
import type { Project, ProjectFields } from "./api";
import { toggleRole } from "./new-project-dialog";
import { projectDateText } from "./project-dates";
import { RoleCheckList } from "./role-check-list";

export interface ProjectEditDialogProps {
  open: boolean;
  project: Project;
  roles: readonly BadgeRole[];
  onClose: () => void;
  /** Saves a change of the project at once (roles and dates); the name only through Save. */
  onChange: (change: Partial<ProjectFields>) => void;
  onDelete: () => void;
}

/**
 * "Edit Project": the name (saved by Save), the roles (through their own dialog) and the dates (each saved
 * as soon as it is chosen), and Delete. Closing without Save keeps the old name and what was saved already.
 */
export function ProjectEditDialog({ open, project, roles, onClose, onChange, onDelete }: ProjectEditDialogProps) {
  const { t, locale } = useT();
  const [name, setName] = useState(project.name);
  const [editingRoles, setEditingRoles] = useState(false);
  const [calendar, setCalendar] = useState<"start" | "completion" | null>(null);

  useEffect(() => {
    if (open) setName(project.name);
    // The field starts from the name each time the dialog opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  const roleById = new Map(roles.map((role) => [role.id, role]));
  const projectRoles = project.roleIds.map((id) => roleById.get(id)).filter((role) => role !== undefined);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (name.trim() === "") return;
    onChange({ name: name.trim() });
    onClose();
  };

  const dateLine = (which: "start" | "completion", label: string, value: string, save: (date: string) => void) => (
    <div className="flex items-center gap-2 text-sm">
      <span className="text-muted-foreground">{label}:</span>
      <Popover open={calendar === which} onOpenChange={(next) => setCalendar(next ? which : null)}>
        <PopoverTrigger asChild>
          <Button variant="outlined" size="small">
            {projectDateText(value, locale)}
          </Button>
        </PopoverTrigger>
        <PopoverContent align="start" className="w-auto p-2">
          <MonthCalendar
            value={value}
            onSelect={(date) => {
              save(date);
              setCalendar(null);
            }}
          />
        </PopoverContent>
      </Popover>
    </div>
  );

  return (
    <>
      <Dialog open={open && !editingRoles} onOpenChange={(next) => (next ? undefined : onClose())}>
        <DialogContent closeLabel={t("common.cancel")} aria-describedby={undefined}>
          <DialogTitle>{t("roles.editProject")}</DialogTitle>
          <form className="grid gap-4" onSubmit={submit}>
            <Input
              autoFocus
              value={name}
              placeholder={t("roles.projectName")}
              aria-label={t("roles.projectName")}
              onChange={(event) => setName(event.target.value)}
            />
            <div className="flex items-center gap-2">
              <RoleBadgeStack roles={projectRoles} />
              <Button variant="link" size="small" className="px-0" onClick={() => setEditingRoles(true)}>
                {t("roles.editProjectRoles")}
              </Button>
            </div>
            {dateLine("start", t("roles.startDate"), project.startedAt, (startedAt) => onChange({ startedAt }))}
            {project.completedAt
              ? dateLine("completion", t("roles.completionDate"), project.completedAt, (completedAt) => onChange({ completedAt }))
              : null}
            <DialogFooter className="sm:justify-between">
              <Button variant="destructive" onClick={onDelete}>
                {t("common.delete")}
              </Button>
              <div className="flex flex-col-reverse gap-2 sm:flex-row">
                <Button variant="outlined" onClick={onClose}>
                  {t("common.cancel")}
                </Button>
                <Button type="submit">{t("common.save")}</Button>
              </div>
            </DialogFooter>
          </form>
        </DialogContent>
      </Dialog>
      <Dialog open={open && editingRoles} onOpenChange={(next) => (next ? undefined : setEditingRoles(false))}>
        <DialogContent closeLabel={t("common.cancel")} aria-describedby={undefined}>
          <DialogTitle>{t("roles.editProjectRoles")}</DialogTitle>
          <RoleCheckList
            roles={roles}
            checked={project.roleIds}
            onToggle={(roleId) => onChange({ roleIds: toggleRole(project.roleIds, roleId) })}
          />
          <DialogFooter>
            <Button onClick={() => setEditingRoles(false)}>{t("common.save")}</Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
    </>
  );
}
