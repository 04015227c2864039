import { DropdownMenu as MenuPrimitive } from "radix-ui";
import { ListPlus, Plus } from "lucide-react";
import { useRef } from "react";
import { useT } from "@/core/i18n";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem } from "@/ui/dropdown-menu";

export interface AddMenuProps {
  /** Where the pointer was; the menu opens there. */
  point: { x: number; y: number };
  onNewTask: () => void;
  onFromList: () => void;
  onClose: () => void;
  /** Where focus goes back to when the menu closes without a choice. */
  returnFocus: HTMLElement | null;
}

/** The add menu of a slot or a day: a new task, or one from the week's list. */
export function AddMenu({ point, onNewTask, onFromList, onClose, returnFocus }: AddMenuProps) {
  const { t } = useT();
  const chose = useRef(false);
  return (
    <DropdownMenu open onOpenChange={(open) => (open || chose.current ? undefined : onClose())} modal>
      <MenuPrimitive.Trigger asChild>
        <span aria-hidden="true" tabIndex={-1} className="pointer-events-none fixed size-0" style={{ left: point.x, top: point.y }} />
      </MenuPrimitive.Trigger>
      <DropdownMenuContent align="start" sideOffset={2} onCloseAutoFocus={(event) => {
          event.preventDefault();
          if (!chose.current) returnFocus?.focus();
        }}>
        <DropdownMenuItem
          onSelect={() => {
            chose.current = true;
            onNewTask();
          }}
        >
          <Plus aria-hidden="true" />
          {t("tasks.newTask")}
        </DropdownMenuItem>
        <DropdownMenuItem
          onSelect={() => {
            chose.current = true;
            onFromList();
          }}
        >
          <ListPlus aria-hidden="true" />
          {t("week.pickFromList")}
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
