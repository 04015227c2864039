import { X } from "lucide-react";
import { Dialog as DialogPrimitive } from "radix-ui";
import type { ComponentProps } from "react";
import { Button } from "./button";
import { cn } from "./cn";
import { InDialogContext } from "./in-dialog";
import { outsideKeepOpenArea } from "./keep-open-area";

export const Dialog = DialogPrimitive.Root;

export type DialogContentProps = ComponentProps<typeof DialogPrimitive.Content> & {
  /** The label of the close button in the corner; null for a dialog that closes only through its own buttons. */
  closeLabel: string | null;
  /** Classes of the dimmed layer behind the panel (a dialog above another dims less). */
  overlayClassName?: string;
  /** False for a dialog that a click outside leaves open; it closes through its own buttons or Escape. */
  closesOnOutsideClick?: boolean;
};

/**
 * A centred modal panel over a dimmed page, with a close button labelled `closeLabel`. A click outside closes
 * it (unless `onInteractOutside` prevents it), except one on the toasts at the bottom of the window, which
 * never does.
 */
export function DialogContent({
  className,
  children,
  closeLabel,
  overlayClassName,
  closesOnOutsideClick = true,
  onInteractOutside,
  ...props
}: DialogContentProps) {
  return (
    <DialogPrimitive.Portal>
      <DialogPrimitive.Overlay className={cn("fixed inset-0 z-50 bg-black/50", overlayClassName)} />
      <DialogPrimitive.Content
        data-slot="dialog-content"
        className={cn(
          "fixed top-1/2 left-1/2 z-50 grid max-h-[calc(100dvh-2rem)] w-[calc(100%-2rem)] max-w-lg -translate-x-1/2 -translate-y-1/2 gap-4 overflow-y-auto rounded-lg border bg-background p-6 shadow-lg",
          className,
        )}
        onInteractOutside={outsideKeepOpenArea((event) => {
          if (!closesOnOutsideClick) event.preventDefault();
          else onInteractOutside?.(event);
        })}
        {...props}
      >
        <InDialogContext.Provider value={true}>{children}</InDialogContext.Provider>
        {closeLabel !== null ? (
          <DialogPrimitive.Close className="absolute top-4 right-4 rounded-sm opacity-70 transition-opacity hover:opacity-100 focus-visible:ring-2 focus-visible:ring-ring">
            <X className="size-4" aria-hidden="true" />
            <span className="sr-only">{closeLabel}</span>
          </DialogPrimitive.Close>
        ) : null}
      </DialogPrimitive.Content>
    </DialogPrimitive.Portal>
  );
}

export function DialogHeader({ className, ...props }: ComponentProps<"div">) {
  return <div className={cn("flex flex-col gap-1.5 text-left", className)} {...props} />;
}

export function DialogFooter({ className, ...props }: ComponentProps<"div">) {
  return <div className={cn("flex flex-col-reverse gap-2 sm:flex-row sm:justify-end", className)} {...props} />;
}

/** The footer of a dialog's form: an outlined cancel button and the submit button. */
export function DialogFormActions({
  cancelLabel,
  submitLabel,
  onCancel,
  submitDisabled = false,
}: {
  cancelLabel: string;
  submitLabel: string;
  onCancel: () => void;
  submitDisabled?: boolean;
}) {
  return (
    <DialogFooter>
      <Button variant="outlined" onClick={onCancel}>
        {cancelLabel}
      </Button>
      <Button type="submit" disabled={submitDisabled}>
        {submitLabel}
      </Button>
    </DialogFooter>
  );
}

export function DialogTitle({ className, ...props }: ComponentProps<typeof DialogPrimitive.Title>) {
  return <DialogPrimitive.Title className={cn("text-lg font-semibold leading-none", className)} {...props} />;
}

export function DialogDescription({ className, ...props }: ComponentProps<typeof DialogPrimitive.Description>) {
  return <DialogPrimitive.Description className={cn("text-sm text-muted-foreground", className)} {...props} />;
}
