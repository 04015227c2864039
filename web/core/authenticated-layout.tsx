import { Navigate, Outlet, useRouterState } from "@tanstack/react-router";
import { Fragment, type ComponentType, type ReactNode } from "react";
import { SidebarProvider, SidebarTrigger } from "@/ui/sidebar";
import { cn } from "@/ui/cn";
import { AppSidebar } from "./app-sidebar";
import { useAuth } from "./auth";
import { PageHeaderProvider, usePageHeaderContent } from "./page-header";
import { PendingScreen } from "./pending-screen";

function HeaderBar({ End }: { End?: ComponentType }) {
  const content = usePageHeaderContent();
  return (
    <header className="flex h-12 shrink-0 items-center gap-2 border-b px-3">
      <SidebarTrigger />
      <div className="flex min-w-0 flex-1 items-center gap-2">{content}</div>
      {End ? <End /> : null}
    </header>
  );
}

/**
 * What the route table puts into the signed-in frame: a provider around the signed-in screens and a strip
 * under the header bar (the running focus fills both).
 */
export interface AuthenticatedLayoutSlots {
  Frame?: ComponentType<{ children?: ReactNode }>;
  Banner?: ComponentType;
  /** The header bar's last item (the search and commands button). */
  HeaderEnd?: ComponentType;
}

/** The signed-in frame: sidebar beside a column of header bar, the banner slot and the routed screen. */
export function AuthenticatedLayout({ Frame = Fragment, Banner, HeaderEnd }: AuthenticatedLayoutSlots = {}) {
  const { token, isLoading } = useAuth();
  const pathname = useRouterState({ select: (state) => state.location.pathname });
  // A stored session is checked (and renewed if it is about to run out) before anything signed-in shows.
  if (isLoading) return <PendingScreen />;
  if (!token) return <Navigate to="/signin" replace />;
  const isWeek = pathname === "/week" || pathname.startsWith("/week/");
  return (
    <PageHeaderProvider>
      <Frame>
        <SidebarProvider>
          <AppSidebar />
          <div className="flex h-dvh min-w-0 flex-1 flex-col">
            <HeaderBar End={HeaderEnd} />
            {Banner ? <Banner /> : null}
            <div className={cn("relative min-h-0 flex-1 overflow-hidden", !isWeek && "md:p-6")}>
              <Outlet />
            </div>
          </div>
        </SidebarProvider>
      </Frame>
    </PageHeaderProvider>
  );
}
