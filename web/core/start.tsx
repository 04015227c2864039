import { RouterProvider } from "@tanstack/react-router";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
// The loader alone, so the Markdown screens stay out of the main chunk.
import { preloadRichEditor } from "@/areas/markdown/rich-editor-loader";
// The notes writes alone (no screen), so a write restored from the device can run at once.
import { registerNoteWrites } from "@/areas/notes/api";
import { restoreCache } from "./cache-persistence";
import { markFirstScreenShown } from "./first-screen";
import { loadCatalogue, startLocale } from "./i18n";
import { registerWriteDefaults } from "./persisted-writes";
import { createQueryClient } from "./query-client";
import { createAppRouter } from "./router";

/** The screens that say themselves when they show their content (see `markFirstScreenShown`). */
const SELF_MARKING_PATHS = new Set(["/week"]);

/** Boots the interface into the page's `#app` element (unless something is already mounted there). */
export function startApp(): void {
  // The language's table is fetched while the rest starts; the interface is drawn once it is here.
  const language = loadCatalogue(startLocale()).catch(() => undefined);
  const queryClient = createQueryClient();
  registerWriteDefaults(queryClient, [registerNoteWrites]);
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
  // The rich-text editor is fetched once the first screen is shown and the browser is idle.
  preloadRichEditor();
}
