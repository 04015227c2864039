import { useEffect, useState, type FormEvent } from "react";
import type { Role } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { Dialog, DialogContent, DialogFormActions, DialogTitle } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { RoleCheckList } from "./role-check-list";

export interface NewProjectDialogProps {
  open: boolean;
  roles: readonly Role[];
  onClose: () => void;
  /** The trimmed name and the checked roles in the order they were checked. */
  onCreate: (name: string, roleIds: string[]) => void;
}

/** "New Project": a name and the roles; opens empty with only the first role checked; closes only by its buttons. */
export function NewProjectDialog({ open, roles, onClose, onCreate }: NewProjectDialogProps) {
  const { t } = useT();
  const [name, setName] = useState("");
  const [roleIds, setRoleIds] = useState<string[]>([]);
  const firstRole = roles[0]?.id;

  useEffect(() => {
    if (!open) return;
    setName("");
    setRoleIds(firstRole ? [firstRole] : []);
  }, [open, firstRole]);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (name.trim() === "") return;
    onCreate(name.trim(), roleIds);
    onClose();
  };

  return (
    <Dialog open={open} onOpenChange={() => undefined}>
      <DialogContent
        closeLabel={null}
        closesOnOutsideClick={false}
        aria-describedby={undefined}
        onEscapeKeyDown={(event) => event.preventDefault()}
      >
        <DialogTitle>{t("roles.newProject")}</DialogTitle>
        <form className="grid gap-4" onSubmit={submit}>
          <Input
            autoFocus
            value={name}
            placeholder={t("roles.projectName")}
            aria-label={t("roles.projectName")}
            onChange={(event) => setName(event.target.value)}
          />
          <RoleCheckList roles={roles} checked={roleIds} onToggle={(id) => setRoleIds(toggleRole(roleIds, id))} />
          <DialogFormActions
            cancelLabel={t("common.cancel")}
            submitLabel={t("roles.create")}
            onCancel={onClose}
            submitDisabled={name.trim() === ""}
          />
        </form>
      </DialogContent>
    </Dialog>
  );
}

/** The role taken out when checked, else added at the end. */
export function toggleRole(roleIds: readonly string[], id: string): string[] {
  return roleIds.includes(id) ? roleIds.filter((x) => x !== id) : [...roleIds, id];
}

