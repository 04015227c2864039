import { useT } from "@/core/i18n";
import { useTaskWritesInFlight } from "@/planning/tasks";
import { Spinner } from "@/ui/spinner";
import { useDelayedFlag } from "./use-delayed-flag";

/** Shown once something has been on its way for this long. */
export const SAVING_DELAY_MS = 400;

/** A small "Saving…" pill at the bottom centre while the screen's changes are in flight. */
export function SavingPill() {
  const { t } = useT();
  const shown = useDelayedFlag(useTaskWritesInFlight(), SAVING_DELAY_MS);
  if (!shown) return null;
  return (
    <div
      role="status"
      className="pointer-events-none absolute bottom-4 left-1/2 z-[60] flex -translate-x-1/2 items-center gap-2 rounded-full border bg-background px-3 py-1 text-xs shadow-md"
    >
      <Spinner className="size-3.5" />
      {t("common.saving")}
    </div>
  );
}
