// Moving a picked-up block with the arrow keys: up and down by one half-hour slot (up from the first
// slot into the all-day row, down from there to the first slot in view), left and right to the same
// slot of the neighbouring day, and right from Sunday onto the backlog when it is open. The block is put
// where the drop rule finds that target: its top on the
// slot's top (or wholly inside the all-day cell, above the grid) and its centre on the column's centre.
// A slot's rectangle follows from its day column's: the slots are stacked from the column's top.

import type { KeyboardCoordinateGetter, UniqueIdentifier } from "@dnd-kit/core";
import { BACKLOG_TARGET_ID } from "./backlog-drag";
import { allDayTargetId, dayTargetId, slotTargetId, type RectLike } from "./collision";
import { SLOT_PX } from "./layout";

export type KeyboardPlace = { kind: "slot"; day: number; slot: number } | { kind: "allday"; day: number };

export function parseTargetId(id: UniqueIdentifier | null | undefined): KeyboardPlace | null {
  if (id == null) return null;
  const text = String(id);
  let m = /^slot-(\d+)-(\d+)$/.exec(text);
  if (m) return { kind: "slot", day: Number(m[1]), slot: Number(m[2]) };
  m = /^allday-(\d+)$/.exec(text);
  if (m) return { kind: "allday", day: Number(m[1]) };
  return null;
}

export function placeId(place: KeyboardPlace): string {
  return place.kind === "slot" ? slotTargetId(place.day, place.slot) : allDayTargetId(place.day);
}

/**
 * The place an arrow key leads to from `from`, among the targets that exist (`has`); null when the key
 * leads nowhere. `firstSlotInView` gives the slot to enter the grid at from the all-day row.
 */
export function nextPlace(
  from: KeyboardPlace,
  code: string,
  has: (id: string) => boolean,
  firstSlotInView: (day: number) => number | null,
): KeyboardPlace | null {
  const candidate = (place: KeyboardPlace | null) => (place && has(placeId(place)) ? place : null);
  if (from.kind === "allday") {
    if (code === "ArrowLeft") return candidate({ kind: "allday", day: from.day - 1 });
    if (code === "ArrowRight") return candidate({ kind: "allday", day: from.day + 1 });
    if (code === "ArrowDown") {
      const slot = firstSlotInView(from.day);
      return slot === null ? null : candidate({ kind: "slot", day: from.day, slot });
    }
    return null;
  }
  switch (code) {
    case "ArrowUp":
      return candidate({ ...from, slot: from.slot - 1 }) ?? candidate({ kind: "allday", day: from.day });
    case "ArrowDown":
      return candidate({ ...from, slot: from.slot + 1 });
    case "ArrowLeft":
      return candidate({ ...from, day: from.day - 1 });
    case "ArrowRight":
      return candidate({ ...from, day: from.day + 1 });
    default:
      return null;
  }
}

/**
 * The arrow-key movement as the drag-and-drop kit's coordinate getter. `slotView` is the grid's visible
 * area; `slotRange` the first and last slot of the grid; `currentPlace` where the block is now (null
 * before it has been over a slot or an all-day cell, or while it is over the backlog); `startPlace`
 * where it stands before that.
 */
export function weekKeyboardCoordinates(
  slotView: () => RectLike | null,
  slotRange: () => { first: number; last: number },
  currentPlace: () => KeyboardPlace | null,
  startPlace: (activeId: UniqueIdentifier) => KeyboardPlace | null,
): KeyboardCoordinateGetter {
  return (event, { active, context }) => {
    const { collisionRect, droppableRects } = context;
    if (!collisionRect) return undefined;
    if (!["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight"].includes(event.code)) return undefined;
    event.preventDefault();
    const from = currentPlace() ?? startPlace(active);
    if (!from) return undefined;
    const view = slotView();
    const { first, last } = slotRange();
    const rectOf = (place: KeyboardPlace) => {
      if (place.kind === "allday") return droppableRects.get(allDayTargetId(place.day)) ?? null;
      const column = droppableRects.get(dayTargetId(place.day));
      if (!column || place.slot < first || place.slot > last) return null;
      const top = column.top + (place.slot - first) * SLOT_PX;
      return { left: column.left, width: column.width, top, height: SLOT_PX, bottom: top + SLOT_PX };
    };
    const firstSlotInView = (day: number): number | null => {
      const column = droppableRects.get(dayTargetId(day));
      if (!column) return null;
      const slot = view ? first + Math.max(0, Math.ceil((view.top - 1 - column.top) / SLOT_PX)) : first;
      return slot <= last ? slot : null;
    };
    const has = (id: string) => {
      const place = parseTargetId(id);
      return place !== null && rectOf(place) !== null;
    };
    const next = nextPlace(from, event.code, has, firstSlotInView);
    // Right of Sunday lies the backlog, when it is open.
    const backlog = droppableRects.get(BACKLOG_TARGET_ID);
    if (!next && backlog && event.code === "ArrowRight" && from.day === 6) {
      return { x: backlog.left + backlog.width / 2 - collisionRect.width / 2, y: backlog.top + backlog.height / 2 - collisionRect.height / 2 };
    }
    if (!next) return undefined;
    const rect = rectOf(next);
    if (!rect) return undefined;
    const x = rect.left + rect.width / 2 - collisionRect.width / 2;
    const y = next.kind === "slot" ? rect.top : rect.bottom - collisionRect.height - 1;
    return { x, y };
  };
}
