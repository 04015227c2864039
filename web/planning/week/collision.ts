// Which drop target a block dragged over the week planner is over.
//
// The targets are the half-hour slots of the time grid and the all-day cells. Of the targets that the
// dragged block's rectangle intersects: when none is a slot, they are all taken as they are (the
// all-day cells); otherwise the slots whose column holds the pointer are kept (the block's horizontal
// centre when no pointer drives the drag, as from the keyboard; all the intersecting slots when no
// column holds it), and the one whose top is nearest to the block's top wins, the first found on a tie.
// Slots scrolled out of the grid's view are not under the block. A pointer over an all-day cell drops
// there, however far the held block reaches down into the grid.
//
// A slot is no element of its own: the day column is the drop target, and the slot chosen within it
// comes with the collision (`target`), found from the grid's geometry.
//
// The pointer decides the column because the dragged block keeps the width of the column it was picked
// up in: a block grabbed at the right side of today's double-width column would otherwise land a day
// to the left of the pointer.

import type { ClientRect, Collision, CollisionDetection, UniqueIdentifier } from "@dnd-kit/core";
import { BACKLOG_TARGET_ID } from "./backlog-drag";
import { isDayColumnData, isTargetData, slotTargetIn, type TargetData } from "./drop-targets";

export interface RectLike {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export type TargetKind = "slot" | "allday";

export interface DropTargetRect {
  id: UniqueIdentifier;
  kind: TargetKind;
  rect: RectLike;
}

const SLOT_PREFIX = "slot-";
const ALL_DAY_PREFIX = "allday-";
const DAY_PREFIX = "day-";

/** The drop identifier of a day column of the time grid. */
export function dayTargetId(day: number): string {
  return `${DAY_PREFIX}${day}`;
}

/** The day and half-hour of a slot's identifier. */
export function parseSlotTargetId(id: UniqueIdentifier): { day: number; slot: number } | null {
  const m = /^slot-(\d+)-(\d+)$/.exec(String(id));
  return m ? { day: Number(m[1]), slot: Number(m[2]) } : null;
}

/** The drop identifier of a half-hour slot: day index and the slot's half-hour of the day. */
export function slotTargetId(day: number, slot: number): string {
  return `${SLOT_PREFIX}${day}-${slot}`;
}

/** The drop identifier of a day's all-day cell. */
export function allDayTargetId(day: number): string {
  return `${ALL_DAY_PREFIX}${day}`;
}

export function targetKindOf(id: UniqueIdentifier): TargetKind | null {
  const text = String(id);
  if (text.startsWith(SLOT_PREFIX)) return "slot";
  if (text.startsWith(ALL_DAY_PREFIX)) return "allday";
  return null;
}

function intersects(a: RectLike, b: RectLike): boolean {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

function clip(rect: RectLike, view: RectLike): RectLike | null {
  const clipped = {
    left: Math.max(rect.left, view.left),
    top: Math.max(rect.top, view.top),
    right: Math.min(rect.right, view.right),
    bottom: Math.min(rect.bottom, view.bottom),
  };
  return clipped.left < clipped.right && clipped.top < clipped.bottom ? clipped : null;
}

/**
 * The targets a dragged block is over, best first: all intersecting all-day cells when no slot
 * intersects, else the one chosen slot. `slotView`, when given, is the part of the page in which slots
 * can be seen (the grid's scrolling viewport); slots outside it do not count. `pointer`, when given, is
 * where the pointer is: an all-day cell under it is the target.
 */
export function targetsUnderBlock(
  block: RectLike,
  targets: readonly DropTargetRect[],
  slotView?: RectLike | null,
  pointerX?: number | null,
  pointer?: { x: number; y: number } | null,
): UniqueIdentifier[] {
  if (pointer) {
    const { x, y } = pointer;
    const cell = targets.find(
      (target) => target.kind === "allday" && target.rect.left <= x && x < target.rect.right && target.rect.top <= y && y < target.rect.bottom,
    );
    if (cell) return [cell.id];
  }
  const hit: DropTargetRect[] = [];
  for (const target of targets) {
    const rect = target.kind === "slot" && slotView ? clip(target.rect, slotView) : target.rect;
    if (rect && intersects(block, rect)) hit.push(target);
  }
  const slots = hit.filter((target) => target.kind === "slot");
  if (slots.length === 0) return hit.map((target) => target.id);

  const centre = (block.left + block.right) / 2;
  const inColumnOf = (x: number) => slots.filter((slot) => slot.rect.left <= x && x < slot.rect.right);
  let inColumn = pointerX != null ? inColumnOf(pointerX) : [];
  if (inColumn.length === 0) inColumn = inColumnOf(centre);
  const candidates = inColumn.length > 0 ? inColumn : slots;
  let best = candidates[0];
  for (const slot of candidates) {
    if (Math.abs(slot.rect.top - block.top) < Math.abs(best.rect.top - block.top)) best = slot;
  }
  return [best.id];
}

/**
 * Where the time grid's slots are right now: the day columns' horizontal extents, the top of the first
 * slot and the slot height, and the grid's visible area. The slots form a regular grid, so the ones a
 * block intersects follow from this without measuring every slot.
 */
export interface SlotGeometry {
  columns: readonly { day: number; left: number; right: number }[];
  /** Top of slot `firstSlot`. */
  top: number;
  firstSlot: number;
  lastSlot: number;
  slotPx: number;
  /** The grid's visible area; slots outside it are hidden by scrolling. */
  view: RectLike;
}

/** The slots, with their rectangles, that a block intersects within the grid's visible area. */
export function slotsUnderBlock(block: RectLike, grid: SlotGeometry): DropTargetRect[] {
  const top = Math.max(block.top, grid.view.top);
  const bottom = Math.min(block.bottom, grid.view.bottom);
  if (!(top < bottom)) return [];
  const from = Math.max(grid.firstSlot, grid.firstSlot + Math.floor((top - grid.top) / grid.slotPx));
  const to = Math.min(grid.lastSlot, grid.firstSlot + Math.ceil((bottom - grid.top) / grid.slotPx) - 1);
  const out: DropTargetRect[] = [];
  for (const column of grid.columns) {
    if (!(column.left < block.right && block.left < column.right)) continue;
    for (let slot = from; slot <= to; slot++) {
      const slotTop = grid.top + (slot - grid.firstSlot) * grid.slotPx;
      out.push({
        id: slotTargetId(column.day, slot),
        kind: "slot",
        rect: { left: column.left, right: column.right, top: slotTop, bottom: slotTop + grid.slotPx },
      });
    }
  }
  return out;
}

function plainRect(rect: ClientRect): RectLike {
  return { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom };
}

/**
 * The rule as the drag-and-drop kit's collision detection. The slots are found from `grid` (read at each
 * move); only the all-day cells are taken from the kit's measured rectangles.
 */
export function weekCollisionDetection(grid: () => SlotGeometry | null): CollisionDetection {
  return ({ collisionRect, droppableRects, droppableContainers, pointerCoordinates }) => {
    const block = plainRect(collisionRect);
    // Beside the grid, the backlog takes what is dropped over it: where the pointer is, or (from the
    // keyboard) where the block's centre is.
    const backlog = droppableContainers.find((container) => container.id === BACKLOG_TARGET_ID);
    const backlogRect = backlog ? droppableRects.get(backlog.id) : undefined;
    if (backlog && backlogRect) {
      const at = pointerCoordinates ?? { x: (block.left + block.right) / 2, y: (block.top + block.bottom) / 2 };
      const r = plainRect(backlogRect);
      if (r.left <= at.x && at.x < r.right && r.top <= at.y && at.y < r.bottom) {
        return [{ id: backlog.id, data: { droppableContainer: backlog, value: 0 } }];
      }
    }
    const geometry = grid();
    const targets: DropTargetRect[] = geometry ? slotsUnderBlock(block, geometry) : [];
    // A pointer outside the block's reach (the block clipped at the grid's edge) decides nothing.
    const pointerX =
      pointerCoordinates && pointerCoordinates.x >= block.left && pointerCoordinates.x <= block.right ? pointerCoordinates.x : null;
    for (const container of droppableContainers) {
      if (targetKindOf(container.id) !== "allday") continue;
      const rect = droppableRects.get(container.id);
      if (rect) targets.push({ id: container.id, kind: "allday", rect: plainRect(rect) });
    }
    const ids = targetsUnderBlock(block, targets, geometry?.view, pointerX, pointerCoordinates);
    return ids.flatMap((id, index): Collision[] => {
      // A slot is over its day column, which takes the drop.
      const slot = parseSlotTargetId(id);
      const containerId = slot ? dayTargetId(slot.day) : id;
      const droppableContainer = droppableContainers.find((container) => container.id === containerId);
      if (!droppableContainer) return [];
      const data = droppableContainer.data?.current;
      const target = slot ? (isDayColumnData(data) ? slotTargetIn(data, slot.slot) : null) : isTargetData(data) ? data : null;
      return [{ id: containerId, data: { droppableContainer, value: index, target } }];
    });
  };
}

/** The slot or all-day cell a drag is over, from the kit's collisions (the first one wins). */
export function targetOfCollisions(collisions: readonly Collision[] | null | undefined): TargetData | null {
  const target: unknown = collisions?.[0]?.data?.target;
  return isTargetData(target) ? target : null;
}
