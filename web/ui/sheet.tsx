import { X } from "lucide-react";
import { Dialog as SheetPrimitive } from "radix-ui";
import type { ComponentProps } from "react";
import { cn } from "./cn";
import { InDialogContext } from "./in-dialog";
import { outsideKeepOpenArea } from "./keep-open-area";

export const Sheet = SheetPrimitive.Root;
export const SheetTitle = SheetPrimitive.Title;
export const SheetDescription = SheetPrimitive.Description;

/**
 * A panel that slides in from the left edge over a dimmed page, with a close button labelled `closeLabel`;
 * the toasts at the bottom of the window do not close it.
 */
export function SheetContent({
  className,
  children,
  closeLabel,
  onInteractOutside,
  ...props
}: ComponentProps<typeof SheetPrimitive.Content> & { closeLabel: string }) {
  return (
    <SheetPrimitive.Portal>
      <SheetPrimitive.Overlay className="fixed inset-0 z-50 bg-black/50" />
      <SheetPrimitive.Content
        data-slot="sheet-content"
        className={cn(
          "fixed inset-y-0 left-0 z-50 flex h-full flex-col border-r bg-background shadow-lg transition-transform",
          className,
        )}
        onInteractOutside={outsideKeepOpenArea(onInteractOutside)}
        {...props}
      >
        <InDialogContext.Provider value={true}>{children}</InDialogContext.Provider>
        <SheetPrimitive.Close className="absolute top-3 right-3 rounded-sm p-1 opacity-70 hover:opacity-100">
          <X className="size-4" aria-hidden="true" />
          <span className="sr-only">{closeLabel}</span>
        </SheetPrimitive.Close>
      </SheetPrimitive.Content>
    </SheetPrimitive.Portal>
  );
}
