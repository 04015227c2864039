// Dragging list rows to a day: while a row is dragged, a dimmed layer offers four drop zones (Today,
// Tomorrow, Pick a date, To calendar). The pointer picks the zone under it; from the keyboard, Space
// picks a row up, the arrow keys move between the zones, Space or Enter drops and Escape cancels.

import {
  DndContext,
  DragOverlay,
  KeyboardSensor,
  MeasuringStrategy,
  MouseSensor,
  TouchSensor,
  pointerWithin,
  useDraggable,
  useDroppable,
  useSensor,
  useSensors,
  type Announcements,
  type ClientRect,
  type CollisionDetection,
  type DragEndEvent,
  type DragStartEvent,
  type KeyboardCoordinateGetter,
  type Modifier,
} from "@dnd-kit/core";
import { CalendarDays, CalendarSearch, Sun, Sunrise, type LucideIcon } from "lucide-react";
import { createContext, useCallback, useContext, useMemo, useRef, useState, type ReactNode } from "react";
import { useT } from "@/core/i18n";
import { addDays, dateKeyOf } from "@/planning/calendar";
import { cn } from "@/ui/cn";
import { Button } from "@/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogTitle } from "@/ui/dialog";
import { MonthCalendar } from "./month-calendar";
import type { ListEntry } from "./plan-groups";

/** Where a dragged row can be dropped. */
export type DropZone = "today" | "tomorrow" | "pick" | "calendar";

const ZONES: readonly DropZone[] = ["today", "tomorrow", "pick", "calendar"];

/** A click that ends this soon after a drag belongs to the drag. */
const CLICK_AFTER_DRAG_MS = 400;

interface DragState {
  /** Whether a row's click should be ignored (a drag is running or has just ended). */
  suppressesClick: () => boolean;
}

const DragStateContext = createContext<DragState | null>(null);

const OUTSIDE: DragState = { suppressesClick: () => false };

export function useListDragState(): DragState {
  return useContext(DragStateContext) ?? OUTSIDE;
}

export interface ListDragProps {
  /** Moves an entry to a date key (nothing is sent when it is already there). */
  onMove: (entry: ListEntry, date: string) => void;
  /** Opens the calendar to place the entry's task. */
  onToCalendar: (entry: ListEntry) => void;
  children: ReactNode;
}

interface DragData {
  entry: ListEntry;
}

function eventPoint(event: Event | null): { x: number; y: number } | null {
  if (!event) return null;
  if ("touches" in event) {
    const touch = (event as TouchEvent).touches[0] ?? (event as TouchEvent).changedTouches[0];
    return touch ? { x: touch.clientX, y: touch.clientY } : null;
  }
  if ("clientX" in event) return { x: (event as MouseEvent).clientX, y: (event as MouseEvent).clientY };
  return null;
}

/** The drag card follows the pointer centred on it. */
const centreOnPointer: Modifier = ({ activatorEvent, draggingNodeRect, transform }) => {
  const point = eventPoint(activatorEvent);
  if (!point || !draggingNodeRect) return transform;
  return {
    ...transform,
    x: transform.x + point.x - draggingNodeRect.left - draggingNodeRect.width / 2,
    y: transform.y + point.y - draggingNodeRect.top - draggingNodeRect.height / 2,
  };
};

function centreOf(rect: ClientRect): { x: number; y: number } {
  return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
}

function contains(rect: ClientRect, point: { x: number; y: number }): boolean {
  return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

/**
 * The zone under the pointer; without a pointer (keyboard), the zone holding the centre of the moved
 * row, and none before the row has been moved at all.
 */
const zoneUnderPointer: CollisionDetection = (args) => {
  if (args.pointerCoordinates) return pointerWithin(args);
  const initial = args.active.rect.current.initial;
  const rect = args.collisionRect;
  if (initial && Math.abs(initial.left - rect.left) < 1 && Math.abs(initial.top - rect.top) < 1) return [];
  const centre = centreOf(rect);
  return args.droppableContainers
    .filter((container) => {
      const zone = args.droppableRects.get(container.id);
      return zone ? contains(zone, centre) : false;
    })
    .map((container) => ({ id: container.id, data: { droppableContainer: container, value: 0 } }));
};

/** Arrow keys jump from zone to zone (in reading order), putting the row's centre on the zone's centre. */
const zoneKeyboardCoordinates: KeyboardCoordinateGetter = (event, { context }) => {
  const forward = event.code === "ArrowRight" || event.code === "ArrowDown";
  const backward = event.code === "ArrowLeft" || event.code === "ArrowUp";
  const rect = context.collisionRect;
  if ((!forward && !backward) || !rect) return undefined;
  event.preventDefault();
  const zones = ZONES.map((id) => ({ id, rect: context.droppableRects.get(id) })).filter(
    (z): z is { id: DropZone; rect: ClientRect } => !!z.rect,
  );
  if (zones.length === 0) return undefined;
  const current = zones.findIndex((z) => z.id === context.over?.id);
  const index =
    current < 0 ? (forward ? 0 : zones.length - 1) : (current + (forward ? 1 : -1) + zones.length) % zones.length;
  const target = centreOf(zones[index].rect);
  return { x: target.x - rect.width / 2, y: target.y - rect.height / 2 };
};

const ZONE_ICONS: Record<DropZone, LucideIcon> = {
  today: Sun,
  tomorrow: Sunrise,
  pick: CalendarSearch,
  calendar: CalendarDays,
};

function useZoneLabel(): (zone: DropZone) => string {
  const { t } = useT();
  return useCallback(
    (zone: DropZone) =>
      zone === "today"
        ? t("tasks.today")
        : zone === "tomorrow"
          ? t("tasks.tomorrow")
          : zone === "pick"
            ? t("tasks.pickDate")
            : t("week.toCalendar"),
    [t],
  );
}

function Zone({ zone }: { zone: DropZone }) {
  const { setNodeRef, isOver } = useDroppable({ id: zone });
  const label = useZoneLabel()(zone);
  const Icon = ZONE_ICONS[zone];
  return (
    <div
      ref={setNodeRef}
      data-zone={zone}
      data-over={isOver || undefined}
      className={cn(
        "flex min-h-24 flex-1 flex-col items-center justify-center gap-2 rounded-xl border-2 border-dashed border-white/60 bg-background/80 p-4 text-sm font-medium transition-colors",
        isOver && "border-sky-500 bg-sky-100 text-sky-900 dark:bg-sky-950 dark:text-sky-100",
      )}
    >
      <Icon className="size-6" aria-hidden="true" />
      {label}
    </div>
  );
}

/** The dimmed layer over the list while a row is dragged. */
function DropLayer({ text }: { text: string }) {
  return (
    <div className="fixed inset-0 z-40 flex flex-col items-center justify-center gap-6 bg-black/50 p-6" data-slot="drop-layer">
      <p className="max-w-xl truncate text-center text-base font-medium text-white">{text}</p>
      <div className="grid w-full max-w-3xl grid-cols-2 gap-3 md:grid-cols-4">
        {ZONES.map((zone) => (
          <Zone key={zone} zone={zone} />
        ))}
      </div>
    </div>
  );
}

/** The pick-a-date layer: a month calendar over the same dimmed page; Escape, Cancel or the backdrop close it. */
function PickDateLayer({
  entry,
  onPick,
  onClose,
}: {
  entry: ListEntry;
  onPick: (date: string) => void;
  onClose: () => void;
}) {
  const { t } = useT();
  return (
    <Dialog open onOpenChange={(open) => (open ? undefined : onClose())}>
      <DialogContent closeLabel={null} className="flex max-w-sm flex-col items-center gap-3 rounded-xl p-4">
        <DialogTitle className="text-base leading-normal">{t("tasks.pickDate")}</DialogTitle>
        <DialogDescription className="max-w-full truncate">{entry.task.text}</DialogDescription>
        <MonthCalendar value={entry.dateKey || null} onSelect={onPick} />
        <Button variant="outlined" onClick={onClose}>
          {t("common.cancel")}
        </Button>
      </DialogContent>
    </Dialog>
  );
}

/** The drag-and-drop frame of a list: rows inside it made draggable with `useListDraggable` can be moved to a day. */
export function ListDrag({ onMove, onToCalendar, children }: ListDragProps) {
  const [active, setActive] = useState<ListEntry | null>(null);
  const [picking, setPicking] = useState<ListEntry | null>(null);
  const lastDragEnd = useRef(0);
  const dragging = useRef(false);
  const zoneLabel = useZoneLabel();
  const { t } = useT();

  const sensors = useSensors(
    useSensor(MouseSensor, { activationConstraint: { distance: 8 } }),
    useSensor(TouchSensor, { activationConstraint: { delay: 350, tolerance: 8 } }),
    useSensor(KeyboardSensor, {
      coordinateGetter: zoneKeyboardCoordinates,
      keyboardCodes: { start: ["Space"], cancel: ["Escape"], end: ["Space", "Enter"] },
    }),
  );

  const finish = () => {
    dragging.current = false;
    lastDragEnd.current = Date.now();
    setActive(null);
  };

  const onDragStart = (event: DragStartEvent) => {
    dragging.current = true;
    setActive((event.active.data.current as DragData | undefined)?.entry ?? null);
  };

  const onDragEnd = (event: DragEndEvent) => {
    const entry = (event.active.data.current as DragData | undefined)?.entry;
    const zone = event.over?.id as DropZone | undefined;
    finish();
    if (!entry || !zone) return;
    const now = new Date();
    if (zone === "today") onMove(entry, dateKeyOf(now));
    else if (zone === "tomorrow") onMove(entry, dateKeyOf(addDays(now, 1)));
    else if (zone === "pick") setPicking(entry);
    else if (zone === "calendar") onToCalendar(entry);
  };

  const announcements = useMemo<Announcements>(() => {
    const nameOf = (active: { id: string | number; data: { current?: unknown } }) =>
      (active.data.current as DragData | undefined)?.entry.task.text ?? String(active.id);
    return {
      onDragStart: ({ active: a }) => t("week.dragPickedUp", { name: nameOf(a) }),
      onDragOver: ({ active: a, over }) =>
        over ? t("week.dragOver", { name: nameOf(a), date: zoneLabel(over.id as DropZone) }) : undefined,
      // Today and Tomorrow move the task; Pick a date and To calendar go on to a dialog or the calendar.
      onDragEnd: ({ active: a, over }) => {
        const zone = over?.id as DropZone | undefined;
        if (!zone) return t("week.dragNotMoved", { name: nameOf(a) });
        const key = zone === "today" || zone === "tomorrow" ? "week.dragDropped" : "week.dragOver";
        return t(key, { name: nameOf(a), date: zoneLabel(zone) });
      },
      onDragCancel: ({ active: a }) => t("week.dragNotMoved", { name: nameOf(a) }),
    };
  }, [t, zoneLabel]);
  const accessibility = useMemo(
    () => ({ announcements, screenReaderInstructions: { draggable: t("tasks.dragHelp") } }),
    [announcements, t],
  );

  const state = useMemo<DragState>(
    () => ({ suppressesClick: () => dragging.current || Date.now() - lastDragEnd.current < CLICK_AFTER_DRAG_MS }),
    [],
  );

  return (
    <DragStateContext.Provider value={state}>
      <DndContext
        sensors={sensors}
        collisionDetection={zoneUnderPointer}
        measuring={{ droppable: { strategy: MeasuringStrategy.Always } }}
        onDragStart={onDragStart}
        onDragEnd={onDragEnd}
        onDragCancel={finish}
        accessibility={accessibility}
      >
        {children}
        {active ? <DropLayer text={active.task.text} /> : null}
        <DragOverlay dropAnimation={null} modifiers={[centreOnPointer]} zIndex={60}>
          {active ? (
            <div className="max-w-64 truncate rounded-md border bg-background px-3 py-1.5 text-sm shadow-lg">
              {active.task.text}
            </div>
          ) : null}
        </DragOverlay>
      </DndContext>
      {picking ? (
        <PickDateLayer
          entry={picking}
          onClose={() => setPicking(null)}
          onPick={(date) => {
            setPicking(null);
            onMove(picking, date);
          }}
        />
      ) : null}
    </DragStateContext.Provider>
  );
}

/** Makes a row draggable to a day; `disabled` rows stay put. Outside `ListDrag` nothing can be dragged. */
export function useListDraggable(id: string, entry: ListEntry, disabled: boolean) {
  const inFrame = useContext(DragStateContext) !== null;
  const { t } = useT();
  const draggable = useDraggable({
    id,
    data: { entry } satisfies DragData,
    disabled: disabled || !inFrame,
    attributes: { roleDescription: t("common.draggable") },
  });
  return { ...draggable, enabled: !disabled && inFrame };
}
