import { useSearch } from "@tanstack/react-router";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { preloadOccurrencePreview } from "@/areas/anniversaries";
import { afterFirstScreen } from "@/core/first-screen";
import { useT } from "@/core/i18n";
import { lazyPart } from "@/ui/lazy-part";
import { usePageHeader } from "@/core/page-header";
import { loadRichEditorSoon } from "@/areas/markdown";
import { dateKeyOf, shiftWeek, weekKeyOf, weekKeyOfParam } from "../calendar";
import { preloadTaskEditor, useTaskEditorHost, type EditorTarget } from "@/planning/task-editor";
import { createInputFromScope, useTaskWrites, type Scope, type Task } from "@/planning/tasks";
import type { AddMenuProps } from "./add-menu";
import { blockSelector, focusWhenDrawn } from "./focus-block";
import { slotTime } from "./drop-targets";
import { readKey, writeKey } from "@/core/storage";
import type { WeekItem } from "./layout";
import type { NewActionDialogProps } from "./new-action-dialog";
import { preloadOverflowList } from "./overflow-mark";
import type { PickDialogProps } from "./pick-dialog";
import type { PickTab } from "./pick-groups";
import { PlacingBanner } from "./placing-banner";
import { BacklogPanel } from "./backlog-panel";
import { useIsWide } from "./use-is-wide";
import { SavingPill } from "./saving-pill";
import { UndoToast } from "./undo-toast";
import { useMinuteClock } from "./use-minute-clock";
import { useWeekChanges } from "./use-week-changes";
import { useWeekData } from "./use-week-data";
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

/** Whether the backlog is open beside the week, remembered on the device ("1" open). */
const BACKLOG_OPEN_KEY = "week_backlog_open";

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

  const { calendar, tasks, roles, roleColors, sorted, startHour, plannedByDay, roleLoad, placedTaskIds, days, weekDates, todayIndex, focusIndex } =
    useWeekData(weekKey, now, search.date);

  // Code for later steps is fetched once the week is on screen, when the browser is idle.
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
  const { offer, undo, dismiss, onDrop, onPlaceTask, onUnplan, onResize, onComplete, onDeleted } = useWeekChanges(tasks, writes, dialog === null);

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
