import { DropdownMenu as MenuPrimitive } from "radix-ui";
import { ListPlus, Plus } from "lucide-react";
import { useEffect, useRef } from "react";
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
  /** Opened from the keyboard: the first item takes the focus, so that Enter chooses it at once. */
  focusFirstItem?: boolean;
}

/** The add menu of a slot or a day: a new task, or one from the week's list. */
export function AddMenu({ point, onNewTask, onFromList, onClose, returnFocus, focusFirstItem = false }: AddMenuProps) {
  const { t } = useT();
  const chose = useRef(false);
  const content = useRef<HTMLDivElement | null>(null);
  // Once the menu has taken the focus itself, hand it on to the first item.
  useEffect(() => {
    if (!focusFirstItem) return;
    const frame = requestAnimationFrame(() => content.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus());
    return () => cancelAnimationFrame(frame);
  }, [focusFirstItem]);
  return (
    <DropdownMenu open onOpenChange={(open) => (open || chose.current ? undefined : onClose())} modal>
      <MenuPrimitive.Trigger asChild>
        <span aria-hidden="true" tabIndex={-1} className="pointer-events-none fixed size-0" style={{ left: point.x, top: point.y }} />
      </MenuPrimitive.Trigger>
      <DropdownMenuContent
        align="start"
        sideOffset={2}
        ref={content}
        onCloseAutoFocus={(event) => {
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
