import type { QueryClient } from "@tanstack/react-query";
import { RouterProvider } from "@tanstack/react-router";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
// The loaders alone, so the Markdown screens stay out of the main chunk.
import { preloadMarkdownRenderer } from "@/areas/markdown/markdown-renderer-loader";
import { preloadRichEditor } from "@/areas/markdown/rich-editor-loader";
// The notes writes alone (no screen), so a write restored from the device can run at once.
import { registerNoteWrites } from "@/areas/notes/api";
import { prepareWeekFormatters, weekKeyOfParam } from "@/planning/calendar";
import { taskKeys, taskQueries } from "@/planning/tasks/api";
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
 * Sends the request of the week the calendar opens on, when the address opens it. The calendar drawn while
 * that answer is the newest it has (and before it has shown its week) takes it as it is instead of asking
 * again. Returns the week key asked for.
 */
export function prefetchStartingWeek(
  client: QueryClient,
  location: { pathname: string; search: string },
  now: Date = new Date(),
): string | null {
  const weekKey = startingWeek(location, now);
  if (!weekKey) return null;
  const options = taskQueries.weekCalendar(weekKey);
  let answeredAt = -1;
  client.setQueryDefaults(taskKeys.weekCalendar(weekKey), {
    refetchOnMount: (query) => !(query.state.dataUpdatedAt === answeredAt && !isFirstScreenShown()),
  });
  void client.prefetchQuery(options).then(() => {
    const state = client.getQueryState(options.queryKey);
    if (state?.status === "success" && !state.isInvalidated) answeredAt = state.dataUpdatedAt;
  });
  // While the answer and the calendar's code are on their way, its labels' formatters are built.
  prepareWeekFormatters(startLocale());
  return weekKey;
}

/** Boots the interface into the page's `#app` element (unless something is already mounted there). */
export function startApp(): void {
  // The language's table is fetched while the rest starts; the interface is drawn once it is here.
  const language = loadCatalogue(startLocale()).catch(() => undefined);
  const queryClient = createQueryClient();
  registerWriteDefaults(queryClient, [registerNoteWrites]);
  // The calendar's week is asked for now; a saved copy of it shows as soon as it is read back.
  prefetchStartingWeek(queryClient, window.location);
  const restored = restoreCache(queryClient);
  const router = createAppRouter({ queryClient, restored });
  const element = document.getElementById("app");
  if (!element || element.hasChildNodes()) return;
  // Any other screen counts as shown once its route has been resolved the first time.
  const stopWatching = router.subscribe("onResolved", ({ toLocation }) => {
    stopWatching();
    if (!SELF_MARKING_PATHS.has(toLocation.pathname)) markFirstScreenShown();
  });
  void language.then(() =>
    createRoot(element).render(
      <StrictMode>
        <RouterProvider router={router} />
      </StrictMode>,
    ),
  );
  // The Markdown renderer and the rich-text editor are fetched once the first screen is shown and the browser
  // is idle.
  preloadMarkdownRenderer();
  preloadRichEditor();
}
