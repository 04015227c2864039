import type { ReactNode } from "react";

/** Fixed at the bottom centre of the window, above all content: the failure toast and the update prompt. */
export function BottomStack({ children }: { children: ReactNode }) {
  return (
    <div
      className="pointer-events-none fixed left-1/2 z-[60] flex w-[min(22rem,calc(100vw-2rem))] -translate-x-1/2 flex-col gap-2"
      style={{ bottom: "max(1rem, env(safe-area-inset-bottom))" }}
    >
      {children}
    </div>
  );
}
