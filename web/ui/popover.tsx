import { Popover as PopoverPrimitive } from "radix-ui";
import type { ComponentProps } from "react";
import { cn } from "./cn";
import { outsideKeepOpenArea } from "./keep-open-area";

export const Popover = PopoverPrimitive.Root;
export const PopoverTrigger = PopoverPrimitive.Trigger;
export const PopoverAnchor = PopoverPrimitive.Anchor;

/** A floating panel by its trigger; an outside click or focus closes it, except on the toasts at the bottom of the window. */
export function PopoverContent({
  className,
  align = "center",
  sideOffset = 4,
  onInteractOutside,
  ...props
}: ComponentProps<typeof PopoverPrimitive.Content>) {
  return (
    <PopoverPrimitive.Portal>
      <PopoverPrimitive.Content
        data-slot="popover-content"
        align={align}
        sideOffset={sideOffset}
        className={cn("z-50 w-72 rounded-md border bg-popover p-4 text-popover-foreground shadow-md outline-none", className)}
        onInteractOutside={outsideKeepOpenArea(onInteractOutside)}
        {...props}
      />
    </PopoverPrimitive.Portal>
  );
}
