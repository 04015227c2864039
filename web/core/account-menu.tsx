import { LogOut, Settings } from "lucide-react";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuSeparator, DropdownMenuTrigger } from "@/ui/dropdown-menu";
import { AccountButton } from "./account-button";
import { useT } from "./i18n";

export interface AccountMenuProps {
  username: string | null;
  /** Where the menu is mounted: inside the sidebar's landmark, not loose in the page. */
  container: HTMLElement | null;
  /** Opens the menu as it appears (it was asked for before its code was here). */
  openAtOnce: boolean;
  /** Asks for the menu before its code is here. */
  onAsk: () => void;
  onSettings: () => void;
  onLogOut: () => void;
}

/** The account menu: settings and log out. */
export function AccountMenu({ username, container, openAtOnce, onSettings, onLogOut }: AccountMenuProps) {
  const { t } = useT();
  return (
    <DropdownMenu modal={false} defaultOpen={openAtOnce}>
      <DropdownMenuTrigger asChild>
        <AccountButton username={username} />
      </DropdownMenuTrigger>
      <DropdownMenuContent container={container} side="top" align="start" className="w-(--radix-dropdown-menu-trigger-width) min-w-56">
        <DropdownMenuItem onSelect={onSettings}>
          <Settings aria-hidden="true" />
          {t("sidebar.settings")}
        </DropdownMenuItem>
        <DropdownMenuSeparator />
        <DropdownMenuItem onSelect={onLogOut}>
          <LogOut aria-hidden="true" />
          {t("sidebar.logout")}
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
