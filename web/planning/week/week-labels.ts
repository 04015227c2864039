// What a screen reader hears on the week: the days, the slots, the blocks, a place a block is dragged
// to, and the announcements of a drag.

import type { Announcements } from "@dnd-kit/core";
import { useCallback, useMemo } from "react";
import { useT } from "@/core/i18n";
import { clockLabel, dayHeaderDate, dayHeaderWeekday } from "../calendar";
import { isBindingShownDone, isVirtualBinding } from "../tasks";
import { BACKLOG_TARGET_ID, isBacklogDragData } from "./backlog-drag";
import { isBlockDragData } from "./binding-block";
import { slotTime, type TargetData } from "./drop-targets";
import { drawnTimeText, type WeekItem } from "./layout";

type Translate = ReturnType<typeof useT>["t"];

/** A block being drawn from a slot from the keyboard, as it is read out. */
export interface DrawnSpan {
  day: number;
  slot: number;
  minutes: number;
}

function timeLabel(minutes: number, locale: Parameters<typeof clockLabel>[1]): string {
  return clockLabel(new Date(2000, 0, 1, Math.floor(minutes / 60), minutes % 60), locale);
}

/** The names of the week's days, slots, cells and blocks, in the interface's language. */
export function useWeekLabels(days: readonly Date[]) {
  const { t, locale } = useT();
  const dayLabels = useMemo(
    () => days.map((date) => `${dayHeaderWeekday(date, locale)} ${dayHeaderDate(date, locale)}`),
    [days, locale],
  );
  /** A half-hour slot as it is read out ("Mon Jan 5, 9:30 AM"). */
  const slotLabel = useCallback(
    (day: number, slot: number) => {
      const [h, m] = slotTime(slot).split(":").map(Number);
      return `${dayLabels[day] ?? ""}, ${timeLabel(h * 60 + m, locale)}`;
    },
    [dayLabels, locale],
  );
  const allDayLabels = useMemo(() => dayLabels.map((day) => `${day}, ${t("week.allDay")}`), [dayLabels, t]);
  // What a screen reader says for a block: the text, the time, the day, then whether it is done and repeats.
  const blockLabel = useCallback(
    (item: WeekItem) => {
      const parts = [item.task.text, drawnTimeText(item.binding, locale, t), dayLabels[item.day] ?? ""];
      if (isBindingShownDone(item.binding, item.task)) parts.push(t("week.blockDone"));
      if (item.binding.repeatId || isVirtualBinding(item.binding)) parts.push(t("week.blockRepeats"));
      return parts.join(", ");
    },
    [dayLabels, locale, t],
  );
  const placeLabel = useCallback(
    (target: TargetData) => {
      const day = dayLabels[target.day] ?? "";
      if (!target.time) return `${day}, ${t("week.allDay")}`;
      const [h, m] = target.time.split(":").map(Number);
      return `${day}, ${timeLabel(h * 60 + m, locale)}`;
    },
    [dayLabels, locale, t],
  );
  const drawingLabel = useCallback(
    (drawing: DrawnSpan | null) => {
      if (!drawing) return "";
      const from = drawing.slot * 30;
      const to = from + drawing.minutes;
      return t("week.drawing", { date: `${dayLabels[drawing.day] ?? ""}, ${timeLabel(from, locale)}\u2013${timeLabel(to, locale)}` });
    },
    [dayLabels, locale, t],
  );
  return { t, locale, dayLabels, slotLabel, allDayLabels, blockLabel, placeLabel, drawingLabel };
}

/**
 * What the drag-and-drop kit announces as a block or a backlog task is picked up, moved and dropped.
 * `currentTarget` is the place under the block: a slot is no target of its own, so a move from slot to
 * slot of one day is announced as the block moves, once for each new place.
 */
export function weekAnnouncements(
  t: Translate,
  placeLabel: (target: TargetData) => string,
  currentTarget: () => TargetData | null,
): Announcements {
  const textOf = (data: unknown) => (isBlockDragData(data) || isBacklogDragData(data) ? data.text : "");
  let announced: string | null = null;
  const overNow = (active: { data: { current?: unknown } }, overId: unknown): string | undefined => {
    if (overId === BACKLOG_TARGET_ID) {
      if (announced === BACKLOG_TARGET_ID) return undefined;
      announced = BACKLOG_TARGET_ID;
      return isBlockDragData(active.data.current) ? t("week.backlogDrop") : undefined;
    }
    const target = overId == null ? null : currentTarget();
    const key = target ? `${target.day} ${target.time ?? ""}` : null;
    if (key === announced) return undefined;
    announced = key;
    return target ? t("week.dragOver", { name: textOf(active.data.current), date: placeLabel(target) }) : undefined;
  };
  return {
    onDragStart: ({ active: a }) => {
      announced = null;
      return t("week.dragPickedUp", { name: textOf(a.data.current) });
    },
    onDragMove: ({ active: a, over: o }) => overNow(a, o?.id),
    onDragOver: ({ active: a, over: o }) => overNow(a, o?.id),
    onDragEnd: ({ active: a, over: o }) => {
      if (o?.id === BACKLOG_TARGET_ID && isBlockDragData(a.data.current)) return t("week.undoUnplanned", { name: textOf(a.data.current) });
      const target = o ? currentTarget() : null;
      return target
        ? t("week.dragDropped", { name: textOf(a.data.current), date: placeLabel(target) })
        : t("week.dragNotMoved", { name: textOf(a.data.current) });
    },
    onDragCancel: ({ active: a }) => t("week.dragNotMoved", { name: textOf(a.data.current) }),
  };
}
