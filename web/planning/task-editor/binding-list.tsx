import { Check } from "lucide-react";
import { useT } from "@/core/i18n";
import { bindingDateLabel, bindingListTimeText, datePartOf } from "@/planning/calendar";
import type { CalendarBinding } from "@/planning/tasks";
import { bindingsLatestFirst } from "./editor-rules";

export interface BindingListProps {
  bindings: readonly CalendarBinding[];
  onSelect: (binding: CalendarBinding) => void;
}

/** A task's bindings, latest first; a row opens its binding. */
export function BindingList({ bindings, onSelect }: BindingListProps) {
  const { t, locale } = useT();
  if (bindings.length === 0) return null;
  return (
    <ul className="-mx-1 flex max-h-64 flex-col overflow-y-auto">
      {bindingsLatestFirst(bindings).map((binding) => (
        <li key={binding.id}>
          <button
            type="button"
            onClick={() => onSelect(binding)}
            className="flex w-full items-center gap-3 rounded-md px-2 py-1.5 text-left text-sm outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring"
          >
            <span className="min-w-0 flex-1 truncate">{bindingDateLabel(datePartOf(binding.date), locale)}</span>
            <span className="shrink-0 text-muted-foreground tabular-nums">
              {bindingListTimeText({ ...binding, date: datePartOf(binding.date) }, locale, t)}
            </span>
            <span className="flex w-4 shrink-0 justify-center">
              {binding.completed ? (
                <Check className="size-4 text-primary" role="img" aria-label={t("week.goalCompleted")} />
              ) : null}
            </span>
          </button>
        </li>
      ))}
    </ul>
  );
}
