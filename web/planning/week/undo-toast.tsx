import { Undo2, X } from "lucide-react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";

export interface UndoToastProps {
  message: string;
  onUndo: () => void;
  onClose: () => void;
}

/** The last change, with a button that takes it back, at the bottom centre of the calendar. */
export function UndoToast({ message, onUndo, onClose }: UndoToastProps) {
  const { t } = useT();
  return (
    <div
      role="status"
      data-undo-toast=""
      className="absolute bottom-14 left-1/2 z-[60] flex max-w-[calc(100%-2rem)] -translate-x-1/2 items-center gap-2 rounded-lg border bg-popover py-1.5 pr-1.5 pl-3 text-sm text-popover-foreground shadow-lg"
    >
      <span className="min-w-0 truncate">{message}</span>
      <Button size="small" variant="secondary" onClick={onUndo}>
        <Undo2 aria-hidden="true" />
        {t("week.undo")}
      </Button>
      <Button size="icon" variant="plain" className="size-8" aria-label={t("common.close")} onClick={onClose}>
        <X aria-hidden="true" />
      </Button>
    </div>
  );
}
