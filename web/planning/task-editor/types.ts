import type { ScopeProject, ScopeRole } from "@/planning/scope-picker";
import type { BindingChange, CalendarBinding, RepeatFields, Task, TaskChange } from "@/planning/tasks";

/** A project as the editor shows it: name, status and roles. A role's project summary will do. */
export type EditorProject = ScopeProject;

/** A page the scope control can lead to. */
export type GoToTarget = { type: "project"; projectId: string } | { type: "role"; roleId: string };

/** What the editor reports to its host. `useTaskEditorHost()` builds the whole set. */
export interface TaskEditorHandlers {
  onClose: () => void;
  /** A partial change of the task; `{ done }` closes or reopens it. */
  onChangeTask: (change: TaskChange) => void;
  /** Deletes the task and closes the editor (the host closes it). */
  onDeleteTask: () => void;
  /** Closes the editor and places the task in the calendar (the host closes it). */
  onToCalendar: () => void;
  /** Closes the editor and opens a project's or a role's page; without it "Go to" is not offered. */
  onGoTo?: (target: GoToTarget) => void;
  /** A change of one binding (a generated occurrence included). */
  onChangeBinding: (binding: CalendarBinding, change: BindingChange) => void;
  onDeleteBinding: (binding: CalendarBinding) => void;
  /** Without it the editor offers no repeat command. */
  onAddRepeat?: (rule: RepeatFields) => void;
  onChangeRepeat?: (repeatId: string, rule: RepeatFields) => void;
  onDeleteRepeat?: (repeatId: string) => void;
}

export interface TaskEditorDialogProps extends TaskEditorHandlers {
  task: Task;
  /** The roles known to the host screen, for names and colours (and their projects). */
  roles: readonly ScopeRole[];
  /** The projects to name and offer; by default the distinct projects of the roles. */
  projects?: readonly EditorProject[];
  /** The binding selected when the editor opens. */
  selectedBindingId?: string | null;
}
