import { Link, useRouter } from "@tanstack/react-router";
import { ArrowLeft, House } from "lucide-react";
import { Button } from "@/ui/button";
import { cn } from "@/ui/cn";
import { ProductMark } from "./brand";
import { useT } from "./i18n";

/**
 * The 404 page. Full window by default; `embedded` fits it into the signed-in layout's content area.
 */
export function NotFoundPage({ embedded = false }: { embedded?: boolean }) {
  const { t } = useT();
  const router = useRouter();
  return (
    <main
      className={cn(
        "relative flex items-center justify-center overflow-hidden bg-background px-6",
        embedded ? "h-full min-h-80" : "min-h-dvh",
      )}
    >
      <ProductMark
        variant="line"
        className="pointer-events-none absolute -right-24 -bottom-24 size-[28rem] text-foreground/[0.04]"
      />
      <div className="relative z-10 flex max-w-lg flex-col items-center text-center">
        <p
          aria-hidden="true"
          className="bg-gradient-to-b from-foreground to-transparent bg-clip-text text-[7rem] leading-none font-bold text-transparent sm:text-[9rem]"
        >
          404
        </p>
        <h1 className="mt-2 text-2xl font-semibold tracking-tight">{t("notFound.title")}</h1>
        <p className="mt-2 text-muted-foreground">{t("notFound.description")}</p>
        <div className="mt-8 flex w-full flex-col gap-3 sm:w-auto sm:flex-row">
          <Button variant="outlined" size="large" className="w-full sm:w-auto" onClick={() => router.history.back()}>
            <ArrowLeft aria-hidden="true" />
            {t("notFound.back")}
          </Button>
          <Button asChild size="large" className="w-full sm:w-auto">
            <Link to="/">
              <House aria-hidden="true" />
              {t("notFound.home")}
            </Link>
          </Button>
        </div>
      </div>
    </main>
  );
}
