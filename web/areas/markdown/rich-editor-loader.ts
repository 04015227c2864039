// Loading the rich-text editor module on demand, and fetching it ahead of time once the first screen is shown.

import { lazy } from "react";
import { afterFirstScreen } from "@/core/first-screen";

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

/**
 * Fetches the editor module in the background once the first screen has shown its content and the browser
 * is truly idle, so that the first switch to editing is quick without delaying that screen. A failed fetch
 * is ignored. Returns a function that calls the preload off.
 */
export function preloadRichEditor(load: () => Promise<unknown> = loadRichEditor): () => void {
  return afterFirstScreen(() => void load().catch(() => undefined));
}

/** Fetches the editor module now, on a first sign of editing (a pointer over a text, focus on its button). */
export function loadRichEditorSoon(): void {
  loadRichEditor().catch(() => undefined);
}
