import { useT } from "@/core/i18n";
import { ConfirmDialog } from "@/ui/alert-dialog";

export interface RevokeKeyDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  keyName: string;
  /** The dialog closes at once; the revoke goes on without it. */
  onConfirm: () => void;
}

/** Asks before a key stops working. */
export function RevokeKeyDialog({ open, onOpenChange, keyName, onConfirm }: RevokeKeyDialogProps) {
  const { t } = useT();
  return (
    <ConfirmDialog
      open={open}
      onOpenChange={onOpenChange}
      title={t("mcp.revoke")}
      description={t("mcp.revokeConfirm", { name: keyName })}
      cancelLabel={t("common.cancel")}
      confirmLabel={t("mcp.revoke")}
      onConfirm={onConfirm}
    />
  );
}
