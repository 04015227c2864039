import { RouterProvider } from "@tanstack/react-router";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
// The loader alone, so the Markdown screens stay out of the main chunk.
import { preloadRichEditor } from "@/areas/markdown/rich-editor-loader";
// The notes writes alone (no screen), so a write restored from the device can run at once.
import { registerNoteWrites } from "@/areas/notes/api";
import { restoreCache } from "./cache-persistence";
import { registerWriteDefaults } from "./persisted-writes";
import { createQueryClient } from "./query-client";
import { createAppRouter } from "./router";

/** Boots the interface into the page's `#app` element (unless something is already mounted there). */
export function startApp(): void {
  const queryClient = createQueryClient();
  registerWriteDefaults(queryClient, [registerNoteWrites]);
  const restored = restoreCache(queryClient);
  const router = createAppRouter({ queryClient, restored });
  const element = document.getElementById("app");
  if (!element || element.hasChildNodes()) return;
  createRoot(element).render(
    <StrictMode>
      <RouterProvider router={router} />
    </StrictMode>,
  );
  // The rich-text editor is fetched while the browser is idle, so the first edit opens at once.
  preloadRichEditor();
}
