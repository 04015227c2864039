import { Dialog as DialogPrimitive } from "radix-ui";
import type { ReactNode } from "react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { outsideKeepOpenArea } from "@/ui/keep-open-area";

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
    <DialogPrimitive.Root open onOpenChange={(open) => (open ? undefined : onClose())}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className="fixed inset-0 z-50 bg-black/30" />
        <DialogPrimitive.Content
          aria-describedby={undefined}
          onInteractOutside={outsideKeepOpenArea()}
          className="fixed top-1/2 left-1/2 z-50 flex max-h-[calc(100dvh-2rem)] w-[calc(100%-2rem)] max-w-sm -translate-x-1/2 -translate-y-1/2 flex-col gap-4 overflow-y-auto rounded-lg border bg-background p-5 shadow-lg"
        >
          <DialogPrimitive.Title className="text-base font-semibold leading-none">{title}</DialogPrimitive.Title>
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
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
