import { useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { MarkdownView } from "@/areas/markdown";
import { useT } from "@/core/i18n";
import { usePageHeader } from "@/core/page-header";
import { weekKeyOf, weekTitleLabel } from "@/planning/calendar";
import { Button } from "@/ui/button";
import { reviewQueries, type Review } from "./api";
import { earliestReview, reviewWeeks } from "./review-rules";

const PAGE = 12;

/** "/review/": the weeks, newest first, each with the text written for it. */
export function ReviewListPage() {
  const { t } = useT();
  const reviews = useQuery(reviewQueries.all());
  const [count, setCount] = useState(PAGE);
  const [earlier, setEarlier] = useState(false);
  const title = t("review.title");
  const header = useMemo(() => <h1 className="min-w-0 flex-1 truncate text-base font-semibold">{title}</h1>, [title]);
  usePageHeader(header, title);

  const current = weekKeyOf(new Date());
  const byWeek = useMemo(() => new Map((reviews.data ?? []).map((review) => [review.weekKey, review])), [reviews.data]);
  const { weeks, cut } = reviewWeeks(current, earliestReview(reviews.data ?? []), count, earlier);

  return (
    <main className="h-full overflow-y-auto p-4 md:p-0">
      {reviews.isPending ? (
        <p className="mt-16 text-center text-sm text-muted-foreground">{t("common.loading")}</p>
      ) : (
        <div className="mx-auto flex max-w-2xl flex-col gap-3 pb-6">
          <ul className="flex flex-col gap-3" aria-label={title}>
            {weeks.map((weekKey) => (
              <li key={weekKey}>
                <WeekCard weekKey={weekKey} review={byWeek.get(weekKey)} isCurrent={weekKey === current} />
              </li>
            ))}
          </ul>
          {cut ? (
            <Button variant="outlined" className="self-center" onClick={() => setEarlier(true)}>
              {t("review.showEarlier")}
            </Button>
          ) : (
            <GrowMarker key={count} onVisible={() => setCount((n) => n + PAGE)} />
          )}
        </div>
      )}
    </main>
  );
}

function WeekCard({ weekKey, review, isCurrent }: { weekKey: string; review: Review | undefined; isCurrent: boolean }) {
  const { t, locale } = useT();
  const navigate = useNavigate();
  const titleId = useId();
  const open = () => void navigate({ to: "/review/$weekKey", params: { weekKey } });
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      open();
    }
  };
  const text = review?.text ?? "";
  return (
    <div
      role="link"
      tabIndex={0}
      aria-labelledby={titleId}
      data-week={weekKey}
      onClick={open}
      onKeyDown={onKeyDown}
      className="flex cursor-pointer flex-col gap-2 rounded-lg border bg-card p-4 outline-none transition-colors hover:bg-accent/40 focus-visible:ring-2 focus-visible:ring-ring"
    >
      <h2 id={titleId} className="flex items-center gap-2 text-sm font-semibold">
        {weekTitleLabel(weekKey, locale)}
        {isCurrent ? (
          <span className="size-2 rounded-full bg-primary" title={t("review.thisWeek")} role="img" aria-label={t("review.thisWeek")} />
        ) : null}
      </h2>
      <div className="rounded-md bg-muted/50 px-3 py-2 text-sm break-words">
        {text.trim() !== "" ? <MarkdownView text={text} /> : <p className="text-muted-foreground italic">{t("review.fillPrompt")}</p>}
      </div>
    </div>
  );
}

/** Reports each time it comes into view, so the list grows while the user scrolls. */
function GrowMarker({ onVisible }: { onVisible: () => void }) {
  const ref = useRef<HTMLDivElement>(null);
  const latest = useRef(onVisible);
  useEffect(() => {
    latest.current = onVisible;
  });
  useEffect(() => {
    const element = ref.current;
    if (!element || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((entry) => entry.isIntersecting)) latest.current();
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return <div ref={ref} aria-hidden="true" className="h-px" />;
}
