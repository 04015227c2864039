import { useDraggable } from "@dnd-kit/core";
import { Check } from "lucide-react";
import {
  createContext,
  memo,
  useContext,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type KeyboardEvent,
  type MouseEvent,
  type PointerEvent,
  type SyntheticEvent,
} from "react";
import { roleTint } from "@/areas/roles";
import { ELEMENT_TIMING_ATTRIBUTE } from "@/core/first-screen";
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
import { DEFAULT_DURATION, HOUR_PX, LINE_PX, MIN_DRAWN_PX, blockLines, type PlacedBlock, type WeekItem } from "./layout";
import { resizeBounds, resizedByDrag, resizedBySteps } from "./resize";

/** What a block can do besides opening and moving: completing its occurrence and changing its length. */
export interface BlockActions {
  /** Flips whether the block is done (its occurrence, or its task when that is not completed per occurrence). */
  onComplete: (item: WeekItem) => void;
  /** Gives a timed binding a new length in minutes, by the block's lower edge or from the keyboard. */
  onResize: (item: WeekItem, durationMinutes: number, by: "pointer" | "keyboard") => void;
  /** The accessible name of a block's check target. */
  completeLabel: (item: WeekItem) => string;
  /** Called when a resize by pointer ends, so that the click it ends with opens nothing. */
  onResizeEnd: () => void;
}

export const BlockActionsContext = createContext<BlockActions | null>(null);

/** The stored length of a binding: its duration, or 30 minutes for a timed one of 0. */
export function bindingLength(item: WeekItem): number {
  return item.binding.durationMinutes > 0 ? item.binding.durationMinutes : DEFAULT_DURATION;
}

function bindingStartMinutes(item: WeekItem): number {
  const m = /^(\d{1,2}):(\d{2})/.exec(item.binding.time ?? "");
  return m ? Number(m[1]) * 60 + Number(m[2]) : 0;
}

const stop = (event: SyntheticEvent) => event.stopPropagation();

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

/** The dark theme's page background (`--background` of `.dark`), which a block's fill is mixed into there. */
const DARK_PAGE: readonly number[] = [10, 10, 10];

function rgbOf(color: string): number[] | null {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(color.trim());
  return m ? [m[1], m[2], m[3]].map((hex) => parseInt(hex, 16)) : null;
}

/** Relative luminance of an sRGB colour, as contrast ratios are reckoned. */
export function luminance(rgb: readonly number[]): number {
  const [r, g, b] = rgb.map((c) => {
    const v = c / 255;
    return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** The fill of a block in the dark theme: `share` of the colour mixed into the dark page. */
export function darkFill(color: string, share: number): number[] | null {
  const rgb = rgbOf(color);
  return rgb && rgb.map((c, i) => c * share + DARK_PAGE[i] * (1 - share));
}

/**
 * The text colour of a block in the dark theme: black or white, whichever stands out more on its fill
 * (light role colours mixed half into the dark page give mid tones on which the theme's light text is weak).
 */
export function darkInk(color: string, share: number): string {
  const fill = darkFill(color, share);
  if (!fill) return "var(--foreground)";
  const l = luminance(fill);
  return 1.05 / (l + 0.05) >= (l + 0.05) / 0.05 ? "#ffffff" : "#000000";
}

/**
 * Fill, outline and dark-theme text colour of a block: the colour mixed 50 % into the page (25 % for a
 * generated occurrence) in both themes; pair it with `BLOCK_INK_CLASS`.
 */
export function blockColors(color: string, virtual: boolean): CSSProperties {
  const share = virtual ? 0.25 : 0.5;
  return {
    backgroundColor: roleTint(color, share),
    borderColor: color,
    borderStyle: virtual ? "dashed" : "solid",
    ["--block-ink" as string]: darkInk(color, share),
  };
}

/** In the dark theme a block's text takes the colour that reads best on its fill. */
export const BLOCK_INK_CLASS = "dark:text-[var(--block-ink)]";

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
/** The name under which the browser times the paint of a block's text: the week's first paint is that of a task. */
export const FIRST_TASK_TIMING = "week-task";

export function BlockFace({ item, lines, duration }: BlockFaceProps) {
  const { task, binding } = item;
  const done = isBindingShownDone(binding, task);
  return (
    <span
      className={cn(
        "block overflow-hidden px-1.5 text-left text-xs break-normal",
        duration === null ? "py-0.5" : insetClass(duration),
      )}
    >
      <span
        {...{ [ELEMENT_TIMING_ATTRIBUTE]: FIRST_TASK_TIMING }}
        className={cn("block overflow-hidden", done && "text-foreground/75 line-through dark:text-inherit")}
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

/** A length being changed by the pointer: the length shown while the edge is held. */
interface LiveLength {
  duration: number;
}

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
  const actions = useContext(BlockActionsContext);
  const [live, setLive] = useState<LiveLength | null>(null);
  /** The lengths asked for key by key, and the binding as drawn at the last press. */
  const keySteps = useRef<{ binding: WeekItem["binding"]; asked: number[] } | null>(null);
  const virtual = isVirtualBinding(item.binding);
  // While its lower edge is held the block shows the length it will get.
  const extra = live && placed ? ((live.duration - bindingLength(item)) / 60) * HOUR_PX : 0;
  const drawnHeight = placed ? Math.max(MIN_DRAWN_PX, placed.drawnHeight + extra) : undefined;
  const shownLines = placed && extra !== 0 && drawnHeight !== undefined ? blockLines(drawnHeight, (duration ?? 0) + extra) : lines;
  const style: CSSProperties = {
    ...blockColors(color, virtual),
    ...(drawnHeight !== undefined ? { height: drawnHeight } : {}),
    opacity: isDragging ? 0.4 : item.binding.pending ? 0.6 : undefined,
    // A binding cut at midnight: the cut edges are dashed, like a continuation.
    ...("continued" in item && item.continued ? { borderTopStyle: "dashed" as const } : {}),
    ...("continues" in item && item.continues ? { borderBottomStyle: "dashed" as const } : {}),
  };
  const frame: CSSProperties | undefined = placed
    ? {
        position: "absolute",
        top: placed.drawnTop,
        height: drawnHeight,
        left: `calc(${placed.left}% + 1px)`,
        width: `calc(${placed.width}% - 3px)`,
        zIndex: live ? 35 : 10 + placed.depth,
      }
    : undefined;
  const click = (event: MouseEvent) => {
    event.stopPropagation();
    onOpen(item);
  };
  // Shift with the up or down arrow shortens or lengthens a timed block by a quarter hour.
  const resizable = Boolean(placed && item.binding.time && actions);
  const keyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (resizable && actions && event.shiftKey && (event.key === "ArrowUp" || event.key === "ArrowDown")) {
      event.preventDefault();
      event.stopPropagation();
      // Keys pressed faster than the block is drawn anew go on from the length asked for last: the block
      // still shows the binding of the last press, or one of the lengths asked for on the way.
      const shown = bindingLength(item);
      const steps = keySteps.current;
      const last = steps?.asked[steps.asked.length - 1];
      const behind = steps !== null && last !== shown && (steps.binding === item.binding || steps.asked.includes(shown));
      const current = behind && last !== undefined ? last : shown;
      const next = resizedBySteps(current, event.key === "ArrowDown" ? 1 : -1, resizeBounds(bindingStartMinutes(item), current));
      if (next !== current) {
        keySteps.current = { binding: item.binding, asked: behind && steps ? [...steps.asked, next] : [next] };
        actions.onResize(item, next, "keyboard");
      }
      return;
    }
    listeners?.onKeyDown?.(event);
  };
  const done = isBindingShownDone(item.binding, item.task);
  // The rest of a binding cut at midnight is not where it is completed or resized.
  const rest = "continued" in item && item.continued === true;
  const endsHere = !("continues" in item && item.continues);
  return (
    <div
      data-block-frame={id}
      className={cn("group/block", placed ? "" : "relative w-full", placed && placed.depth > 0 && "rounded-md shadow-md")}
      style={frame}
    >
      <button
        ref={setNodeRef}
        type="button"
        {...attributes}
        {...listeners}
        onKeyDown={keyDown}
        aria-label={label}
        data-block={id}
        data-virtual={virtual || undefined}
        data-pending={item.binding.pending || undefined}
        data-done={done || undefined}
        onClick={click}
        className={cn(
          // The text starts at the block's top (a button would centre it).
          "flex w-full touch-manipulation flex-col items-stretch justify-start overflow-hidden rounded-md border text-foreground outline-none select-none focus-visible:ring-2 focus-visible:ring-ring",
          BLOCK_INK_CLASS,
        )}
        style={style}
      >
        <BlockFace item={item} lines={shownLines} duration={duration} />
      </button>
      {actions && !rest && !isDragging ? (
        <button
          type="button"
          aria-label={actions.completeLabel(item)}
          aria-pressed={done}
          data-complete={id}
          onClick={(event) => {
            event.stopPropagation();
            actions.onComplete(item);
          }}
          onMouseDown={stop}
          onTouchStart={stop}
          onKeyDown={stop}
          className={cn(
            "absolute top-0.5 right-0.5 z-[1] flex size-4 items-center justify-center rounded-full border border-foreground/50 bg-background/85 text-foreground opacity-0 outline-none",
            "group-focus-within/block:opacity-100 group-hover/block:opacity-100 focus-visible:opacity-100 focus-visible:ring-2 focus-visible:ring-ring pointer-coarse:opacity-100",
            done && "border-green-700 bg-green-700 text-white dark:border-green-400 dark:bg-green-400 dark:text-black",
          )}
        >
          {done ? <Check aria-hidden="true" className="size-3" strokeWidth={3} /> : null}
        </button>
      ) : null}
      {resizable && actions && endsHere && !isDragging ? (
        <ResizeEdge item={item} onLive={setLive} actions={actions} />
      ) : null}
    </div>
  );
});

/** The lower edge of a timed block: held and dragged (mouse, pen or finger), it changes the block's length. */
function ResizeEdge({
  item,
  actions,
  onLive,
}: {
  item: WeekItem;
  actions: BlockActions;
  onLive: (live: LiveLength | null) => void;
}) {
  const drag = useRef<{ pointer: number; y: number; duration: number; next: number } | null>(null);
  const down = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    const duration = bindingLength(item);
    drag.current = { pointer: event.pointerId, y: event.clientY, duration, next: duration };
    onLive({ duration });
  };
  const move = (event: PointerEvent<HTMLDivElement>) => {
    const state = drag.current;
    if (!state || state.pointer !== event.pointerId) return;
    const next = resizedByDrag(state.duration, event.clientY - state.y, resizeBounds(bindingStartMinutes(item), state.duration));
    if (next !== state.next) {
      state.next = next;
      onLive({ duration: next });
    }
  };
  const up = (event: PointerEvent<HTMLDivElement>) => {
    const state = drag.current;
    if (!state || state.pointer !== event.pointerId) return;
    drag.current = null;
    onLive(null);
    actions.onResizeEnd();
    if (state.next !== state.duration) actions.onResize(item, state.next, "pointer");
  };
  const cancel = () => {
    drag.current = null;
    onLive(null);
  };
  return (
    <div
      aria-hidden="true"
      data-resize-edge=""
      onPointerDown={down}
      onPointerMove={move}
      onPointerUp={up}
      onPointerCancel={cancel}
      onMouseDown={stop}
      onTouchStart={stop}
      onClick={stop}
      className="absolute inset-x-0 -bottom-0.5 z-[1] h-2 cursor-ns-resize touch-none pointer-coarse:h-3"
    />
  );
}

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
