import { ChevronsDown, CircleAlert } from "lucide-react";
import { useT } from "@/core/i18n";
import { Priority, priorityLabelKey } from "@/planning/tasks";
import { cn } from "@/ui/cn";

/**
 * A priority's mark in a list, titled with its label: an amber circled exclamation for Important, a muted
 * double chevron down for Not important; Normal has none.
 */
export function ListPriorityMark({ priority, className }: { priority: number; className?: string }) {
  const { t } = useT();
  if (priority !== Priority.Important && priority !== Priority.NotImportant) return null;
  const label = t(priorityLabelKey(priority));
  const Mark = priority === Priority.Important ? CircleAlert : ChevronsDown;
  return (
    <span role="img" aria-label={label} title={label} className="inline-flex shrink-0">
      <Mark
        aria-hidden="true"
        className={cn("size-4", priority === Priority.Important ? "text-amber-500" : "text-muted-foreground", className)}
      />
    </span>
  );
}
