import { DropdownMenu as MenuPrimitive } from "radix-ui";
import { Check, ChevronLeft } from "lucide-react";
import { useRef } from "react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "@/ui/dropdown-menu";

/** The add menu's commands; a command left undefined is not offered, a disabled one is greyed. */
export interface AddMenuCommands {
  onDescription: () => void;
  descriptionDisabled: boolean;
  onToCalendar: () => void;
  /** Shows the tag picker, opened. */
  onTag?: () => void;
  onTracker: () => void;
  trackerDisabled: boolean;
  onDeadline: () => void;
  deadlineDisabled: boolean;
  onPostpone: () => void;
  postponeDisabled: boolean;
  /** Absent when the host handles no repeat rules. */
  onRepeat?: () => void;
  metaOn: boolean;
  onToggleMeta: () => void;
}

export interface CalendarHeaderProps {
  /** While a binding is selected the left side leads back to the list. */
  onBack: (() => void) | null;
  commands: AddMenuCommands;
}

/** "In calendar:" (or the way back to all dates) and the add menu. */
export function CalendarHeader({ onBack, commands }: CalendarHeaderProps) {
  const { t } = useT();
  // A command that opens something of its own (the description editor, a dialog) keeps the focus there
  // instead of having the closing menu hand it back to its button.
  const opensSomething = useRef(false);
  const opening = (command: () => void) => () => {
    opensSomething.current = true;
    command();
  };
  return (
    <div className="flex items-center justify-between gap-2">
      {onBack ? (
        <Button variant="plain" size="small" className="-ml-2" onClick={onBack}>
          <ChevronLeft aria-hidden="true" />
          {t("week.allDates")}
        </Button>
      ) : (
        <span className="text-sm font-medium text-muted-foreground">{t("week.inCalendar")}</span>
      )}
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button variant="plain" size="small">
            {t("common.add")}...
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent
          align="end"
          onCloseAutoFocus={(event) => {
            if (opensSomething.current) event.preventDefault();
            opensSomething.current = false;
          }}
        >
          <DropdownMenuItem disabled={commands.descriptionDisabled} onSelect={opening(commands.onDescription)}>
            {t("week.description")}
          </DropdownMenuItem>
          <DropdownMenuItem onSelect={commands.onToCalendar}>{t("week.toCalendar")}</DropdownMenuItem>
          <DropdownMenuItem disabled={!commands.onTag} onSelect={commands.onTag ? opening(commands.onTag) : undefined}>
            {t("tags.tag")}
          </DropdownMenuItem>
          <DropdownMenuItem disabled={commands.trackerDisabled} onSelect={opening(commands.onTracker)}>
            {t("week.regularTarget")}
          </DropdownMenuItem>
          <DropdownMenuItem disabled={commands.deadlineDisabled} onSelect={opening(commands.onDeadline)}>
            {t("week.deadline")}
          </DropdownMenuItem>
          <DropdownMenuItem disabled={commands.postponeDisabled} onSelect={opening(commands.onPostpone)}>
            {t("week.postpone")}
          </DropdownMenuItem>
          {commands.onRepeat ? (
            <DropdownMenuItem onSelect={opening(commands.onRepeat)}>{t("week.repeat")}</DropdownMenuItem>
          ) : null}
          <MenuPrimitive.CheckboxItem
            checked={commands.metaOn}
            onSelect={commands.onToggleMeta}
            className="relative flex cursor-default select-none items-center gap-2 rounded-sm py-1.5 pr-8 pl-2 text-sm outline-none data-[highlighted]:bg-accent data-[highlighted]:text-accent-foreground"
          >
            {t("week.meta")}
            <MenuPrimitive.ItemIndicator className="absolute right-2">
              <Check className="size-4" aria-hidden="true" />
            </MenuPrimitive.ItemIndicator>
          </MenuPrimitive.CheckboxItem>
        </DropdownMenuContent>
      </DropdownMenu>
    </div>
  );
}
