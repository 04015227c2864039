import { useT } from "@/core/i18n";
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "@/ui/alert-dialog";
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
    <AlertDialog open={ambition !== null} onOpenChange={(open) => (open ? undefined : onCancel())}>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>{dream ? t("dreams.deleteTitle") : t("goals.deleteTitle")}</AlertDialogTitle>
          <AlertDialogDescription>
            {dream ? t("dreams.deleteDescription", { name }) : t("goals.deleteDescription", { name })}
          </AlertDialogDescription>
        </AlertDialogHeader>
        <AlertDialogFooter>
          <AlertDialogCancel>{t("common.cancel")}</AlertDialogCancel>
          <AlertDialogAction destructive onClick={() => ambition && onConfirm(ambition)}>
            {t("common.delete")}
          </AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
