import type { FetchQueryOptions, QueryClient, QueryKey } from "@tanstack/react-query";
import { RouterProvider } from "@tanstack/react-router";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
// The loaders alone, so the Markdown screens stay out of the main chunk.
import { preloadMarkdownRenderer } from "@/areas/markdown/markdown-renderer-loader";
import { preloadRichEditor } from "@/areas/markdown/rich-editor-loader";
// The notes writes alone (no screen), so a write restored from the device can run at once.
import { registerNoteWrites } from "@/areas/notes/api";
import { datesQueries } from "@/areas/anniversaries/api";
import { rolesQueries } from "@/areas/roles/api";
import { prepareWeekFormatters, weekKeyOfParam } from "@/planning/calendar";
import { taskQueries } from "@/planning/tasks/api";
import { restoreCache } from "./cache-persistence";
import { isFirstScreenShown, markFirstScreenShown } from "./first-screen";
import { loadCatalogue, startLocale } from "./i18n";
import { registerWriteDefaults } from "./persisted-writes";
import { createQueryClient } from "./query-client";
import { createAppRouter } from "./router";
import { dateParam, parseSearch } from "./search-params";
import { StorageKey, readKey } from "./storage";

/** The screens that say themselves when they show their content (see `markFirstScreenShown`). */
const SELF_MARKING_PATHS = new Set(["/week"]);

/**
 * The week key the calendar opens on for this address, or null when the address does not open it signed in.
 * The home path sends a signed-in user to this week's calendar, its parameters left behind.
 */
export function startingWeek(location: { pathname: string; search: string }, now: Date = new Date()): string | null {
  if (location.pathname !== "/" && location.pathname !== "/week") return null;
  if (!readKey(StorageKey.authToken) || readKey(StorageKey.authOnboarded) === "0") return null;
  const date = location.pathname === "/week" ? dateParam(parseSearch(location.search).date) : undefined;
  return weekKeyOfParam(date, now);
}

/**
 * Sends one request ahead. The screen drawn while its answer is the newest there is (and before the first
 * screen has shown its content) takes that answer as it is instead of asking again.
 */
function askAhead<T, K extends QueryKey>(client: QueryClient, options: FetchQueryOptions<T, Error, T, K>): void {
  let answer: { hash: string; at: number } | null = null;
  client.setQueryDefaults(options.queryKey, {
    refetchOnMount: (query) =>
      !(answer && query.queryHash === answer.hash && query.state.dataUpdatedAt === answer.at && !isFirstScreenShown()),
  });
  void client.prefetchQuery(options).then(() => {
    const query = client.getQueryCache().find({ queryKey: options.queryKey, exact: true });
    if (query?.state.status === "success" && !query.state.isInvalidated) answer = { hash: query.queryHash, at: query.state.dataUpdatedAt };
  });
}

/**
 * Sends the requests the calendar shows its week with (its tasks, the roles active in it, the dates), when
 * the address opens it. Returns the week key asked for.
 */
export function prefetchStartingWeek(
  client: QueryClient,
  location: { pathname: string; search: string },
  now: Date = new Date(),
): string | null {
  const weekKey = startingWeek(location, now);
  if (!weekKey) return null;
  askAhead(client, taskQueries.weekCalendar(weekKey));
  askAhead(client, rolesQueries.activeFor(weekKey));
  askAhead(client, datesQueries.all());
  // While the answers and the calendar's code are on their way, its labels' formatters are built.
  prepareWeekFormatters(startLocale());
  return weekKey;
}

/** Sets a named point of the start on the page's performance timeline, for measuring it. */
function markStart(step: string): void {
  if (typeof performance !== "undefined" && typeof performance.mark === "function") performance.mark(`start:${step}`);
}

/** Boots the interface into the page's `#app` element (unless something is already mounted there). */
export function startApp(): void {
  markStart("entry");
  // The language's table is fetched while the rest starts; the interface is drawn once it is here.
  const language = loadCatalogue(startLocale()).catch(() => undefined);
  const queryClient = createQueryClient();
  registerWriteDefaults(queryClient, [registerNoteWrites]);
  // The calendar's week is asked for now; a saved copy of it shows as soon as it is read back.
  if (prefetchStartingWeek(queryClient, window.location)) markStart("week asked");
  const restored = restoreCache(queryClient);
  void restored.then(() => markStart("cache restored"));
  const router = createAppRouter({ queryClient, restored });
  const element = document.getElementById("app");
  if (!element || element.hasChildNodes()) return;
  // Any other screen counts as shown once its route has been resolved the first time.
  const stopWatching = router.subscribe("onResolved", ({ toLocation }) => {
    stopWatching();
    markStart("route resolved");
    if (!SELF_MARKING_PATHS.has(toLocation.pathname)) markFirstScreenShown();
  });
  void language.then(() => {
    markStart("render");
    createRoot(element).render(
      <StrictMode>
        <RouterProvider router={router} />
      </StrictMode>,
    );
  });
  // The Markdown renderer and the rich-text editor are fetched once the first screen is shown and the browser
  // is idle.
  preloadMarkdownRenderer();
  preloadRichEditor();
}
