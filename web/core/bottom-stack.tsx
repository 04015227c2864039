import { useEffect, type ReactNode } from "react";
import { keepOpenArea } from "@/ui/keep-open-area";
import { lazyPart } from "@/ui/lazy-part";
import { afterFirstScreen } from "./first-screen";

// The update prompt looks for a new version only once the first screen is shown and the browser is idle: its
// code (the service worker's registration and the host's updater with it) is not among what that screen needs.
const updatePrompt = lazyPart(() => import("@/desktop/update-prompt").then((module) => module.UpdatePrompt), {
  needed: () => false,
});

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
  useEffect(() => afterFirstScreen(() => void updatePrompt.preload()), []);
  return (
    <div
      aria-live="off"
      data-slot="bottom-stack"
      {...keepOpenArea}
      className="pointer-events-none fixed left-1/2 z-[60] flex w-[min(22rem,calc(100vw-2rem))] -translate-x-1/2 flex-col gap-2"
      style={{ bottom: "max(1rem, env(safe-area-inset-bottom))" }}
    >
      {children}
      <updatePrompt.Part />
    </div>
  );
}
