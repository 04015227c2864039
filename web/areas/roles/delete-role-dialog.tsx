import { useT } from "@/core/i18n";
import { ConfirmDialog } from "@/ui/alert-dialog";

export interface DeleteRoleDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  roleName: string;
  onConfirm: () => void;
}

/** Asks before a role goes to the trash. */
export function DeleteRoleDialog({ open, onOpenChange, roleName, onConfirm }: DeleteRoleDialogProps) {
  const { t } = useT();
  return (
    <ConfirmDialog
      open={open}
      onOpenChange={onOpenChange}
      title={t("roles.deleteTitle")}
      description={t("roles.deleteConfirm", { name: roleName })}
      cancelLabel={t("common.cancel")}
      confirmLabel={t("common.delete")}
      onConfirm={onConfirm}
    />
  );
}
