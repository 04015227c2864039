import { useEffect, useState } from "react";
import { Link, useNavigate, useRouterState } from "@tanstack/react-router";
import {
  Cake,
  CalendarDays,
  Crosshair,
  Folder,
  ListChecks,
  MessageSquare,
  PenLine,
  Sparkles,
  Tag,
  Target,
  Users,
  type LucideIcon,
} from "lucide-react";
import { cn } from "@/ui/cn";
import { Sidebar, useSidebar } from "@/ui/sidebar";
import { useAuth } from "./auth";
import { Logo } from "./brand";
import { AccountButton } from "./account-button";
import type { AccountMenuProps } from "./account-menu";
import type { FeedbackDialogProps } from "./feedback-dialog";
import { afterFirstScreen } from "./first-screen";
import { useT, type MessageKey } from "./i18n";
import { lazyPart } from "@/ui/lazy-part";

// The account menu and the feedback dialog are not needed to show a screen: their code comes once the first
// screen is shown, or at once when they are asked for before that. Until then the menu's button stands alone.
const accountMenu = lazyPart<AccountMenuProps>(() => import("./account-menu").then((module) => module.AccountMenu), {
  needed: (props) => props.openAtOnce,
  fallback: ({ username, onAsk }) => <AccountButton username={username} onClick={onAsk} />,
});
const feedbackDialog = lazyPart<FeedbackDialogProps>(() => import("./feedback-dialog").then((module) => module.FeedbackDialog), {
  needed: (props) => props.open,
});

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
  const [menuAsked, setMenuAsked] = useState(false);
  useEffect(
    () =>
      afterFirstScreen(() => {
        void accountMenu.preload();
        void feedbackDialog.preload();
      }),
    [],
  );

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
        <accountMenu.Part
          username={username}
          container={menuHome}
          openAtOnce={menuAsked}
          onAsk={() => setMenuAsked(true)}
          onSettings={() => {
            close();
            void navigate({ to: "/settings" });
          }}
          onLogOut={logOut}
        />
      </div>
    </Sidebar>
    {/* Outside the sidebar: on a narrow window the sheet closes as the dialog opens. */}
    <feedbackDialog.Part open={feedbackOpen} onOpenChange={setFeedbackOpen} />
    </>
  );
}
