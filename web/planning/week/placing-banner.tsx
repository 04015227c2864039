import { X } from "lucide-react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";

/** The banner of placing mode: what is being placed, and a way out. */
export function PlacingBanner({ text, onClose }: { text: string; onClose: () => void }) {
  const { t } = useT();
  return (
    <div role="status" className="flex shrink-0 items-center gap-2 border-b border-sky-200 bg-sky-50 px-3 py-1.5 text-sm text-sky-900 dark:border-sky-900 dark:bg-sky-950 dark:text-sky-100">
      <p className="min-w-0 flex-1 truncate">
        {t("week.clickToPlace")}: <span className="font-medium">{text}</span>
      </p>
      <Button variant="plain" size="icon" className="size-7" aria-label={t("common.close")} title={t("common.close")} onClick={onClose}>
        <X aria-hidden="true" />
      </Button>
    </div>
  );
}
