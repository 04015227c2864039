import { EyeOff, Undo2 } from "lucide-react";
import { RoleBadge, type Role } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/ui/dialog";
import { occurrenceDateLabel, type Occurrence } from "./anniversary";
import { useHideYear, useShowYear } from "./api";
import { KindMark, kindLabelKey } from "./kind-mark";

export interface OccurrencePreviewDialogProps {
  /** The occurrence shown; null while closed. */
  occurrence: Occurrence | null;
  roles: readonly Role[];
  hidden: boolean;
  onOpenChange: (open: boolean) => void;
}

/**
 * One year's occurrence of a date: its day, kind and age, role, note and reminder tasks, with the button
 * that hides this year's occurrence from the calendar and the plan, or shows it again.
 */
export function OccurrencePreviewDialog({ occurrence, roles, hidden, onOpenChange }: OccurrencePreviewDialogProps) {
  const { t, tn, locale } = useT();
  const hide = useHideYear();
  const show = useShowYear();
  const busy = hide.isPending || show.isPending;
  const date = occurrence?.anniversary;
  const role = date?.lifeRoleId ? roles.find((r) => r.id === date.lifeRoleId) : undefined;

  const toggle = () => {
    if (!occurrence || !date) return;
    const write = hidden ? show : hide;
    write.mutate({ id: date.id, year: occurrence.year }, { onSuccess: () => onOpenChange(false) });
  };

  return (
    <Dialog open={occurrence !== null} onOpenChange={onOpenChange}>
      <DialogContent closeLabel={t("common.close")} className="max-w-sm">
        {occurrence && date ? (
          <>
            <DialogHeader>
              <DialogTitle className="flex items-center gap-2 pr-6 leading-snug">
                <KindMark kind={date.kind} className="size-5 shrink-0 text-pink-600 dark:text-pink-400" />
                <span className="min-w-0 break-words">{date.title}</span>
              </DialogTitle>
              <DialogDescription asChild>
                <div>
                  <p className="text-foreground">{occurrenceDateLabel(occurrence.date, locale)}</p>
                  <p>
                    {t(kindLabelKey(date.kind))}
                    {occurrence.age !== null ? ` · ${tn("dates.years", occurrence.age)}` : ""}
                  </p>
                </div>
              </DialogDescription>
            </DialogHeader>
            {role ? (
              <p className="flex items-center gap-2 text-sm">
                <RoleBadge iconName={role.iconName} color={role.color} size="sm" />
                <span className="min-w-0 truncate">{role.name}</span>
              </p>
            ) : null}
            {date.note ? <p className="text-sm whitespace-pre-line text-muted-foreground">{date.note}</p> : null}
            <section className="flex flex-col gap-1">
              <h3 className="text-xs font-medium tracking-wide text-muted-foreground uppercase">{t("dates.tasksHint")}</h3>
              {date.tasks.length === 0 ? (
                <p className="text-sm text-muted-foreground">{t("dates.noTasks")}</p>
              ) : (
                <ul className="flex flex-col gap-0.5 text-sm">
                  {date.tasks.map((task, i) => (
                    <li key={task.id ?? i}>
                      <span className="text-muted-foreground">
                        {task.leadDays} {t("dates.daysBefore")}
                      </span>{" "}
                      {task.text.trim() || date.title}
                    </li>
                  ))}
                </ul>
              )}
            </section>
            {hidden ? <p className="text-sm text-muted-foreground">{t("dates.hiddenNote")}</p> : null}
            <DialogFooter>
              <Button variant="outlined" disabled={busy} onClick={toggle}>
                {hidden ? <Undo2 aria-hidden="true" /> : <EyeOff aria-hidden="true" />}
                {hidden ? t("dates.show") : t("dates.hide")}
              </Button>
              <Button variant="secondary" onClick={() => onOpenChange(false)}>
                {t("common.close")}
              </Button>
            </DialogFooter>
          </>
        ) : null}
      </DialogContent>
    </Dialog>
  );
}
