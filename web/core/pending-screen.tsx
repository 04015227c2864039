import { Spinner } from "@/ui/spinner";
import { ProductMark } from "./brand";
import { useOptionalT } from "./i18n";

/** Shown while a screen's code or data takes longer than a moment. */
export function PendingScreen() {
  const i18n = useOptionalT();
  return (
    <div className="flex min-h-full flex-1 flex-col items-center justify-center gap-4 bg-background" role="status">
      <ProductMark className="size-12" />
      <Spinner className="size-5 text-muted-foreground" />
      <span className="sr-only">{i18n ? i18n.t("common.loading") : "Loading..."}</span>
    </div>
  );
}
