import type { ReactNode } from "react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { Dialog, DialogContent, DialogTitle } from "@/ui/dialog";

export interface SubDialogProps {
  title: string;
  children: ReactNode;
  onClose: () => void;
  onSave: () => void;
  saveDisabled?: boolean;
  /** Present only where the dialog can delete what it edits. */
  onDelete?: () => void;
}

/**
 * A small dialog above the task editor, with Save, Cancel and, where given, Delete. Saving and deleting
 * close it; Escape and a click outside (but not on a toast) close it without a change.
 */
export function SubDialog({ title, children, onClose, onSave, saveDisabled = false, onDelete }: SubDialogProps) {
  const { t } = useT();
  return (
    <Dialog open onOpenChange={(open) => (open ? undefined : onClose())}>
      <DialogContent
        closeLabel={null}
        overlayClassName="bg-black/30"
        aria-describedby={undefined}
        className="flex max-w-sm flex-col p-5"
      >
        <DialogTitle className="text-base">{title}</DialogTitle>
        <form
          className="flex flex-col gap-4"
          onSubmit={(event) => {
            event.preventDefault();
            if (saveDisabled) return;
            onSave();
            onClose();
          }}
        >
          {children}
          <div className="flex items-center gap-2">
            {onDelete ? (
              <Button
                variant="plain"
                className="text-destructive hover:text-destructive"
                onClick={() => {
                  onDelete();
                  onClose();
                }}
              >
                {t("common.delete")}
              </Button>
            ) : null}
            <div className="ml-auto flex gap-2">
              <Button variant="outlined" onClick={onClose}>
                {t("common.cancel")}
              </Button>
              <Button type="submit" disabled={saveDisabled}>
                {t("common.save")}
              </Button>
            </div>
          </div>
        </form>
      </DialogContent>
    </Dialog>
  );
}
