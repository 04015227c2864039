import { CalendarClock, Repeat, Target, Timer, type LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { useT } from "@/core/i18n";
import { editorDateLabel, repeatSummaryText, trackerCountText } from "@/planning/calendar";
import { TaskFlag, hasFlag, postponedUntil, type BindingRepeat, type Task } from "@/planning/tasks";

export interface AttributeLinesProps {
  task: Task;
  onTracker: () => void;
  onDeadline: () => void;
  onPostpone: () => void;
  /** Opens a rule; without it the rule lines are shown only. */
  onRepeat?: (rule: BindingRepeat) => void;
}

function Line({ icon: Icon, onClick, children }: { icon: LucideIcon; onClick?: () => void; children: ReactNode }) {
  const content = (
    <>
      <Icon className="size-4 shrink-0 text-muted-foreground" aria-hidden="true" />
      <span className="min-w-0 truncate">{children}</span>
    </>
  );
  if (!onClick) return <li className="flex items-center gap-2 px-1 py-1 text-sm">{content}</li>;
  return (
    <li>
      <button
        type="button"
        onClick={onClick}
        className="flex w-full items-center gap-2 rounded-md px-1 py-1 text-left text-sm outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring"
      >
        {content}
      </button>
    </li>
  );
}

/** The tracker, deadline, postponement and repeat rules of a task, each opening its dialog. */
export function AttributeLines({ task, onTracker, onDeadline, onPostpone, onRepeat }: AttributeLinesProps) {
  const { t, locale } = useT();
  const tracker = hasFlag(task.flags, TaskFlag.RegularTarget);
  const postponed = hasFlag(task.flags, TaskFlag.Postponed);
  if (!tracker && !task.deadlineAt && !postponed && task.bindingRepeats.length === 0) return null;
  const until = postponed ? postponedUntil(task) : null;

  return (
    <ul className="flex flex-col">
      {tracker ? (
        <Line icon={Target} onClick={onTracker}>
          {trackerCountText(task.targetCount, locale, t)}
        </Line>
      ) : null}
      {task.deadlineAt ? (
        <Line icon={CalendarClock} onClick={onDeadline}>
          {t("week.deadlineOn", { date: editorDateLabel(task.deadlineAt, locale) })}
        </Line>
      ) : null}
      {postponed ? (
        <Line icon={Timer} onClick={onPostpone}>
          {until ? t("week.postponedUntil", { date: editorDateLabel(until, locale) }) : t("week.postpone")}
        </Line>
      ) : null}
      {task.bindingRepeats.map((rule) => (
        <Line key={rule.id} icon={Repeat} onClick={onRepeat ? () => onRepeat(rule) : undefined}>
          {[
            repeatSummaryText(rule, locale, t),
            rule.timeOfDay,
            rule.untilDate ? `${t("week.repeatUntilShort")} ${editorDateLabel(rule.untilDate, locale)}` : null,
          ]
            .filter(Boolean)
            .join(" ")}
        </Line>
      ))}
    </ul>
  );
}
