import { useT } from "@/core/i18n";
import { metaDateLabel } from "@/planning/calendar";
import { TaskFlag, hasFlag, type Task } from "@/planning/tasks";

export interface MetaLinesProps {
  task: Task;
  onCreationDate: () => void;
  onClosingDate: () => void;
}

const LINE =
  "w-full rounded-md px-1 py-0.5 text-left text-xs text-muted-foreground outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring";

/** While the task's meta bit is set: its creation date and, once closed, its closing date. */
export function MetaLines({ task, onCreationDate, onClosingDate }: MetaLinesProps) {
  const { t, locale } = useT();
  if (!hasFlag(task.flags, TaskFlag.Meta)) return null;
  return (
    <div className="flex flex-col">
      {task.createdAt ? (
        <button type="button" className={LINE} onClick={onCreationDate}>
          {t("week.createdOn", { date: metaDateLabel(task.createdAt, locale) })}
        </button>
      ) : null}
      {task.closedAt ? (
        <button type="button" className={LINE} onClick={onClosingDate}>
          {t("week.closedOn", { date: metaDateLabel(task.closedAt, locale) })}
        </button>
      ) : null}
    </div>
  );
}
