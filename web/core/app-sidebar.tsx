import { useState } from "react";
import { Link, useNavigate, useRouterState } from "@tanstack/react-router";
import {
  Cake,
  CalendarDays,
  ChevronsUpDown,
  Crosshair,
  Folder,
  ListChecks,
  LogOut,
  MessageSquare,
  PenLine,
  Settings,
  Sparkles,
  Tag,
  Target,
  User,
  Users,
  type LucideIcon,
} from "lucide-react";
import { cn } from "@/ui/cn";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuSeparator, DropdownMenuTrigger } from "@/ui/dropdown-menu";
import { Sidebar, useSidebar } from "@/ui/sidebar";
import { useAuth } from "./auth";
import { Logo } from "./brand";
import { FeedbackDialog } from "./feedback-dialog";
import { useT, type MessageKey } from "./i18n";

interface Item {
  title: MessageKey;
  to: string;
  icon: LucideIcon;
}

const GROUPS: { label: MessageKey; items: Item[] }[] = [
  {
    label: "sidebar.group.tactics",
    items: [
      { title: "sidebar.week", to: "/week", icon: CalendarDays },
      { title: "sidebar.tasks", to: "/tasks", icon: ListChecks },
      { title: "sidebar.focus", to: "/focus", icon: Crosshair },
      { title: "sidebar.projects", to: "/projects", icon: Folder },
      { title: "sidebar.notes", to: "/notes", icon: PenLine },
      { title: "sidebar.tags", to: "/tags", icon: Tag },
    ],
  },
  {
    label: "sidebar.group.strategy",
    items: [
      { title: "sidebar.review", to: "/review", icon: Sparkles },
      { title: "sidebar.dates", to: "/dates", icon: Cake },
    ],
  },
  {
    label: "sidebar.group.goals",
    items: [
      { title: "sidebar.goalsAndDreams", to: "/goals", icon: Target },
      { title: "sidebar.roles", to: "/roles", icon: Users },
    ],
  },
];

/** An item is active on its own path and on any path below it. */
export function isItemActive(pathname: string, target: string): boolean {
  return pathname === target || pathname.startsWith(`${target}/`);
}

export function AppSidebar() {
  const { t } = useT();
  const { username, logout } = useAuth();
  const { setOpenMobile } = useSidebar();
  const navigate = useNavigate();
  const pathname = useRouterState({ select: (state) => state.location.pathname });
  const close = () => setOpenMobile(false);
  const [menuHome, setMenuHome] = useState<HTMLDivElement | null>(null);
  const [feedbackOpen, setFeedbackOpen] = useState(false);

  const logOut = () => {
    close();
    void navigate({ to: "/signin" })
      .catch(() => undefined)
      .finally(logout);
  };

  return (
    <>
    <Sidebar label={t("sidebar.navigation")} closeLabel={t("common.close")}>
      <div className="flex h-12 items-center px-4">
        <Link to="/week" onClick={close} aria-label="Orbela" className="rounded-md">
          <Logo />
        </Link>
      </div>
      <div className="flex-1 overflow-y-auto px-2 py-2">
        {GROUPS.map((group) => (
          <div key={group.label} className="mb-4">
            <p className="px-2 pb-1 text-[0.7rem] font-medium tracking-wider text-muted-foreground uppercase">{t(group.label)}</p>
            <ul className="grid gap-0.5">
              {group.items.map((item) => {
                const active = isItemActive(pathname, item.to);
                const Icon = item.icon;
                return (
                  <li key={item.to}>
                    <Link
                      to={item.to}
                      onClick={close}
                      aria-current={active ? "page" : undefined}
                      data-active={active ? "true" : undefined}
                      className={cn(
                        "flex h-8 items-center gap-2 rounded-md px-2 text-sm outline-none hover:bg-sidebar-accent focus-visible:ring-2 focus-visible:ring-ring",
                        active && "bg-sidebar-accent font-medium",
                      )}
                    >
                      <Icon aria-hidden="true" className="size-4 shrink-0" />
                      <span className="truncate">{t(item.title)}</span>
                    </Link>
                  </li>
                );
              })}
            </ul>
          </div>
        ))}
      </div>
      <div ref={setMenuHome} className="border-t border-sidebar-border p-2">
        <button
          type="button"
          onClick={() => {
            close();
            setFeedbackOpen(true);
          }}
          className="mb-1 flex h-8 w-full items-center gap-2 rounded-md px-2 text-left text-sm outline-none hover:bg-sidebar-accent focus-visible:ring-2 focus-visible:ring-ring"
        >
          <MessageSquare aria-hidden="true" className="size-4 shrink-0" />
          <span className="truncate">{t("feedback.menu")}</span>
        </button>
        <DropdownMenu modal={false}>
          <DropdownMenuTrigger asChild>
            <button
              type="button"
              className="flex h-12 w-full items-center gap-2 rounded-md px-2 text-left text-sm outline-none hover:bg-sidebar-accent focus-visible:ring-2 focus-visible:ring-ring"
            >
              <span className="flex size-8 items-center justify-center rounded-md bg-sidebar-accent">
                <User aria-hidden="true" className="size-4" />
              </span>
              <span className="flex-1 truncate font-medium">{username || "User"}</span>
              <ChevronsUpDown aria-hidden="true" className="size-4 text-muted-foreground" />
            </button>
          </DropdownMenuTrigger>
          {/* Mounted inside the sidebar's landmark, not loose in the page. */}
          <DropdownMenuContent
            container={menuHome}
            side="top"
            align="start"
            className="w-(--radix-dropdown-menu-trigger-width) min-w-56"
          >
            <DropdownMenuItem
              onSelect={() => {
                close();
                void navigate({ to: "/settings" });
              }}
            >
              <Settings aria-hidden="true" />
              {t("sidebar.settings")}
            </DropdownMenuItem>
            <DropdownMenuSeparator />
            <DropdownMenuItem onSelect={logOut}>
              <LogOut aria-hidden="true" />
              {t("sidebar.logout")}
            </DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
      </div>
    </Sidebar>
    {/* Outside the sidebar: on a narrow window the sheet closes as the dialog opens. */}
    <FeedbackDialog open={feedbackOpen} onOpenChange={setFeedbackOpen} />
    </>
  );
}
