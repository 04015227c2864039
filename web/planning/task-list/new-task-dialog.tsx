import { Dialog as DialogPrimitive } from "radix-ui";
import { useEffect, useState, type FormEvent } from "react";
import type { Role } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { ScopePicker } from "@/planning/scope-picker";
import {
  ALL_SCOPE,
  PRIORITY_MENU_ORDER,
  Priority,
  PriorityMark,
  createInputFromScope,
  priorityLabelKey,
  useTaskWrites,
  type Scope,
} from "@/planning/tasks";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/ui/select";
import { DateField } from "./date-field";

/** What the dialog starts with each time it opens. */
export interface NewTaskStart {
  scope: Scope;
  priority: number;
  date: string | null;
}

export interface NewTaskDialogProps {
  open: boolean;
  start: NewTaskStart;
  roles: readonly Role[];
  onClose: () => void;
  /** The task was created (and its binding asked for): the host opens it once it is listed. */
  onCreated: (taskId: string) => void;
}

/**
 * "New task": text, role or project, priority and date. The task is created in the current week and,
 * with a date, placed on that day (all day). A failed creation leaves the dialog open with its text.
 */
export function NewTaskDialog({ open, start, roles, onClose, onCreated }: NewTaskDialogProps) {
  const { t } = useT();
  const writes = useTaskWrites();
  const [text, setText] = useState("");
  const [scope, setScope] = useState<Scope>(start.scope);
  const [priority, setPriority] = useState<number>(start.priority);
  const [date, setDate] = useState<string | null>(start.date);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!open) return;
    setText("");
    setScope(start.scope);
    setPriority(start.priority);
    setDate(start.date);
  }, [open, start]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (text.trim() === "" || busy) return;
    setBusy(true);
    const created = await writes.createTask(
      createInputFromScope(scope, text, { priority }),
      date ? { date, time: null } : undefined,
    );
    setBusy(false);
    if (!created) return;
    setText("");
    setScope(ALL_SCOPE);
    setDate(null);
    onClose();
    onCreated(created.id);
  };

  return (
    <DialogPrimitive.Root open={open} onOpenChange={(next) => (next ? undefined : onClose())}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className="fixed inset-0 z-50 bg-black/50" />
        <DialogPrimitive.Content
          className="fixed top-1/2 left-1/2 z-50 grid w-[calc(100%-2rem)] max-w-lg -translate-x-1/2 -translate-y-1/2 gap-4 rounded-lg border bg-background p-6 shadow-lg"
          onInteractOutside={(event) => event.preventDefault()}
          aria-describedby={undefined}
        >
          <DialogPrimitive.Title className="text-lg leading-none font-semibold">{t("tasks.newTask")}</DialogPrimitive.Title>
          <form className="grid gap-3" onSubmit={submit}>
            <Input
              autoFocus
              value={text}
              onChange={(event) => setText(event.target.value)}
              placeholder={t("week.goalPlaceholder")}
              aria-label={t("week.goalPlaceholder")}
            />
            <div className="flex flex-wrap items-center gap-2">
              <ScopePicker value={scope} onChange={setScope} roles={roles} mode="choose" className="max-w-60" />
              <Select value={String(priority)} onValueChange={(value) => setPriority(Number(value))}>
                <SelectTrigger className="w-auto min-w-36" aria-label={t(priorityLabelKey(priority))}>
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
              <DateField value={date} onChange={setDate} />
            </div>
            <div className="flex flex-col-reverse gap-2 sm:flex-row sm:justify-end">
              <Button variant="outlined" onClick={onClose}>
                {t("common.cancel")}
              </Button>
              <Button type="submit" disabled={text.trim() === "" || busy}>
                {t("common.add")}
              </Button>
            </div>
          </form>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}

export const DEFAULT_NEW_TASK: NewTaskStart = { scope: ALL_SCOPE, priority: Priority.Normal, date: null };
