// Which drop target a block dragged over the week planner is over.
//
// The targets are the half-hour slots of the time grid and the all-day cells. Of the targets that the
// dragged block's rectangle intersects: when none is a slot, they are all taken as they are (the
// all-day cells); otherwise the slots whose column holds the block's horizontal centre are kept (all
// the intersecting slots when none does), and the one whose top is nearest to the block's top wins, the
// first found on a tie. Slots scrolled out of the grid's view are not under the block.

import type { ClientRect, Collision, CollisionDetection, UniqueIdentifier } from "@dnd-kit/core";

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
 * can be seen (the grid's scrolling viewport); slots outside it do not count.
 */
export function targetsUnderBlock(
  block: RectLike,
  targets: readonly DropTargetRect[],
  slotView?: RectLike | null,
): UniqueIdentifier[] {
  const hit: DropTargetRect[] = [];
  for (const target of targets) {
    const rect = target.kind === "slot" && slotView ? clip(target.rect, slotView) : target.rect;
    if (rect && intersects(block, rect)) hit.push(target);
  }
  const slots = hit.filter((target) => target.kind === "slot");
  if (slots.length === 0) return hit.map((target) => target.id);

  const centre = (block.left + block.right) / 2;
  const inColumn = slots.filter((slot) => slot.rect.left <= centre && centre < slot.rect.right);
  const candidates = inColumn.length > 0 ? inColumn : slots;
  let best = candidates[0];
  for (const slot of candidates) {
    if (Math.abs(slot.rect.top - block.top) < Math.abs(best.rect.top - block.top)) best = slot;
  }
  return [best.id];
}

function plainRect(rect: ClientRect): RectLike {
  return { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom };
}

/** The rule as the drag-and-drop kit's collision detection; `slotView` is read at each move. */
export function weekCollisionDetection(slotView: () => RectLike | null): CollisionDetection {
  return ({ collisionRect, droppableRects, droppableContainers }) => {
    const targets: DropTargetRect[] = [];
    const containers = new Map<UniqueIdentifier, (typeof droppableContainers)[number]>();
    for (const container of droppableContainers) {
      const kind = targetKindOf(container.id);
      const rect = droppableRects.get(container.id);
      if (!kind || !rect) continue;
      targets.push({ id: container.id, kind, rect: plainRect(rect) });
      containers.set(container.id, container);
    }
    const ids = targetsUnderBlock(plainRect(collisionRect), targets, slotView());
    return ids.map(
      (id, index): Collision => ({ id, data: { droppableContainer: containers.get(id), value: index } }),
    );
  };
}
