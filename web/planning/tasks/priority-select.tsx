import { useT } from "@/core/i18n";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/ui/select";
import { PriorityMark } from "./priority-mark";
import { PRIORITY_MENU_ORDER, priorityLabelKey } from "./task";

export interface PrioritySelectProps {
  value: number;
  onChange: (priority: number) => void;
  className?: string;
  /** The trigger's accessible name; the chosen priority's label when not given. */
  label?: string;
}

/** The priorities in menu order, each with its mark; the forms of new tasks and of date reminders use it. */
export function PrioritySelect({ value, onChange, className = "w-auto min-w-36", label }: PrioritySelectProps) {
  const { t } = useT();
  return (
    <Select value={String(value)} onValueChange={(next) => onChange(Number(next))}>
      <SelectTrigger className={className} aria-label={label ?? t(priorityLabelKey(value))}>
        <SelectValue />
      </SelectTrigger>
      <SelectContent>
        {PRIORITY_MENU_ORDER.map((p) => (
          <SelectItem key={p} value={String(p)}>
            <span className="flex items-center gap-2">
              <PriorityMark priority={p} />
              {t(priorityLabelKey(p))}
            </span>
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}
