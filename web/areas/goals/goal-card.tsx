import { ChevronDown, ChevronRight } from "lucide-react";
import { useId } from "react";
import { MarkdownView } from "@/areas/markdown";
import { roleColorOrDefault, type Role } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { metaDateLabel } from "@/planning/calendar";
import { Button } from "@/ui/button";
import { cn } from "@/ui/cn";
import { firstWoopAnswer, isOverdue } from "./ambition-lists";
import type { Ambition } from "./api";
import { WOOP_BLOCKS } from "./woop";
import { WoopTeaser } from "./woop-teaser";

export interface GoalCardProps {
  goal: Ambition;
  role: Role | undefined;
  today: string;
  expanded: boolean;
  onToggle: () => void;
  onEdit: () => void;
}

/** One open goal: its title, role and deadline; expanded, its description and WOOP answers. */
export function GoalCard({ goal, role, today, expanded, onToggle, onEdit }: GoalCardProps) {
  const { t, locale } = useT();
  const bodyId = useId();
  const overdue = isOverdue(goal.deadline, today);
  const teaser = expanded ? null : firstWoopAnswer(goal);
  const Chevron = expanded ? ChevronDown : ChevronRight;

  return (
    <li className="rounded-lg border bg-card">
      <button
        type="button"
        aria-expanded={expanded}
        aria-controls={expanded ? bodyId : undefined}
        onClick={onToggle}
        className="flex w-full items-start gap-2 rounded-lg px-4 py-3 text-left outline-none focus-visible:ring-2 focus-visible:ring-ring"
      >
        <span className="min-w-0 flex-1">
          <span className={cn("block truncate font-medium", goal.title === "" && "text-muted-foreground")}>
            {goal.title || t("goals.titlePlaceholder")}
          </span>
          {role || goal.deadline ? (
            <span className="mt-0.5 flex flex-wrap items-center gap-1.5 text-xs text-muted-foreground">
              {role ? (
                <>
                  <span aria-hidden="true" className="size-2 rounded-full" style={{ backgroundColor: roleColorOrDefault(role.color) }} />
                  <span>{role.name}</span>
                </>
              ) : null}
              {role && goal.deadline ? <span aria-hidden="true">·</span> : null}
              {goal.deadline ? (
                <span data-overdue={overdue || undefined} className={cn(overdue && "text-destructive")}>
                  {metaDateLabel(goal.deadline, locale)}
                </span>
              ) : null}
            </span>
          ) : null}
          {teaser ? <WoopTeaser text={teaser} /> : null}
        </span>
        <Chevron className="mt-0.5 size-4 shrink-0 text-muted-foreground" aria-hidden="true" />
      </button>
      {expanded ? (
        <div id={bodyId} className="grid grid-cols-1 gap-3 border-t px-4 py-3">
          {goal.description ? <p className="text-sm break-words whitespace-pre-wrap">{goal.description}</p> : null}
          {WOOP_BLOCKS.map((block) => (
            <div key={block.field} className="grid grid-cols-1 gap-0.5 break-words">
              <span className="text-xs font-medium text-muted-foreground">{t(block.label)}</span>
              {goal[block.field] ? (
                <MarkdownView text={goal[block.field] ?? ""} />
              ) : (
                <span className="text-sm text-muted-foreground italic">{t(block.placeholder)}</span>
              )}
            </div>
          ))}
          <div>
            <Button variant="outlined" size="small" onClick={onEdit}>
              {t("common.edit")}
            </Button>
          </div>
        </div>
      ) : null}
    </li>
  );
}
