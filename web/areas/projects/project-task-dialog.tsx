import { useEffect, useState, type FormEvent } from "react";
import { useT } from "@/core/i18n";
import { DateField } from "@/planning/task-list";
import {
  Priority,
  PrioritySelect,
  createInputFromScope,
  useTaskWrites,
} from "@/planning/tasks";
import { Dialog, DialogContent, DialogFormActions, DialogTitle } from "@/ui/dialog";
import { Input } from "@/ui/input";
import type { Project } from "./api";

/** What the dialog starts with each time it opens. */
export interface ProjectTaskStart {
  priority?: number;
  date?: string | null;
}

export interface ProjectTaskDialogProps {
  open: boolean;
  project: Pick<Project, "id" | "roleIds">;
  start: ProjectTaskStart;
  onClose: () => void;
}

/**
 * "New task" of a project page: text, priority and an optional date. The task is created in the current
 * week with the project's roles; with a date it is then placed on that day (all day).
 */
export function ProjectTaskDialog({ open, project, start, onClose }: ProjectTaskDialogProps) {
  const { t } = useT();
  const writes = useTaskWrites();
  const [text, setText] = useState("");
  const [priority, setPriority] = useState<number>(Priority.Normal);
  const [date, setDate] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!open) return;
    setText("");
    setPriority(start.priority ?? Priority.Normal);
    setDate(start.date ?? null);
  }, [open, start]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (text.trim() === "" || busy) return;
    setBusy(true);
    const input = {
      ...createInputFromScope({ type: "project", projectId: project.id, roleId: project.roleIds[0] ?? null }, text, { priority }),
      roleIds: [...project.roleIds],
    };
    const created = await writes.createTask(input, date ? { date, time: null } : undefined);
    setBusy(false);
    if (!created) return;
    setText("");
    setDate(null);
    onClose();
  };

  return (
    <Dialog open={open} onOpenChange={() => undefined}>
      <DialogContent
        closeLabel={null}
        closesOnOutsideClick={false}
        aria-describedby={undefined}
        onEscapeKeyDown={(event) => event.preventDefault()}
      >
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
