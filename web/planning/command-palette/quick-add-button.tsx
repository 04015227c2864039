import { Zap } from "lucide-react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";

/** The window event that opens the palette in quick add (the palette's launcher listens for it). */
export const QUICK_ADD_EVENT = "palette:quick-add";

/** A screen's button that opens quick add: the palette's line with "+" already typed. */
export function QuickAddButton() {
  const { t } = useT();
  return (
    <Button
      variant="outlined"
      size="small"
      title={t("palette.quickAdd.open")}
      onClick={() => window.dispatchEvent(new Event(QUICK_ADD_EVENT))}
    >
      <Zap aria-hidden="true" />
      <span className="max-sm:sr-only">{t("palette.quickAdd.open")}</span>
    </Button>
  );
}
