import { useEffect, useMemo, useState } from "react";
import { useT } from "@/core/i18n";
import { InlineEditArea, isInRichEditArea } from "@/areas/markdown";
import { TagPicker } from "@/areas/tags";
import { projectsOfRoles } from "@/planning/scope-picker";
import {
  TaskFlag,
  hasFlag,
  metaToggleChange,
  trackerChange,
  untrackChange,
  type CalendarBinding,
  type Task,
} from "@/planning/tasks";
import { Dialog, DialogContent, DialogTitle } from "@/ui/dialog";
import { AttributeLines } from "./attribute-lines";
import { BindingDialog } from "./binding-dialog";
import { BindingList } from "./binding-list";
import { BindingPanel } from "./binding-panel";
import { CalendarHeader } from "./calendar-header";
import { DateDialog } from "./date-dialog";
import { KEEPS_ESCAPE_ATTRIBUTE, EditorTitleRow } from "./editor-title-row";
import { dateDialogPlan, resolveSelectedBinding, type DateDialogUse } from "./editor-rules";
import { MetaLines } from "./meta-lines";
import { PriorityScopeRow } from "./priority-scope-row";
import { RepeatDialog } from "./repeat-dialog";
import { TrackerDialog } from "./tracker-dialog";
import type { TaskEditorDialogProps, TaskEditorHandlers } from "./types";

/** Which of the editor's own dialogs is open. */
type SubDialogState =
  | { kind: "tracker" }
  | { kind: "date"; use: DateDialogUse }
  | { kind: "repeat"; ruleId: string | null }
  | { kind: "binding" }
  | null;

function initialSelection(task: Task, id: string | null | undefined): CalendarBinding | null {
  if (!id) return null;
  return task.calendarBindings.find((b) => b.id === id) ?? null;
}

const DATE_DIALOG_TEXTS = {
  deadline: { title: "week.deadline", label: "week.deadlineDate" },
  postpone: { title: "week.postpone", label: "week.postponeDate" },
  creation: { title: "week.meta", label: "week.createdDate" },
  closing: { title: "week.meta", label: "week.closedDate" },
} as const;

/**
 * The task editor: a modal dialog (no close button) with the title row, priority and scope, tags,
 * description, the attribute and meta lines, and the task's calendar bindings. It changes nothing
 * itself: every change goes to the host's handlers. Clicking outside or Escape closes it only while none
 * of its own dialogs is open. Mount it while a task is open.
 */
export function TaskEditorDialog({
  task,
  roles,
  projects: givenProjects,
  selectedBindingId,
  ...handlers
}: TaskEditorDialogProps) {
  const { t } = useT();
  const projects = useMemo(() => givenProjects ?? projectsOfRoles(roles), [givenProjects, roles]);
  const [selection, setSelection] = useState<CalendarBinding | null>(() => initialSelection(task, selectedBindingId));
  const [subDialog, setSubDialog] = useState<SubDialogState>(null);
  const [descriptionAsked, setDescriptionAsked] = useState(false);
  const [descriptionEditRequest, setDescriptionEditRequest] = useState(false);
  const [tagsAsked, setTagsAsked] = useState(false);
  const [tagPickerOpen, setTagPickerOpen] = useState(false);

  // A host that opens another binding in the same editor moves the selection there. Only a new id from
  // the host moves it (adjusted while rendering); the task's own updates are followed below.
  const [hostBindingId, setHostBindingId] = useState(selectedBindingId);
  if (selectedBindingId !== hostBindingId) {
    setHostBindingId(selectedBindingId);
    if (selectedBindingId !== undefined) setSelection(initialSelection(task, selectedBindingId));
  }

  const selected = resolveSelectedBinding(selection, task.calendarBindings);
  // Follow a materialised occurrence, so that later changes go to the stored binding.
  useEffect(() => {
    if (selected && selection && selected !== selection && selected.id !== selection.id) setSelection(selected);
  }, [selected, selection]);

  const closeSub = () => setSubDialog(null);
  const tracker = hasFlag(task.flags, TaskFlag.RegularTarget);
  const repeatsEditable = Boolean(handlers.onChangeRepeat || handlers.onDeleteRepeat);
  const showDescription = Boolean(task.description) || descriptionAsked;

  return (
    <Dialog open onOpenChange={(open) => (open || subDialog ? undefined : handlers.onClose())}>
      <DialogContent
        closeLabel={null}
        aria-describedby={undefined}
        className="flex flex-col gap-3 p-5"
        onEscapeKeyDown={(event) => {
          const target = event.target as Element | null;
          if (
            subDialog ||
            isInRichEditArea(target) ||
            (target instanceof Element && target.closest(`[${KEEPS_ESCAPE_ATTRIBUTE}]`))
          ) {
            event.preventDefault();
          }
        }}
        onInteractOutside={(event) => {
          if (subDialog) event.preventDefault();
        }}
      >
        <DialogTitle className="sr-only">{task.text}</DialogTitle>
        <EditorTitleRow task={task} onChangeTask={handlers.onChangeTask} onDeleteTask={handlers.onDeleteTask} />
        <PriorityScopeRow
          task={task}
          roles={roles}
          projects={projects}
          onChangeTask={handlers.onChangeTask}
          onGoTo={handlers.onGoTo}
        />
        {task.tagIds.length > 0 || tagsAsked ? (
          <TagPicker
            value={task.tagIds}
            onChange={(tagIds) => handlers.onChangeTask({ tagIds })}
            open={tagPickerOpen}
            onOpenChange={setTagPickerOpen}
            className="-ml-1 self-start"
          />
        ) : null}
        {showDescription ? (
          <InlineEditArea
            value={task.description}
            placeholder={t("week.addDescription")}
            label={t("week.description")}
            forceEdit={descriptionEditRequest}
            minHeight="6rem"
            onCommit={(description) => {
              setDescriptionEditRequest(false);
              handlers.onChangeTask({ description });
            }}
            onCancel={() => setDescriptionEditRequest(false)}
          />
        ) : null}
        <AttributeLines
          task={task}
          onTracker={() => setSubDialog({ kind: "tracker" })}
          onDeadline={() => setSubDialog({ kind: "date", use: "deadline" })}
          onPostpone={() => setSubDialog({ kind: "date", use: "postpone" })}
          onRepeat={repeatsEditable ? (rule) => setSubDialog({ kind: "repeat", ruleId: rule.id }) : undefined}
        />
        <MetaLines
          task={task}
          onCreationDate={() => setSubDialog({ kind: "date", use: "creation" })}
          onClosingDate={() => setSubDialog({ kind: "date", use: "closing" })}
        />
        <div className="flex flex-col gap-1 border-t pt-3">
          <CalendarHeader
            onBack={selected ? () => setSelection(null) : null}
            commands={{
              onDescription: () => {
                setDescriptionAsked(true);
                setDescriptionEditRequest(true);
              },
              descriptionDisabled: Boolean(task.description),
              onToCalendar: handlers.onToCalendar,
              onTag: () => {
                setTagsAsked(true);
                setTagPickerOpen(true);
              },
              trackerDisabled: tracker,
              onTracker: () => setSubDialog({ kind: "tracker" }),
              deadlineDisabled: Boolean(task.deadlineAt),
              onDeadline: () => setSubDialog({ kind: "date", use: "deadline" }),
              postponeDisabled: hasFlag(task.flags, TaskFlag.Postponed),
              onPostpone: () => setSubDialog({ kind: "date", use: "postpone" }),
              onRepeat: handlers.onAddRepeat ? () => setSubDialog({ kind: "repeat", ruleId: null }) : undefined,
              metaOn: hasFlag(task.flags, TaskFlag.Meta),
              onToggleMeta: () => handlers.onChangeTask(metaToggleChange(task)),
            }}
          />
          {selected ? (
            <BindingPanel
              task={task}
              binding={selected}
              onEdit={() => setSubDialog({ kind: "binding" })}
              onDelete={() => {
                handlers.onDeleteBinding(selected);
                setSelection(null);
              }}
              onCompletedChange={(completed) => handlers.onChangeBinding(selected, { completed })}
            />
          ) : (
            <BindingList bindings={task.calendarBindings} onSelect={setSelection} />
          )}
        </div>
        <EditorSubDialogs
          task={task}
          selected={selected}
          open={subDialog}
          handlers={handlers}
          onClose={closeSub}
        />
      </DialogContent>
    </Dialog>
  );
}

/** The one place where the editor's own dialogs are mounted. */
function EditorSubDialogs({
  task,
  selected,
  open,
  handlers,
  onClose,
}: {
  task: Task;
  selected: CalendarBinding | null;
  open: SubDialogState;
  handlers: Omit<TaskEditorHandlers, "onClose">;
  onClose: () => void;
}) {
  const { t } = useT();
  if (!open) return null;
  switch (open.kind) {
    case "tracker":
      return (
        <TrackerDialog
          targetCount={task.targetCount}
          isTracker={hasFlag(task.flags, TaskFlag.RegularTarget)}
          onSave={(count) => handlers.onChangeTask(trackerChange(task, count))}
          onDelete={() => handlers.onChangeTask(untrackChange(task))}
          onClose={onClose}
        />
      );
    case "date": {
      const plan = dateDialogPlan(task, open.use);
      const texts = DATE_DIALOG_TEXTS[open.use];
      const remove = plan.remove;
      return (
        <DateDialog
          title={t(texts.title)}
          label={t(texts.label)}
          initial={plan.initial}
          bounds={plan.bounds}
          onSave={(date) => handlers.onChangeTask(plan.save(date))}
          onDelete={remove ? () => handlers.onChangeTask(remove) : undefined}
          onClose={onClose}
        />
      );
    }
    case "repeat": {
      const rule = open.ruleId ? (task.bindingRepeats.find((r) => r.id === open.ruleId) ?? null) : null;
      if (open.ruleId && !rule) return null;
      const { onAddRepeat, onChangeRepeat, onDeleteRepeat } = handlers;
      return (
        <RepeatDialog
          rule={rule}
          onSave={(fields) => (rule ? onChangeRepeat?.(rule.id, fields) : onAddRepeat?.(fields))}
          onDelete={rule && onDeleteRepeat ? () => onDeleteRepeat(rule.id) : undefined}
          onClose={onClose}
        />
      );
    }
    case "binding":
      if (!selected) return null;
      return (
        <BindingDialog
          binding={selected}
          onSave={(change) => handlers.onChangeBinding(selected, change)}
          onClose={onClose}
        />
      );
  }
}
