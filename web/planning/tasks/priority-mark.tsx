import { ChartNoAxesColumnIncreasing, ChevronsDown, CircleAlert } from "lucide-react";
import { useT } from "@/core/i18n";
import { Priority, priorityLabelKey } from "./task";
import { cn } from "@/ui/cn";

export interface PriorityMarkProps {
  priority: number;
  /** Draw the Normal mark too (the editor's priority button); elsewhere Normal has none. */
  showNormal?: boolean;
  /** Carry the priority's label as a title (marks standing alone in a row or a block, never beside the label). */
  titled?: boolean;
  className?: string;
}

/**
 * A priority's mark: an amber circled exclamation for Important, a muted double chevron down for Not
 * important, three muted rising bars for Normal (only where asked for).
 */
export function PriorityMark({ priority, showNormal = false, titled = false, className }: PriorityMarkProps) {
  const { t } = useT();
  const title = titled ? t(priorityLabelKey(priority)) : undefined;
  const common = { "aria-hidden": !titled, "aria-label": title, role: titled ? "img" : undefined };
  if (priority === Priority.Important) {
    return (
      <CircleAlert {...common} className={cn("size-4 shrink-0 text-amber-500", className)}>
        {title ? <title>{title}</title> : null}
      </CircleAlert>
    );
  }
  if (priority === Priority.NotImportant) {
    return (
      <ChevronsDown {...common} className={cn("size-4 shrink-0 text-muted-foreground", className)}>
        {title ? <title>{title}</title> : null}
      </ChevronsDown>
    );
  }
  if (!showNormal) return null;
  return (
    <ChartNoAxesColumnIncreasing {...common} className={cn("size-4 shrink-0 text-muted-foreground", className)}>
      {title ? <title>{title}</title> : null}
    </ChartNoAxesColumnIncreasing>
  );
}
