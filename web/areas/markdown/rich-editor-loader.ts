// Loading the rich-text editor module on demand, and fetching it ahead of time when the page is idle.

import { lazy } from "react";

type RichEditorModule = typeof import("./rich-edit-area");

let pending: Promise<RichEditorModule> | null = null;

/** The editor module, fetched once; a failed fetch is tried again on the next call. */
export function loadRichEditor(): Promise<RichEditorModule> {
  pending ??= import("./rich-edit-area").catch((error: unknown) => {
    pending = null;
    throw error;
  });
  return pending;
}

/** `RichEditArea`, loaded on first render; wrap it in `Suspense`. */
export const LazyRichEditArea = lazy(() => loadRichEditor().then((module) => ({ default: module.RichEditArea })));

/** Where idle callbacks are missing, fetch this long after start. */
export const PRELOAD_FALLBACK_DELAY_MS = 2000;
/** An idle callback runs at the latest this long after start. */
export const PRELOAD_IDLE_TIMEOUT_MS = 5000;

/**
 * Fetches the editor module in the background at the next idle moment (at most 5 s later), or after 2 s
 * where idle callbacks are not available, so that the first switch to editing is quick. A failed fetch is
 * ignored. Returns a function that calls the preload off.
 */
export function preloadRichEditor(load: () => Promise<unknown> = loadRichEditor): () => void {
  let cancelled = false;
  const run = () => {
    if (!cancelled) load().catch(() => undefined);
  };
  if (typeof window.requestIdleCallback === "function") {
    const handle = window.requestIdleCallback(run, { timeout: PRELOAD_IDLE_TIMEOUT_MS });
    return () => {
      cancelled = true;
      window.cancelIdleCallback?.(handle);
    };
  }
  const timer = window.setTimeout(run, PRELOAD_FALLBACK_DELAY_MS);
  return () => {
    cancelled = true;
    window.clearTimeout(timer);
  };
}
