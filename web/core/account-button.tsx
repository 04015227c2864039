import { ChevronsUpDown, User } from "lucide-react";
import type { ComponentProps } from "react";

/** The signed-in account at the foot of the sidebar: the button that opens the account menu. */
export function AccountButton({ username, ...props }: ComponentProps<"button"> & { username: string | null }) {
  return (
    <button
      type="button"
      className="flex h-12 w-full items-center gap-2 rounded-md px-2 text-left text-sm outline-none hover:bg-sidebar-accent focus-visible:ring-2 focus-visible:ring-ring"
      {...props}
    >
      <span className="flex size-8 items-center justify-center rounded-md bg-sidebar-accent">
        <User aria-hidden="true" className="size-4" />
      </span>
      <span className="flex-1 truncate font-medium">{username || "User"}</span>
      <ChevronsUpDown aria-hidden="true" className="size-4 text-muted-foreground" />
    </button>
  );
}
