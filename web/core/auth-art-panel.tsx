import type { ReactNode } from "react";
import { ProductMark } from "./brand";

/** The decorative half of the sign-in and sign-up screens on wide windows. */
export function AuthArtPanel({ children }: { children: ReactNode }) {
  return (
    <aside className="relative hidden overflow-hidden rounded-2xl bg-gradient-to-br from-zinc-100 via-zinc-50 to-zinc-200 p-10 text-zinc-900 md:flex md:flex-col md:justify-center dark:from-zinc-900 dark:via-zinc-950 dark:to-zinc-800 dark:text-zinc-100">
      <div className="relative z-10 max-w-md">{children}</div>
      <ProductMark variant="line" className="pointer-events-none absolute -right-16 -bottom-16 size-96 text-zinc-900/[0.06] dark:text-white/[0.06]" />
    </aside>
  );
}
