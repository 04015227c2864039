import { CalendarCheck, ChevronLeft, ChevronRight, PanelRight } from "lucide-react";
import { useT } from "@/core/i18n";
import { weekRangeLabel } from "../calendar";
import { QuickAddButton } from "@/planning/command-palette";
import { Button } from "@/ui/button";

export interface WeekHeaderProps {
  weekKey: string;
  /** Whether the week shown holds today. */
  isCurrent: boolean;
  now: Date;
  onShift: (weeks: number) => void;
  onCurrent: () => void;
  /** The backlog's toggle, when the window is wide enough to hold it. */
  backlog?: { open: boolean; onToggle: () => void } | null;
}

/** The header bar's content: previous week, the week's dates, next week, back to this week, and quick add. */
export function WeekHeader({ weekKey, isCurrent, now, onShift, onCurrent, backlog }: WeekHeaderProps) {
  const { locale, t } = useT();
  const previous = t("week.previousWeek");
  const next = t("week.nextWeek");
  const current = t("week.currentWeek");
  return (
    <div className="flex min-w-0 flex-1 items-center gap-1">
      <Button variant="plain" size="icon" className="size-8" aria-label={previous} title={previous} onClick={() => onShift(-1)}>
        <ChevronLeft aria-hidden="true" />
      </Button>
      <h1 className="min-w-0 truncate px-1 text-base font-semibold" aria-live="polite">
        {weekRangeLabel(weekKey, locale, now)}
      </h1>
      <Button variant="plain" size="icon" className="size-8" aria-label={next} title={next} onClick={() => onShift(1)}>
        <ChevronRight aria-hidden="true" />
      </Button>
      {isCurrent ? null : (
        <Button variant="plain" size="icon" className="size-8" aria-label={current} title={current} onClick={onCurrent}>
          <CalendarCheck aria-hidden="true" />
        </Button>
      )}
      <span className="ml-auto flex items-center gap-1">
        {backlog ? (
          <Button variant={backlog.open ? "secondary" : "plain"} size="small" aria-pressed={backlog.open} onClick={backlog.onToggle}>
            <PanelRight aria-hidden="true" />
            {t("week.backlog")}
          </Button>
        ) : null}
        <QuickAddButton />
      </span>
    </div>
  );
}
