import { useT } from "@/core/i18n";
import { ConfirmDialog } from "@/ui/alert-dialog";
import { Stage, type Ambition } from "./api";

export interface DeleteAmbitionDialogProps {
  /** What is about to be deleted; null when closed. */
  ambition: Ambition | null;
  onCancel: () => void;
  onConfirm: (ambition: Ambition) => void;
}

/** Asks before a goal or dream goes to the trash. */
export function DeleteAmbitionDialog({ ambition, onCancel, onConfirm }: DeleteAmbitionDialogProps) {
  const { t } = useT();
  const dream = ambition?.stage === Stage.dream;
  const name = ambition?.title ?? "";
  return (
    <ConfirmDialog
      open={ambition !== null}
      onOpenChange={(open) => (open ? undefined : onCancel())}
      title={dream ? t("dreams.deleteTitle") : t("goals.deleteTitle")}
      description={dream ? t("dreams.deleteDescription", { name }) : t("goals.deleteDescription", { name })}
      cancelLabel={t("common.cancel")}
      confirmLabel={t("common.delete")}
      onConfirm={() => ambition && onConfirm(ambition)}
    />
  );
}
