import { Clock } from "lucide-react";
import { useT } from "@/core/i18n";
import { bindingDateLabel, bindingTimeText, datePartOf, durationText } from "@/planning/calendar";
import { isPerOccurrence, type CalendarBinding, type Task } from "@/planning/tasks";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem } from "@/ui/dropdown-menu";
import { MoreMenuTrigger } from "@/ui/more-menu-trigger";
import { LabelledSwitch } from "./labelled-switch";

export interface BindingPanelProps {
  task: Task;
  binding: CalendarBinding;
  onEdit: () => void;
  onDelete: () => void;
  onCompletedChange: (completed: boolean) => void;
}

/** One binding: its date and time (each opening the binding dialog), its menu and its completion. */
export function BindingPanel({ task, binding, onEdit, onDelete, onCompletedChange }: BindingPanelProps) {
  const { t, locale } = useT();
  const date = datePartOf(binding.date);
  const timed = Boolean(binding.time);
  const clock = bindingTimeText({ ...binding, date }, locale, t);
  const clockLine = timed && binding.durationMinutes > 0 ? `${clock} · ${durationText(binding.durationMinutes, t)}` : clock;
  const completable = isPerOccurrence(task) || binding.repeatId !== null;

  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-center gap-2">
        <button
          type="button"
          onClick={onEdit}
          className="min-w-0 flex-1 truncate rounded-md px-1 py-1 text-left font-medium outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring"
        >
          {bindingDateLabel(date, locale)}
        </button>
        <DropdownMenu>
          <MoreMenuTrigger label={t("common.more")} className="size-8" />
          <DropdownMenuContent align="end">
            <DropdownMenuItem onSelect={onEdit}>{t("common.edit")}</DropdownMenuItem>
            <DropdownMenuItem variant="destructive" onSelect={onDelete}>
              {t("common.delete")}
            </DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
      </div>
      <button
        type="button"
        onClick={onEdit}
        className="flex items-center gap-2 rounded-md px-1 py-1 text-left text-sm text-muted-foreground outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring"
      >
        <Clock className="size-4 shrink-0" aria-hidden="true" />
        <span className="tabular-nums">{clockLine}</span>
      </button>
      {completable ? (
        <LabelledSwitch
          className="px-1"
          label={t("week.goalCompleted")}
          checked={binding.completed}
          onCheckedChange={() => onCompletedChange(!binding.completed)}
        />
      ) : null}
    </div>
  );
}
