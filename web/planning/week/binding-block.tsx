import { useDraggable } from "@dnd-kit/core";
import { memo, useMemo, type CSSProperties, type MouseEvent } from "react";
import { roleTint } from "@/areas/roles";
import { useT } from "@/core/i18n";
import {
  COMPLETED_OCCURRENCE_MARK,
  Priority,
  PriorityMark,
  isBindingShownDone,
  isVirtualBinding,
  showsCompletedMark,
} from "@/planning/tasks";
import { cn } from "@/ui/cn";
import { DEFAULT_DURATION, LINE_PX, type PlacedBlock, type WeekItem } from "./layout";

/** What a dragged block carries. */
export interface BlockDragData {
  type: "binding";
  item: WeekItem;
  /** Drawn duration in minutes (30 for an all-day block). */
  duration: number;
  color: string;
  lines: number;
  /** The block's text, for announcements. */
  text: string;
}

export function isBlockDragData(value: unknown): value is BlockDragData {
  return typeof value === "object" && value !== null && (value as BlockDragData).type === "binding";
}

/**
 * Fill and outline of a block: the colour mixed 50 % into the page (25 % for a generated occurrence).
 * In the dark theme a stored block's fill takes 30 %, so that light text keeps its contrast on the
 * light role colours; pair it with `BLOCK_FILL_CLASS`.
 */
export function blockColors(color: string, virtual: boolean): CSSProperties {
  return {
    backgroundColor: virtual ? roleTint(color, 0.25) : `color-mix(in srgb, ${color} var(--block-fill), var(--background))`,
    borderColor: color,
    borderStyle: virtual ? "dashed" : "solid",
  };
}

/** The share of the role colour in a stored block's fill, by theme. */
export const BLOCK_FILL_CLASS = "[--block-fill:50%] dark:[--block-fill:30%]";

/** Vertical inside space by length: none below 30 minutes, 6 px at 30, 8 px above. */
function insetClass(duration: number): string {
  if (duration < 30) return "py-0";
  if (duration === 30) return "py-[3px]";
  return "py-1";
}

export interface BlockFaceProps {
  item: WeekItem;
  lines: number;
  /** Drawn duration (decides the inset); all-day blocks are one compact line. */
  duration: number | null;
}

/** The inside of a block: completion mark, priority mark and the text cut to the lines that fit. */
export function BlockFace({ item, lines, duration }: BlockFaceProps) {
  const { task, binding } = item;
  const done = isBindingShownDone(binding, task);
  return (
    <span
      className={cn(
        "block overflow-hidden px-1.5 text-left text-xs break-words",
        duration === null ? "py-0.5" : insetClass(duration),
      )}
    >
      <span
        className={cn("block overflow-hidden", done && "text-foreground/75 line-through")}
        style={{
          lineHeight: `${LINE_PX}px`,
          display: "-webkit-box",
          WebkitBoxOrient: "vertical",
          WebkitLineClamp: lines,
          maxHeight: lines * LINE_PX,
        }}
      >
        {showsCompletedMark(binding, task) ? <span className="text-green-600">{COMPLETED_OCCURRENCE_MARK}</span> : null}
        {task.priority !== Priority.Normal ? (
          <PriorityMark priority={task.priority} titled className="mr-0.5 inline size-3 align-[-2px]" />
        ) : null}
        {task.text}
      </span>
    </span>
  );
}

export interface DraggableBlockProps {
  id: string;
  item: WeekItem;
  color: string;
  lines: number;
  /** Drawn duration in minutes; null for an all-day block. */
  duration: number | null;
  /** A timed block's place in its day column; none for an all-day block. */
  placed?: PlacedBlock;
  /** Accessible name: the text with the block's time. */
  label: string;
  onOpen: (item: WeekItem) => void;
}

type DraggableParts = Pick<ReturnType<typeof useDraggable>, "setNodeRef" | "listeners" | "isDragging"> & {
  attributes: Partial<ReturnType<typeof useDraggable>["attributes"]>;
};

/**
 * The block's button. The drag-and-drop kit re-renders every draggable whenever the target under a
 * dragged block changes; what it hands over stays the same then, so this part is skipped.
 */
const BlockButton = memo(function BlockButton({
  id,
  item,
  color,
  lines,
  duration,
  placed,
  label,
  onOpen,
  setNodeRef,
  attributes,
  listeners,
  isDragging,
}: DraggableBlockProps & DraggableParts) {
  const virtual = isVirtualBinding(item.binding);
  const style: CSSProperties = {
    ...blockColors(color, virtual),
    ...(placed
      ? {
          position: "absolute",
          top: placed.drawnTop,
          height: placed.drawnHeight,
          left: `calc(${placed.left}% + 1px)`,
          width: `calc(${placed.width}% - 3px)`,
          zIndex: 10 + placed.depth,
        }
      : {}),
    opacity: isDragging ? 0.4 : item.binding.pending ? 0.6 : undefined,
    // A binding cut at midnight: the cut edges are dashed, like a continuation.
    ...("continued" in item && item.continued ? { borderTopStyle: "dashed" as const } : {}),
    ...("continues" in item && item.continues ? { borderBottomStyle: "dashed" as const } : {}),
  };
  const click = (event: MouseEvent) => {
    event.stopPropagation();
    onOpen(item);
  };
  return (
    <button
      ref={setNodeRef}
      type="button"
      {...attributes}
      {...listeners}
      aria-label={label}
      data-block={id}
      data-virtual={virtual || undefined}
      data-pending={item.binding.pending || undefined}
      onClick={click}
      className={cn(
        // The text starts at the block's top (a button would centre it).
        "flex touch-manipulation flex-col items-stretch justify-start overflow-hidden rounded-md border text-foreground outline-none select-none focus-visible:ring-2 focus-visible:ring-ring",
        BLOCK_FILL_CLASS,
        !placed && "w-full",
        placed && placed.depth > 0 && "shadow-md",
      )}
      style={style}
    >
      <BlockFace item={item} lines={lines} duration={duration} />
    </button>
  );
});

/** A binding on the calendar: drawn in place, dragged to another slot or day, opened by a click. */
export const DraggableBlock = memo(function DraggableBlock(props: DraggableBlockProps) {
  const { id, item, duration, color, lines } = props;
  const data = useMemo<BlockDragData>(
    () => ({ type: "binding", item, duration: duration ?? DEFAULT_DURATION, color, lines, text: item.task.text }),
    [item, duration, color, lines],
  );
  const { t } = useT();
  // The rest of a binding cut at midnight opens it, but is not dragged: the binding moves by its first part.
  const rest = "continued" in item && item.continued === true;
  const { setNodeRef, attributes, listeners, isDragging } = useDraggable({
    id,
    data,
    disabled: rest,
    attributes: { roleDescription: t("common.draggable") },
  });
  if (rest) return <BlockButton {...props} setNodeRef={setNodeRef} attributes={{}} listeners={undefined} isDragging={false} />;
  return <BlockButton {...props} setNodeRef={setNodeRef} attributes={attributes} listeners={listeners} isDragging={isDragging} />;
});
