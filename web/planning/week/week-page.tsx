import { keepPreviousData, useQuery, useQueryClient } from "@tanstack/react-query";
import { useSearch } from "@tanstack/react-router";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { preloadOccurrencePreview } from "@/areas/dates";
import { rolesQueries, roleColorOrDefault, type Role } from "@/areas/roles";
import { afterFirstScreen, markFirstScreenOnPaint, markFirstScreenPainted } from "@/core/first-screen";
import { useT } from "@/core/i18n";
import { lazyPart } from "@/ui/lazy-part";
import { usePageHeader } from "@/core/page-header";
import { loadRichEditorSoon } from "@/areas/markdown";
import {
  addDays,
  dateKeyOf,
  dayOffset,
  isShowableDateParam,
  mondayOf,
  parseDateKey,
  shiftWeek,
  weekKeyOf,
  weekKeyOfParam,
} from "../calendar";
import { preloadTaskEditor, useTaskEditorHost, type EditorTarget } from "@/planning/task-editor";
import {
  bindingChangeWrite,
  bindingDeleteWrite,
  createInputFromScope,
  doneChange,
  dropBindingWrite,
  isPerOccurrence,
  isVirtualBinding,
  useTaskWrites,
  useWeekCalendar,
  type BindingWrite,
  type CalendarBinding,
  type Scope,
  type Task,
} from "@/planning/tasks";
import type { AddMenuProps } from "./add-menu";
import { useWeekDates } from "./all-day-row";
import { FIRST_TASK_TIMING } from "./binding-block";
import { blockSelector, focusWhenDrawn } from "./focus-block";
import { slotTime, type TargetData } from "./drop-targets";
import { readKey, writeKey } from "@/core/storage";
import { DEFAULT_DURATION, sortWeekBindings, startHourOf, type WeekItem } from "./layout";
import type { NewActionDialogProps } from "./new-action-dialog";
import { preloadOverflowList } from "./overflow-mark";
import type { PickDialogProps } from "./pick-dialog";
import type { PickTab } from "./pick-groups";
import { PlacingBanner } from "./placing-banner";
import { plannedMinutesByDay, plannedMinutesByRole } from "./planned-hours";
import { BacklogPanel } from "./backlog-panel";
import { useIsWide } from "./use-is-wide";
import { SavingPill } from "./saving-pill";
import { readdBindingWrite, restoreBindingWrite, unplaceBindingWrite } from "./undo";
import { UndoToast } from "./undo-toast";
import { useUndo, type UndoOffer } from "./use-undo";
import { useMinuteClock } from "./use-minute-clock";
import { WeekGrid, type Point } from "./week-grid";
import { WeekHeader } from "./week-header";

// The menu and dialogs that add tasks are not needed to show the week: their code comes when they first open,
// or once the week is shown and the browser is idle.
const addMenu = lazyPart<AddMenuProps>(() => import("./add-menu").then((module) => module.AddMenu));
const newActionDialog = lazyPart<NewActionDialogProps>(
  () => import("./new-action-dialog").then((module) => module.NewActionDialog),
  { needed: (props) => props.open },
);
const pickDialog = lazyPart<PickDialogProps>(() => import("./pick-dialog").then((module) => module.PickDialog), {
  needed: (props) => props.open,
});

/** Fetches what opening a task needs: the task editor and its text editor. */
function warmTaskEditor(): void {
  void preloadTaskEditor();
  loadRichEditorSoon();
}

/** A date, with the time of a slot or none for all day. */
interface AddAt {
  date: string;
  time: string | null;
  /** A length drawn on the grid; else the placement's default. */
  durationMinutes?: number;
}

/** The one dialog (or menu) the screen has open. */
type WeekDialog =
  | { kind: "add-menu"; at: AddAt; point: Point; returnFocus: HTMLElement | null; byKeyboard?: boolean }
  | { kind: "new-task"; at: AddAt }
  | { kind: "pick"; at: AddAt }
  | ({ kind: "editor" } & EditorTarget)
  | null;

/** The task being placed; `text` when it came with it (from the editor). */
interface Placing {
  taskId: string;
  text: string | null;
}

const NO_TASKS: readonly Task[] = [];
/** Whether the backlog is open beside the week, remembered on the device ("1" open). */
const BACKLOG_OPEN_KEY = "week_backlog_open";
const NO_ROLES: readonly Role[] = [];

function focusedElement(): HTMLElement | null {
  return document.activeElement instanceof HTMLElement ? document.activeElement : null;
}

/**
 * "/week": one week as a calendar — seven day columns with an all-day row and a time grid — on which
 * tasks are added, placed, dragged and opened in the task editor.
 */
export function WeekPage() {
  const { t } = useT();
  const search = useSearch({ from: "/signed-in/week" });
  const writes = useTaskWrites();
  const now = useMinuteClock();

  // The week shown starts at the week of `date` (else today's) and goes back to it whenever `date` changes.
  const [weekKey, setWeekKey] = useState(() => weekKeyOfParam(search.date, now));
  const [seenDate, setSeenDate] = useState(search.date);
  if (seenDate !== search.date) {
    setSeenDate(search.date);
    setWeekKey(weekKeyOfParam(search.date));
  }

  // Placing mode starts from the address, or from the editor's "To calendar".
  const [placing, setPlacing] = useState<Placing | null>(() =>
    search.placeGoalId ? { taskId: search.placeGoalId, text: null } : null,
  );
  const [seenPlace, setSeenPlace] = useState(search.placeGoalId);
  if (seenPlace !== search.placeGoalId) {
    setSeenPlace(search.placeGoalId);
    if (search.placeGoalId) setPlacing({ taskId: search.placeGoalId, text: null });
  }

  // The editor opens on a task named by the address (a reminder's click), once per address.
  const [dialog, setDialog] = useState<WeekDialog>(() => (search.open ? { kind: "editor", taskId: search.open, bindingId: null } : null));
  const [seenOpen, setSeenOpen] = useState(search.open);
  if (seenOpen !== search.open) {
    setSeenOpen(search.open);
    if (search.open) setDialog({ kind: "editor", taskId: search.open, bindingId: null });
  }
  const [pickTab, setPickTab] = useState<PickTab>("tasks");

  const calendar = useWeekCalendar(weekKey);
  const rolesQuery = useQuery({ ...rolesQueries.activeFor(weekKey), placeholderData: keepPreviousData });
  const tasks = calendar.data ?? NO_TASKS;
  const roles = rolesQuery.data ?? NO_ROLES;

  // The week on screen is the first screen: code for later steps is fetched after it, when the browser is idle.
  const weekShown = calendar.data !== undefined || calendar.isError;
  // With tasks, the paint of a task's text; an empty week or a failed read, the frame that shows it.
  const hasBlocks = tasks.length > 0;
  useEffect(() => {
    if (!weekShown) return;
    if (!hasBlocks) return markFirstScreenPainted();
    return markFirstScreenOnPaint(FIRST_TASK_TIMING);
  }, [weekShown, hasBlocks]);
  useEffect(
    () =>
      afterFirstScreen(() => {
        warmTaskEditor();
        void addMenu.preload();
        void newActionDialog.preload();
        void pickDialog.preload();
        void preloadOverflowList();
        void preloadOccurrencePreview();
      }),
    [],
  );

  // ---- the week's geometry ----
  const roleColors = useMemo(() => new Map(roles.map((role) => [role.id, roleColorOrDefault(role.color)])), [roles]);
  const sorted = useMemo(() => sortWeekBindings(tasks, weekKey), [tasks, weekKey]);
  const startHour = useMemo(() => startHourOf(sorted.timed), [sorted]);
  const plannedByDay = useMemo(() => plannedMinutesByDay(sorted.timed), [sorted]);
  const roleLoad = useMemo(() => plannedMinutesByRole(sorted.timed, roles.map((role) => role.id)), [sorted, roles]);
  const placedTaskIds = useMemo(
    () => new Set([...sorted.timed, ...sorted.allDay.flat()].map((item) => item.task.id)),
    [sorted],
  );

  // ---- the backlog, offered on wide windows ----
  const wide = useIsWide();
  const [backlogOpen, setBacklogOpen] = useState(() => readKey(BACKLOG_OPEN_KEY) === "1");
  const toggleBacklog = useCallback(() => {
    setBacklogOpen((open) => {
      writeKey(BACKLOG_OPEN_KEY, open ? "0" : "1");
      return !open;
    });
  }, []);
  const backlogShown = wide && backlogOpen;

  const monday = useMemo(() => mondayOf(parseDateKey(weekKey)), [weekKey]);
  const days = useMemo(() => [0, 1, 2, 3, 4, 5, 6].map((i) => addDays(monday, i)), [monday]);
  const weekDates = useWeekDates(days);
  const todayOffset = dayOffset(monday, now);
  const todayIndex = todayOffset >= 0 && todayOffset <= 6 ? todayOffset : null;
  const focusIndex = useMemo(() => {
    if (!isShowableDateParam(search.date)) return null;
    const offset = dayOffset(monday, parseDateKey(search.date));
    return offset >= 0 && offset <= 6 ? offset : null;
  }, [search.date, monday]);

  // ---- header ----
  const isCurrent = weekKey === weekKeyOf(now);
  const shift = useCallback((n: number) => setWeekKey((key) => shiftWeek(key, n)), []);
  const toCurrent = useCallback(() => setWeekKey(weekKeyOf(new Date())), []);
  const year = now.getFullYear();
  const header = useMemo(
    () => (
      <WeekHeader
        weekKey={weekKey}
        isCurrent={isCurrent}
        now={new Date(year, 0, 1)}
        onShift={shift}
        onCurrent={toCurrent}
        backlog={wide ? { open: backlogOpen, onToggle: toggleBacklog } : null}
      />
    ),
    [weekKey, isCurrent, year, shift, toCurrent, wide, backlogOpen, toggleBacklog],
  );
  usePageHeader(header, t("week.title"));

  // ---- adding and placing ----
  const place = useCallback(
    (at: AddAt) => {
      if (!placing) return;
      if (at.time && at.durationMinutes !== undefined) {
        writes.runBindingWrite({ op: "addBinding", input: { taskId: placing.taskId, date: at.date, time: at.time, durationMinutes: at.durationMinutes } });
      } else {
        writes.placeTask({ id: placing.taskId }, at.date, at.time);
      }
      setPlacing(null);
    },
    [placing, writes],
  );
  const onDraw = useCallback(
    (day: number, slot: number, durationMinutes: number) => {
      const at = { date: dateKeyOf(days[day]), time: slotTime(slot), durationMinutes };
      if (placing) place(at);
      else setDialog({ kind: "new-task", at });
    },
    [days, placing, place],
  );

  const onSlot = useCallback(
    (day: number, slot: number, point: Point, how: "click" | "keyboard" | "long-touch") => {
      const at = { date: dateKeyOf(days[day]), time: slotTime(slot) };
      if (placing) place(at);
      else setDialog({ kind: "add-menu", at, point, returnFocus: focusedElement(), byKeyboard: how === "keyboard" });
    },
    [days, placing, place],
  );
  const onDayHeader = useCallback(
    (day: number, point: Point) => {
      const at = { date: dateKeyOf(days[day]), time: null };
      if (placing) place(at);
      else setDialog({ kind: "add-menu", at, point, returnFocus: focusedElement() });
    },
    [days, placing, place],
  );
  const onAllDayCell = useCallback(
    (day: number) => {
      if (placing) place({ date: dateKeyOf(days[day]), time: null });
    },
    [days, placing, place],
  );

  const onOpen = useCallback((item: WeekItem) => {
    setDialog({ kind: "editor", taskId: item.task.id, bindingId: item.binding.id });
  }, []);
  // ---- changes from the blocks, each of which can be taken back for a few seconds ----
  const { offer, offerUndo, withdraw, undo, dismiss } = useUndo(dialog === null);
  // An offer stands for one write; when that write fails, the change did not happen and the offer goes.
  const queryClient = useQueryClient();
  const watched = useRef<{ isWrite: (variables: unknown) => boolean; offered: UndoOffer }[]>([]);
  useEffect(
    () =>
      queryClient.getMutationCache().subscribe((event) => {
        if (event.type !== "updated") return;
        const { status, variables } = event.mutation.state;
        if (status !== "error" && status !== "success") return;
        const index = watched.current.findIndex((entry) => entry.isWrite(variables));
        if (index < 0) return;
        const [entry] = watched.current.splice(index, 1);
        if (status === "error") withdraw(entry.offered);
      }),
    [queryClient, withdraw],
  );
  const offerFor = useCallback(
    (isWrite: (variables: unknown) => boolean, next: UndoOffer) => {
      // Only the last few can still be shown; writes held back offline are not watched for ever.
      watched.current = [...watched.current.slice(-15), { isWrite, offered: offerUndo(next) }];
    },
    [offerUndo],
  );
  /** Runs a binding write and offers to take it back. */
  const runOffered = useCallback(
    (write: BindingWrite, next: UndoOffer) => {
      writes.runBindingWrite(write);
      offerFor((variables) => variables === write.input, next);
    },
    [writes, offerFor],
  );
  const tasksRef = useRef(tasks);
  tasksRef.current = tasks;
  /** Puts a binding back as it was before a change, in the task as the lists hold it by then. */
  const putBack = useCallback(
    (taskId: string, before: CalendarBinding) => {
      const task = tasksRef.current.find((candidate) => candidate.id === taskId);
      if (task) writes.runBindingWrite(restoreBindingWrite(task, before));
    },
    [writes],
  );

  const onDrop = useCallback(
    (item: WeekItem, target: TargetData) => {
      const { task, binding } = item;
      runOffered(dropBindingWrite(task.id, binding, { date: target.date, time: target.time }), {
        message: t("week.undoMoved", { name: task.text }),
        undo: () => putBack(task.id, binding),
      });
    },
    [runOffered, putBack, t],
  );
  const onPlaceTask = useCallback(
    (task: Task, target: TargetData) => {
      const before = new Set(task.calendarBindings.map((binding) => binding.id));
      const input = target.time
        ? { taskId: task.id, date: target.date, time: target.time, durationMinutes: DEFAULT_DURATION }
        : { taskId: task.id, date: target.date, time: null, durationMinutes: 0 };
      runOffered(
        { op: "addBinding", input },
        {
          message: t("week.undoPlaced", { name: task.text }),
          undo: () => {
            const now = tasksRef.current.find((candidate) => candidate.id === task.id);
            if (now) writes.runBindingWrite(unplaceBindingWrite(now, target, before));
          },
        },
      );
    },
    [runOffered, writes, t],
  );
  const onUnplan = useCallback(
    (item: WeekItem) => {
      const { task, binding } = item;
      const write = bindingDeleteWrite(task.id, binding);
      const readd = readdBindingWrite(task.id, binding);
      if (!readd) {
        // A generated occurrence is hidden, as a delete hides it; that is not taken back.
        writes.runBindingWrite(write);
        return;
      }
      runOffered(write, { message: t("week.undoUnplanned", { name: task.text }), undo: () => writes.runBindingWrite(readd) });
    },
    [runOffered, writes, t],
  );
  const onResize = useCallback(
    (item: WeekItem, durationMinutes: number, by: "pointer" | "keyboard") => {
      const { task, binding } = item;
      runOffered(bindingChangeWrite(task.id, binding, { durationMinutes }), {
        message: t("week.undoResized", { name: task.text }),
        undo: () => putBack(task.id, binding),
        // Key by key, a length changes in steps; taking it back goes to the length before the first.
        key: by === "keyboard" ? `resize ${task.id} ${binding.repeatId ?? ""} ${binding.date} ${binding.time ?? ""}` : undefined,
      });
    },
    [runOffered, putBack, t],
  );
  const onComplete = useCallback(
    (item: WeekItem) => {
      const { task, binding } = item;
      // An occurrence of a tracker or a repeating task is completed by itself; a one-off task as a whole.
      const byOccurrence = isPerOccurrence(task) || binding.repeatId !== null || isVirtualBinding(binding);
      if (byOccurrence || (binding.completed && !task.done)) {
        const completed = !binding.completed;
        runOffered(bindingChangeWrite(task.id, binding, { completed }), {
          message: t(completed ? "week.undoCompleted" : "week.undoReopened", { name: task.text }),
          undo: () => putBack(task.id, binding),
        });
        return;
      }
      const done = !task.done;
      writes.changeTask(task, doneChange(done));
      offerFor((variables) => (variables as { task?: unknown } | undefined)?.task === task, {
        message: t(done ? "week.undoCompleted" : "week.undoReopened", { name: task.text }),
        undo: () => {
          const now = tasksRef.current.find((candidate) => candidate.id === task.id);
          if (now) writes.changeTask(now, doneChange(!done));
        },
      });
    },
    [writes, runOffered, offerFor, putBack, t],
  );
  const onDeleted = useCallback(
    (task: Task, binding?: CalendarBinding) => {
      const message = t("week.undoDeleted", { name: task.text });
      if (!binding) {
        offerUndo({ message, undo: () => writes.restoreTask(task) });
        return;
      }
      const readd = readdBindingWrite(task.id, binding);
      if (readd) offerUndo({ message, undo: () => writes.runBindingWrite(readd) });
    },
    [writes, offerUndo, t],
  );

  // The editor gives the focus back to the block it was opened from (or another block of its task).
  const dialogRef = useRef(dialog);
  dialogRef.current = dialog;
  const closeDialog = useCallback(() => {
    const closing = dialogRef.current;
    setDialog(null);
    if (closing?.kind === "editor") {
      focusWhenDrawn(blockSelector(closing.taskId, closing.bindingId ?? undefined), blockSelector(closing.taskId));
    }
  }, []);
  const addAt = dialog && (dialog.kind === "new-task" || dialog.kind === "pick") ? dialog.at : null;

  const createTask = useCallback(
    (text: string, scope: Scope) => {
      if (!addAt) return;
      const drawn = addAt.time && addAt.durationMinutes !== undefined ? { ...addAt, time: addAt.time, durationMinutes: addAt.durationMinutes } : null;
      void writes.createTask(createInputFromScope(scope, text, { weekKey }), drawn ? undefined : addAt).then((task) => {
        if (!task) return;
        // A drawn block keeps the length it was drawn with.
        if (drawn) writes.runBindingWrite({ op: "addBinding", input: { taskId: task.id, date: drawn.date, time: drawn.time, durationMinutes: drawn.durationMinutes } });
        // The new block takes the focus once it is drawn.
        focusWhenDrawn(blockSelector(task.id));
      });
    },
    [addAt, writes, weekKey],
  );
  const pickTask = useCallback(
    (task: Task) => {
      if (addAt) writes.placeTask(task, addAt.date, addAt.time);
      setDialog(null);
    },
    [addAt, writes],
  );

  // ---- the editor ----
  const enterPlacing = useCallback((task: Task) => setPlacing({ taskId: task.id, text: task.text }), []);
  const editor = useTaskEditorHost({
    target: dialog?.kind === "editor" ? dialog : null,
    findTask: (taskId) => tasks.find((task) => task.id === taskId),
    settled: calendar.isSuccess,
    roles,
    onClose: closeDialog,
    onToCalendar: enterPlacing,
    onDeleted,
  });

  const placingText = placing
    ? (tasks.find((task) => task.id === placing.taskId)?.text ??
      placing.text ??
      (placing.taskId === search.placeGoalId ? search.placeGoalText : undefined) ??
      "")
    : "";

  return (
    // A press on the week may open a task: the editor is fetched at once if it is not here yet.
    <main className="relative flex h-full min-h-0 flex-col" onPointerDownCapture={warmTaskEditor}>
      {placing ? <PlacingBanner text={placingText} onClose={() => setPlacing(null)} /> : null}
      {calendar.data ? (
        <WeekGrid
          weekKey={weekKey}
          days={days}
          todayIndex={todayIndex}
          focusIndex={focusIndex}
          startHour={startHour}
          timed={sorted.timed}
          allDay={sorted.allDay}
          dateItems={weekDates.dateItems}
          roleColors={roleColors}
          plannedMinutes={plannedByDay}
          placing={placing !== null}
          now={now}
          onSlot={onSlot}
          onDayHeader={onDayHeader}
          onAllDayCell={onAllDayCell}
          onOpen={onOpen}
          onDrop={onDrop}
          onComplete={onComplete}
          onResize={onResize}
          onPlaceTask={onPlaceTask}
          onUnplan={onUnplan}
          onDraw={onDraw}
          side={
            backlogShown
              ? (isClickOfDrag) => (
                  <BacklogPanel
                    roles={roles}
                    placedTaskIds={placedTaskIds}
                    load={roleLoad}
                    onPlace={enterPlacing}
                    isClickOfDrag={isClickOfDrag}
                  />
                )
              : undefined
          }
        />
      ) : (
        <p className="mt-16 text-center text-sm text-muted-foreground">
          {calendar.isError ? t("common.loadFailed") : t("common.loading")}
        </p>
      )}
      <SavingPill />
      {offer ? <UndoToast message={offer.message} onUndo={undo} onClose={dismiss} /> : null}
      {dialog?.kind === "add-menu" ? (
        <addMenu.Part
          point={dialog.point}
          returnFocus={dialog.returnFocus}
          focusFirstItem={dialog.byKeyboard === true}
          onNewTask={() => setDialog({ kind: "new-task", at: dialog.at })}
          onFromList={() => setDialog({ kind: "pick", at: dialog.at })}
          onClose={closeDialog}
        />
      ) : null}
      <newActionDialog.Part open={dialog?.kind === "new-task"} roles={roles} onSubmit={createTask} onClose={closeDialog} />
      <pickDialog.Part
        open={dialog?.kind === "pick"}
        weekKey={weekKey}
        roles={roles}
        tab={pickTab}
        onTabChange={setPickTab}
        onPick={pickTask}
        onClose={closeDialog}
      />
      {editor}
      {weekDates.preview}
    </main>
  );
}
