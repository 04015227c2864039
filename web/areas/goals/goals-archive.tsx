import { ChevronRight, CircleCheck, X } from "lucide-react";
import { useT } from "@/core/i18n";
import { metaDateLabel } from "@/planning/calendar";
import { Stage, type Ambition } from "./api";

export interface GoalsArchiveProps {
  /** Completed and released goals, in the order shown. */
  goals: readonly Ambition[];
  onOpen: (goal: Ambition) => void;
}

/** The completed and released goals behind a closed disclosure, most recently completed first. */
export function GoalsArchive({ goals, onOpen }: GoalsArchiveProps) {
  const { t, locale } = useT();
  if (goals.length === 0) return null;
  return (
    <details className="group">
      <summary className="flex cursor-pointer list-none items-center gap-1.5 rounded-md py-1 text-sm text-muted-foreground outline-none focus-visible:ring-2 focus-visible:ring-ring [&::-webkit-details-marker]:hidden">
        <ChevronRight className="size-4 transition-transform group-open:rotate-90" aria-hidden="true" />
        <span className="flex-1">{t("goals.archive")}</span>
        <span>{goals.length}</span>
      </summary>
      <ul className="mt-2 divide-y rounded-lg border">
        {goals.map((goal) => (
          <li key={goal.id}>
            <button
              type="button"
              onClick={() => onOpen(goal)}
              className="flex w-full items-center gap-2 px-3 py-2 text-left text-sm outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring"
            >
              {goal.stage === Stage.completed ? (
                <CircleCheck className="size-4 shrink-0 text-primary" aria-hidden="true" />
              ) : (
                <X className="size-4 shrink-0 text-muted-foreground" aria-hidden="true" />
              )}
              <span className="min-w-0 flex-1 truncate line-through">{goal.title || t("goals.titlePlaceholder")}</span>
              {goal.completedAt ? (
                <span className="shrink-0 text-xs text-muted-foreground">{metaDateLabel(goal.completedAt, locale)}</span>
              ) : null}
            </button>
          </li>
        ))}
      </ul>
    </details>
  );
}
