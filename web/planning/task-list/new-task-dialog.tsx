import { useEffect, useState, type FormEvent } from "react";
import type { Role } from "@/areas/roles";
import { useT } from "@/core/i18n";
import { ScopePicker } from "@/planning/scope-picker";
import {
  ALL_SCOPE,
  PrioritySelect,
  createInputFromScope,
  useTaskWrites,
  type Scope,
} from "@/planning/tasks";
import { Dialog, DialogContent, DialogFormActions, DialogTitle } from "@/ui/dialog";
import { Input } from "@/ui/input";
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
    <Dialog open={open} onOpenChange={(next) => (next ? undefined : onClose())}>
      <DialogContent closeLabel={null} closesOnOutsideClick={false} aria-describedby={undefined}>
        <DialogTitle>{t("tasks.newTask")}</DialogTitle>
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
            <PrioritySelect value={priority} onChange={setPriority} />
            <DateField value={date} onChange={setDate} />
          </div>
          <DialogFormActions
            cancelLabel={t("common.cancel")}
            submitLabel={t("common.add")}
            onCancel={onClose}
            submitDisabled={text.trim() === "" || busy}
          />
        </form>
      </DialogContent>
    </Dialog>
  );
}
