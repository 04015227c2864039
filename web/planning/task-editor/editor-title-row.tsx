import { Circle, CircleCheck } from "lucide-react";
import { useRef, useState } from "react";
import { useT } from "@/core/i18n";
import { isPerOccurrence, type Task, type TaskChange } from "@/planning/tasks";
import { Button } from "@/ui/button";
import { cn } from "@/ui/cn";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem } from "@/ui/dropdown-menu";
import { MoreMenuTrigger } from "@/ui/more-menu-trigger";
import { Textarea } from "@/ui/textarea";
import { titleToCommit } from "./editor-rules";

/** Marks an element inside which Escape means something of its own and must not close the editor. */
export const KEEPS_ESCAPE_ATTRIBUTE = "data-editor-keeps-escape";

export interface EditorTitleRowProps {
  task: Task;
  onChangeTask: (change: TaskChange) => void;
  onDeleteTask: () => void;
}

/**
 * The done check (for tasks closed as a whole), the title that turns into a text area on a click, and the
 * menu with completing or reopening (for tasks completed occurrence by occurrence) and deleting.
 */
export function EditorTitleRow({ task, onChangeTask, onDeleteTask }: EditorTitleRowProps) {
  const { t } = useT();
  const [draft, setDraftState] = useState<string | null>(null);
  // Read by the blur handler, which may run after Escape has already ended editing.
  const draftRef = useRef<string | null>(null);
  const setDraft = (value: string | null) => {
    draftRef.current = value;
    setDraftState(value);
  };
  const perOccurrence = isPerOccurrence(task);
  const doneLabel = task.done ? t("week.reopenTask") : t("week.completeTask");

  const commit = () => {
    const current = draftRef.current;
    if (current === null) return;
    const text = titleToCommit(current, task.text);
    setDraft(null);
    if (text !== null) onChangeTask({ text });
  };

  return (
    <div className="flex items-start gap-2">
      {perOccurrence ? null : (
        <Button
          variant="plain"
          size="icon"
          className="-ml-1 size-8 shrink-0 rounded-full"
          aria-label={doneLabel}
          title={doneLabel}
          aria-pressed={task.done}
          onClick={() => onChangeTask({ done: !task.done })}
        >
          {task.done ? (
            <CircleCheck className="size-5 text-primary" aria-hidden="true" />
          ) : (
            <Circle className="size-5 text-muted-foreground" aria-hidden="true" />
          )}
        </Button>
      )}
      <div className="min-w-0 flex-1">
        {draft === null ? (
          <button
            type="button"
            className={cn(
              "w-full rounded-md px-1 py-1 text-left text-lg font-semibold leading-snug break-words outline-none hover:bg-accent/50 focus-visible:ring-2 focus-visible:ring-ring",
              task.done && "text-muted-foreground line-through",
            )}
            onClick={() => setDraft(task.text)}
          >
            {task.text}
          </button>
        ) : (
          <Textarea
            autoFocus
            rows={2}
            value={draft}
            aria-label={t("week.goalPlaceholder")}
            {...{ [KEEPS_ESCAPE_ATTRIBUTE]: "" }}
            className="min-h-0 resize-none text-lg font-semibold"
            onChange={(event) => setDraft(event.target.value)}
            onBlur={commit}
            onFocus={(event) => event.currentTarget.select()}
            onKeyDown={(event) => {
              if (event.key === "Escape") {
                event.preventDefault();
                setDraft(null);
              } else if (event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing) {
                event.preventDefault();
                commit();
              }
            }}
          />
        )}
      </div>
      <DropdownMenu>
        <MoreMenuTrigger label={t("common.more")} className="size-8 shrink-0" />
        <DropdownMenuContent align="end">
          {perOccurrence ? (
            <DropdownMenuItem onSelect={() => onChangeTask({ done: !task.done })}>{doneLabel}</DropdownMenuItem>
          ) : null}
          <DropdownMenuItem variant="destructive" onSelect={onDeleteTask}>
            {t("common.delete")}
          </DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
    </div>
  );
}
