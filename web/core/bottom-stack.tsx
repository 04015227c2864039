import type { ReactNode } from "react";
import { UpdatePrompt } from "@/desktop/update-prompt";
import { keepOpenArea } from "@/ui/keep-open-area";

/**
 * Fixed at the bottom centre of the window, above all content: the failure toast and the update prompt.
 *
 * An open modal dialog hides the rest of the page from assistive technology, except live regions. The
 * stack is marked as one (a silent one: its alerts speak for themselves), so a failure reported while
 * the task editor or any other modal dialog is open is still announced, and its text and buttons stay
 * in reach of a screen reader. Pressing Retry or Close there leaves that dialog (or sheet, or popover)
 * open: the stack is a keep-open area.
 */
export function BottomStack({ children }: { children: ReactNode }) {
  return (
    <div
      aria-live="off"
      data-slot="bottom-stack"
      {...keepOpenArea}
      className="pointer-events-none fixed left-1/2 z-[60] flex w-[min(22rem,calc(100vw-2rem))] -translate-x-1/2 flex-col gap-2"
      style={{ bottom: "max(1rem, env(safe-area-inset-bottom))" }}
    >
      {children}
      <UpdatePrompt />
    </div>
  );
}
