import { useState } from "react";
import { isBindingShownDone } from "../tasks";
import { Popover, PopoverContent, PopoverTrigger } from "@/ui/popover";
import { cn } from "@/ui/cn";
import { BLOCK_INK_CLASS, blockColors } from "./binding-block";
import { OverflowMarkButton, type OverflowPartProps } from "./overflow-mark";

/** A busy hour's "+N" with the list of the hour's blocks it opens. */
export function OverflowList({ mark, startHour, blockLabel, onOpen, openAtOnce }: OverflowPartProps) {
  const [open, setOpen] = useState(openAtOnce);
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <OverflowMarkButton mark={mark} startHour={startHour} />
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
                    BLOCK_INK_CLASS,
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
}
