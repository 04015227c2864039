import { Check, Plus, Trash2, UserRound, X } from "lucide-react";
import { useState, type FormEvent } from "react";
import { RoleBadge, type Role } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { PRIORITY_MENU_ORDER, PrioritySelect, priorityLabelKey } from "@/planning/tasks";
import { ConfirmDialog } from "@/ui/alert-dialog";
import { Button } from "@/ui/button";
import { cn } from "@/ui/cn";
import { Dialog, DialogContent, DialogFooter, DialogTitle } from "@/ui/dialog";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "@/ui/dropdown-menu";
import { Input } from "@/ui/input";
import { Textarea } from "@/ui/textarea";
import {
  ANNIVERSARY_KINDS,
  formOf,
  formToSave,
  maxDayOf,
  monthNames,
  newReminderTask,
  readLeadDays,
  readYear,
  withMonth,
  type Anniversary,
  type AnniversaryForm,
  type ReminderTask,
} from "./anniversary";
import { useCreateDate, useDeleteDate, useUpdateDate } from "./api";
import { KindMark, kindLabelKey } from "./kind-mark";

export interface DateDialogProps {
  /** The stored date edited, or the form of a new one; null while closed. */
  editing: Anniversary | AnniversaryForm | null;
  roles: readonly Role[];
  onClose: () => void;
}

const SHOWN_PRIORITIES: readonly number[] = PRIORITY_MENU_ORDER;

const NATIVE_SELECT =
  "h-9 rounded-md border border-input bg-background px-2 text-sm shadow-xs outline-none focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/30";

/** One reminder task of the form: lead days, text, priority and a remove button. */
function ReminderRow({
  task,
  onChange,
  onRemove,
}: {
  task: ReminderTask;
  onChange: (task: ReminderTask) => void;
  onRemove: () => void;
}) {
  const { t } = useT();
  const priority = SHOWN_PRIORITIES.includes(task.priority) ? task.priority : 0;
  return (
    <li className="flex items-center gap-2">
      <Input
        type="number"
        min={0}
        inputMode="numeric"
        className="w-16 shrink-0"
        value={String(task.leadDays)}
        aria-label={t("dates.daysBefore")}
        onChange={(event) => onChange({ ...task, leadDays: readLeadDays(event.target.value) })}
      />
      <span className="shrink-0 text-xs text-muted-foreground">{t("dates.daysBefore")}</span>
      <Input
        className="min-w-0 flex-1"
        value={task.text}
        placeholder={t("dates.taskPlaceholder")}
        aria-label={t("dates.taskText")}
        onChange={(event) => onChange({ ...task, text: event.target.value })}
      />
      <PrioritySelect
        value={priority}
        onChange={(next) => onChange({ ...task, priority: next })}
        className="w-auto shrink-0"
        label={`${t("common.priority")}: ${t(priorityLabelKey(priority))}`}
      />
      <Button variant="plain" size="icon" className="size-8 shrink-0" aria-label={t("dates.removeTask")} onClick={onRemove}>
        <X aria-hidden="true" />
      </Button>
    </li>
  );
}

/**
 * One form for a new and a stored date: title, kind, day and month, year of origin, role, reminder tasks and
 * note. It is filled again from the given record each time it opens; a failed save keeps what was entered.
 */
export function DateDialog({ editing, roles, onClose }: DateDialogProps) {
  const { t, locale } = useT();
  const create = useCreateDate();
  const update = useUpdateDate();
  const remove = useDeleteDate();
  const [form, setForm] = useState<AnniversaryForm | null>(null);
  const [yearText, setYearText] = useState("");
  const [confirming, setConfirming] = useState(false);
  const storedId = editing && "id" in editing ? editing.id : null;

  // Filled again from the record each time the dialog is given one.
  const [seen, setSeen] = useState(editing);
  if (seen !== editing) {
    setSeen(editing);
    if (editing) {
      setForm(formOf(editing));
      setYearText(editing.year === null ? "" : String(editing.year));
      setConfirming(false);
    }
  }

  const busy = create.isPending || update.isPending || remove.isPending;
  const current = form ?? (editing ? formOf(editing) : null);
  const change = (patch: Partial<AnniversaryForm>) => setForm((f) => (f ? { ...f, ...patch } : f));
  const setTask = (i: number, task: ReminderTask) =>
    setForm((f) => (f ? { ...f, tasks: f.tasks.map((x, j) => (j === i ? task : x)) } : f));

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!current || current.title.trim() === "" || busy) return;
    const body = formToSave({ ...current, year: readYear(yearText) });
    if (storedId) update.mutate({ id: storedId, form: body }, { onSuccess: onClose });
    else create.mutate(body, { onSuccess: onClose });
  };

  const confirmDelete = () => {
    if (!storedId) return;
    remove.mutate(storedId);
    setConfirming(false);
    onClose();
  };

  const role = current?.lifeRoleId ? roles.find((r) => r.id === current.lifeRoleId) : undefined;
  const months = monthNames(locale);

  return (
    <Dialog open={editing !== null} onOpenChange={(next) => (next ? undefined : onClose())}>
      <DialogContent closeLabel={t("common.close")} aria-describedby={undefined} className="max-w-xl">
        <DialogTitle>{t("dates.title")}</DialogTitle>
        {current ? (
          <form className="grid gap-3" onSubmit={submit}>
            <Input
              autoFocus
              value={current.title}
              placeholder={t("dates.namePlaceholder")}
              aria-label={t("dates.namePlaceholder")}
              onChange={(event) => change({ title: event.target.value })}
            />
            <div role="group" aria-label={t("dates.kindLabel")} className="flex flex-wrap gap-2">
              {ANNIVERSARY_KINDS.map((kind) => (
                <Button
                  key={kind}
                  size="small"
                  variant={current.kind === kind ? "filled" : "outlined"}
                  aria-pressed={current.kind === kind}
                  onClick={() => change({ kind })}
                >
                  <KindMark kind={kind} />
                  {t(kindLabelKey(kind))}
                </Button>
              ))}
            </div>
            <div className="flex flex-wrap items-center gap-2">
              <select
                className={NATIVE_SELECT}
                aria-label={t("dates.dayLabel")}
                value={current.day}
                onChange={(event) => change({ day: Number(event.target.value) })}
              >
                {Array.from({ length: maxDayOf(current.month) }, (_, i) => (
                  <option key={i + 1} value={i + 1}>
                    {i + 1}
                  </option>
                ))}
              </select>
              <select
                className={NATIVE_SELECT}
                aria-label={t("dates.monthLabel")}
                value={current.month}
                onChange={(event) => setForm((f) => (f ? withMonth(f, Number(event.target.value)) : f))}
              >
                {months.map((name, i) => (
                  <option key={i + 1} value={i + 1}>
                    {name}
                  </option>
                ))}
              </select>
              <Input
                type="number"
                inputMode="numeric"
                className="w-24"
                value={yearText}
                placeholder={t("dates.yearOptional")}
                aria-label={t("dates.yearOptional")}
                onChange={(event) => setYearText(event.target.value)}
              />
              <DropdownMenu modal={false}>
                <DropdownMenuTrigger asChild>
                  <Button variant="outlined" className="max-w-60" aria-label={`${t("dates.roleLabel")}: ${role?.name ?? t("week.noRole")}`}>
                    {role ? (
                      <RoleBadge iconName={role.iconName} color={role.color} size="xs" />
                    ) : (
                      <UserRound aria-hidden="true" className="text-muted-foreground" />
                    )}
                    <span className={cn("truncate", !role && "text-muted-foreground")}>{role?.name ?? t("week.noRole")}</span>
                  </Button>
                </DropdownMenuTrigger>
                <DropdownMenuContent align="start">
                  <DropdownMenuItem onSelect={() => change({ lifeRoleId: null })}>
                    <Check aria-hidden="true" className={cn(current.lifeRoleId !== null && "invisible")} />
                    {t("week.noRole")}
                  </DropdownMenuItem>
                  {roles.map((r) => (
                    <DropdownMenuItem key={r.id} onSelect={() => change({ lifeRoleId: r.id })}>
                      <Check aria-hidden="true" className={cn(current.lifeRoleId !== r.id && "invisible")} />
                      <RoleBadge iconName={r.iconName} color={r.color} size="xs" />
                      <span className="truncate">{r.name}</span>
                    </DropdownMenuItem>
                  ))}
                </DropdownMenuContent>
              </DropdownMenu>
            </div>
            <section className="grid gap-2">
              <p className="text-xs text-muted-foreground">{t("dates.tasksHint")}</p>
              {current.tasks.length > 0 ? (
                <ul className="grid gap-2">
                  {current.tasks.map((task, i) => (
                    <ReminderRow
                      key={task.id ?? `new-${i}`}
                      task={task}
                      onChange={(next) => setTask(i, next)}
                      onRemove={() => change({ tasks: current.tasks.filter((_, j) => j !== i) })}
                    />
                  ))}
                </ul>
              ) : null}
              <Button
                variant="plain"
                size="small"
                className="justify-self-start"
                onClick={() => change({ tasks: [...current.tasks, newReminderTask(current.tasks)] })}
              >
                <Plus aria-hidden="true" />
                {t("dates.addTask")}
              </Button>
            </section>
            <Textarea
              value={current.note ?? ""}
              placeholder={t("dates.notePlaceholder")}
              aria-label={t("dates.notePlaceholder")}
              rows={3}
              onChange={(event) => change({ note: event.target.value })}
            />
            <DialogFooter className="sm:justify-between">
              {storedId ? (
                <Button variant="destructive" size="icon" aria-label={t("common.delete")} onClick={() => setConfirming(true)}>
                  <Trash2 aria-hidden="true" />
                </Button>
              ) : (
                <span />
              )}
              <div className="flex flex-col-reverse gap-2 sm:flex-row">
                <Button variant="outlined" onClick={onClose}>
                  {t("common.cancel")}
                </Button>
                <Button type="submit" disabled={current.title.trim() === "" || busy}>
                  {create.isPending || update.isPending ? t("common.saving") : t("common.save")}
                </Button>
              </div>
            </DialogFooter>
          </form>
        ) : null}
        <ConfirmDialog
          open={confirming}
          onOpenChange={setConfirming}
          title={t("dates.deleteTitle")}
          description={t("dates.deleteDescription", { name: current?.title.trim() ?? "" })}
          cancelLabel={t("common.cancel")}
          confirmLabel={t("common.delete")}
          onConfirm={confirmDelete}
        />
      </DialogContent>
    </Dialog>
  );
}
