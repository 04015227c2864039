import { useT } from "@/core/i18n";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/ui/dialog";
import { SetupTabs } from "./setup-tabs";

export interface HowToDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

/** The set-up steps with a placeholder where the key goes. */
export function HowToDialog({ open, onOpenChange }: HowToDialogProps) {
  const { t } = useT();
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent closeLabel={t("common.close")} className="max-w-xl">
        <DialogHeader>
          <DialogTitle>{t("mcp.howTo")}</DialogTitle>
          <DialogDescription>{t("mcp.howToHint")}</DialogDescription>
        </DialogHeader>
        <SetupTabs assistantKey={t("mcp.keyPlaceholder")} />
      </DialogContent>
    </Dialog>
  );
}
