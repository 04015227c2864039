import { Ellipsis } from "lucide-react";
import { Button } from "./button";
import { DropdownMenuTrigger } from "./dropdown-menu";

/** The icon-only "more" button that opens a drop-down menu of further actions; `label` is its accessible name and tooltip. */
export function MoreMenuTrigger({ label, className }: { label: string; className?: string }) {
  return (
    <DropdownMenuTrigger asChild>
      <Button variant="plain" size="icon" className={className} aria-label={label} title={label}>
        <Ellipsis aria-hidden="true" />
      </Button>
    </DropdownMenuTrigger>
  );
}
