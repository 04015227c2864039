import type { QueryClient } from "@tanstack/react-query";
import { Outlet, createRootRouteWithContext, createRoute, createRouter, redirect, type RouteComponent } from "@tanstack/react-router";
import type { ReactNode } from "react";
import { isTestAccount, needsOnboarding } from "./auth";
import { lazyScreen } from "./lazy-screen";
import { NotFoundPage } from "./not-found-page";
import { PendingScreen } from "./pending-screen";
import { RootLayout } from "./root-layout";
import { dateParam, parseSearch, stringifySearch, textParam } from "./search-params";
import { StorageKey, readKey } from "./storage";

export interface RouterContext {
  queryClient: QueryClient;
  /** Settles when the saved cache has been restored (or skipped). */
  restored: Promise<void>;
}

function signedInGuard() {
  if (!readKey(StorageKey.authToken)) throw redirect({ to: "/signin", replace: true });
  if (readKey(StorageKey.authOnboarded) === "0") throw redirect({ to: "/onboarding", replace: true });
}

export const rootRoute = createRootRouteWithContext<RouterContext>()({
  component: RootLayout,
  notFoundComponent: () => <NotFoundPage />,
});

const signInRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/signin",
  component: lazyScreen(() => import("./sign-in-page"), "SignInPage"),
});

const signUpRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/signup",
  component: lazyScreen(() => import("./sign-up-page"), "SignUpPage"),
});

const loginRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/login",
  beforeLoad: () => {
    throw redirect({ to: "/signin", replace: true });
  },
});

const registerRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/register",
  beforeLoad: () => {
    throw redirect({ to: "/signup", replace: true });
  },
});

const onboardingRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/onboarding",
  beforeLoad: () => {
    if (!readKey(StorageKey.authToken)) throw redirect({ to: "/signin", replace: true });
    if (!needsOnboarding() && !isTestAccount()) throw redirect({ to: "/week", replace: true });
  },
  component: lazyScreen(() => import("@/areas/onboarding/first-run-page"), "FirstRunPage"),
});

const appSignInRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "/app-signin",
  validateSearch: (search: Record<string, unknown>): { challenge: string } => ({ challenge: textParam(search.challenge) ?? "" }),
  component: lazyScreen(() => import("@/desktop/app-sign-in-page"), "AppSignInScreen"),
});

const signedInRoute = createRoute({
  getParentRoute: () => rootRoute,
  id: "signed-in",
  beforeLoad: signedInGuard,
  // The signed-in frame with its slots filled: the running focus wraps the screens and shows its banner; the
  // header ends with the search and commands button.
  component: lazyScreen(
    () =>
      Promise.all([
        import("./authenticated-layout"),
        import("@/areas/focus"),
        import("@/planning/command-palette"),
        import("@/planning/reminders"),
      ]).then(([layout, focus, palette, reminders]) => {
        // The running focus and the reminders' scheduler frame every signed-in screen.
        const Frame = ({ children }: { children?: ReactNode }) => (
          <focus.FocusProvider>
            <reminders.ReminderScheduler />
            {children}
          </focus.FocusProvider>
        );
        return {
          SignedInLayout: () => (
            <layout.AuthenticatedLayout Frame={Frame} Banner={focus.FocusBanner} HeaderEnd={palette.CommandPaletteLauncher} />
          ),
        };
      }),
    "SignedInLayout",
  ),
});

const homeRoute = createRoute({
  getParentRoute: () => signedInRoute,
  path: "/",
  beforeLoad: () => {
    throw redirect({ to: "/week", replace: true });
  },
});

export interface WeekSearch {
  placeGoalId?: string;
  placeGoalText?: string;
  date?: string;
  /** A task to open in the editor (a reminder's click). */
  open?: string;
}

const weekRoute = createRoute({
  getParentRoute: () => signedInRoute,
  path: "/week",
  validateSearch: (search: Record<string, unknown>): WeekSearch => ({
    placeGoalId: textParam(search.placeGoalId),
    placeGoalText: textParam(search.placeGoalText),
    date: dateParam(search.date),
    open: textParam(search.open),
  }),
  component: lazyScreen(() => import("@/planning/week/week-page"), "WeekPage"),
});

/** A signed-in screen with its lazily loaded component. */
function screenRoute<const P extends string>(path: P, component: RouteComponent) {
  return createRoute({ getParentRoute: () => signedInRoute, path, component });
}

const tasksRoute = screenRoute("/tasks", lazyScreen(() => import("@/planning/task-list/tasks-page"), "TasksPage"));
const focusRoute = screenRoute("/focus", lazyScreen(() => import("@/areas/focus/focus-page"), "FocusPage"));
const projectsRoute = screenRoute("/projects", lazyScreen(() => import("@/areas/projects/projects-page"), "ProjectsPage"));
const projectRoute = screenRoute(
  "/projects/$projectId",
  lazyScreen(() => import("@/areas/projects/project-page"), "ProjectPage"),
);
const notesRoute = screenRoute("/notes", lazyScreen(() => import("@/areas/notes/notes-page"), "NotesPage"));
const tagsRoute = screenRoute("/tags", lazyScreen(() => import("@/areas/tags/tags-page"), "TagsPage"));
const tagRoute = screenRoute("/tags/$tagId", lazyScreen(() => import("@/areas/tags/tag-page"), "TagPage"));
const datesRoute = screenRoute("/dates", lazyScreen(() => import("@/areas/anniversaries/dates-page"), "DatesPage"));
const rolesRoute = screenRoute("/roles", lazyScreen(() => import("@/areas/roles/roles-page"), "RolesPage"));
const roleRoute = screenRoute("/roles/$roleId", lazyScreen(() => import("@/areas/roles/role-page"), "RolePage"));
const trashRoute = screenRoute("/trash", lazyScreen(() => import("@/areas/trash/trash-page"), "TrashPage"));
const settingsRoute = screenRoute("/settings", lazyScreen(() => import("@/areas/settings/settings-page"), "SettingsPage"));

const reviewRoute = createRoute({ getParentRoute: () => signedInRoute, path: "/review", component: Outlet });
const reviewListRoute = createRoute({ getParentRoute: () => reviewRoute, path: "/",
  component: lazyScreen(() => import("@/areas/review/review-list-page"), "ReviewListPage"),
});
const reviewWeekRoute = createRoute({ getParentRoute: () => reviewRoute, path: "$weekKey",
  component: lazyScreen(() => import("@/areas/review/review-week-page"), "ReviewWeekPage"),
});

const goalsRoute = createRoute({
  getParentRoute: () => signedInRoute,
  path: "/goals",
  validateSearch: (search: Record<string, unknown>): { goal?: string } => ({ goal: textParam(search.goal) }),
  component: lazyScreen(() => import("@/areas/goals/goals-page"), "GoalsPage"),
});

const dreamsRoute = createRoute({
  getParentRoute: () => signedInRoute,
  path: "/dreams",
  validateSearch: (search: Record<string, unknown>): { dream?: string } => ({ dream: textParam(search.dream) }),
  beforeLoad: ({ search }) => {
    throw redirect({ to: "/goals", search: { goal: search.dream }, replace: true });
  },
});

export const routeTree = rootRoute.addChildren([
  signInRoute,
  signUpRoute,
  loginRoute,
  registerRoute,
  onboardingRoute,
  appSignInRoute,
  signedInRoute.addChildren([
    homeRoute,
    weekRoute,
    tasksRoute,
    focusRoute,
    projectsRoute,
    projectRoute,
    notesRoute,
    tagsRoute,
    tagRoute,
    reviewRoute.addChildren([reviewListRoute, reviewWeekRoute]),
    datesRoute,
    goalsRoute,
    dreamsRoute,
    rolesRoute,
    roleRoute,
    trashRoute,
    settingsRoute,
  ]),
]);

export function createAppRouter(context: RouterContext, history?: Parameters<typeof createRouter>[0]["history"]) {
  return createRouter({
    routeTree,
    context,
    history,
    defaultPreload: "intent",
    scrollRestoration: true,
    defaultPendingMs: 150,
    defaultPendingMinMs: 300,
    defaultPendingComponent: PendingScreen,
    defaultNotFoundComponent: () => <NotFoundPage />,
    parseSearch,
    stringifySearch,
  });
}

declare module "@tanstack/react-router" {
  interface Register {
    router: ReturnType<typeof createAppRouter>;
  }
}
