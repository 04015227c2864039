import { memo, useState } from "react";
import { useT } from "@/core/i18n";
import { clockLabel } from "../calendar";
import { isBindingShownDone } from "../tasks";
import { Popover, PopoverContent, PopoverTrigger } from "@/ui/popover";
import { cn } from "@/ui/cn";
import { BLOCK_FILL_CLASS, blockColors } from "./binding-block";
import { MIN_DRAWN_PX, type OverflowMark, type WeekItem } from "./layout";

export interface OverflowButtonProps {
  mark: OverflowMark;
  startHour: number;
  blockLabel: (item: WeekItem) => string;
  onOpen: (item: WeekItem) => void;
}

/** A busy hour's "+N": the number of blocks that do not fit side by side; it opens the hour's list. */
export const OverflowButton = memo(function OverflowButton({ mark, startHour, blockLabel, onOpen }: OverflowButtonProps) {
  const { t, locale } = useT();
  const [open, setOpen] = useState(false);
  const minutes = startHour * 60 + mark.top;
  const time = clockLabel(new Date(2000, 0, 1, Math.floor(minutes / 60), Math.round(minutes % 60)), locale);
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <button
          type="button"
          data-overflow={mark.id}
          aria-label={t("week.moreBlocks", { n: mark.hidden, date: time })}
          onClick={(event) => event.stopPropagation()}
          className="absolute flex items-start justify-center rounded-md border border-border bg-background/90 pt-0.5 text-[11px] font-medium text-foreground shadow-sm outline-none hover:bg-muted focus-visible:ring-2 focus-visible:ring-ring"
          style={{
            top: mark.top + 1,
            height: Math.max(MIN_DRAWN_PX, mark.height - 2),
            left: `calc(${mark.left}% + 1px)`,
            width: `calc(${mark.width}% - 2px)`,
            zIndex: 10 + mark.depth,
          }}
        >
          +{mark.hidden}
        </button>
      </PopoverTrigger>
      <PopoverContent align="start" className="w-64 p-1.5" onClick={(event) => event.stopPropagation()}>
        <ul className="flex max-h-72 flex-col gap-1 overflow-y-auto">
          {mark.blocks.map((block) => {
            const done = isBindingShownDone(block.item.binding, block.item.task);
            return (
              <li key={block.id}>
                <button
                  type="button"
                  aria-label={blockLabel(block.item)}
                  className={cn(
                    "w-full truncate rounded-md border px-2 py-1 text-left text-xs text-foreground outline-none focus-visible:ring-2 focus-visible:ring-ring",
                    BLOCK_FILL_CLASS,
                    done && "line-through",
                  )}
                  style={blockColors(block.color, block.item.binding.isVirtual)}
                  onClick={() => {
                    setOpen(false);
                    onOpen(block.item);
                  }}
                >
                  {block.item.task.text}
                </button>
              </li>
            );
          })}
        </ul>
      </PopoverContent>
    </Popover>
  );
});
