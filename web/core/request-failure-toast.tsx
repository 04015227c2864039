import { useQueryClient } from "@tanstack/react-query";
import { TriangleAlert, X } from "lucide-react";
import { useSyncExternalStore } from "react";
import { Button } from "@/ui/button";
import { useT } from "./i18n";
import { getFailureTracker } from "./query-client";

/** Reports the latest failed save (or, failing that, load) with Retry and Close. */
export function RequestFailureToast() {
  const client = useQueryClient();
  const tracker = getFailureTracker(client);
  const snapshot = useSyncExternalStore(tracker.subscribe, tracker.current, tracker.current);
  const { t } = useT();
  if (!snapshot) return null;
  return (
    <div
      role="alert"
      className="pointer-events-auto flex items-center gap-2 rounded-lg border bg-popover py-2 pr-2 pl-3 text-sm text-popover-foreground shadow-lg"
    >
      <TriangleAlert aria-hidden="true" className="size-4 shrink-0 text-amber-600 dark:text-amber-400" />
      <span className="flex-1 truncate" title={snapshot.detail}>
        {snapshot.kind === "save" ? t("common.saveFailed") : t("common.loadFailed")}
      </span>
      <Button size="small" variant="secondary" onClick={() => tracker.retry(client)}>
        {t("common.retry")}
      </Button>
      <Button size="icon" variant="plain" className="size-8" aria-label={t("common.close")} onClick={tracker.dismiss}>
        <X aria-hidden="true" />
      </Button>
    </div>
  );
}
