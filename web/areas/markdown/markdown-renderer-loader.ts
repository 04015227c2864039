// Loading the Markdown renderer on demand: the first text shown as Markdown fetches it, and it is fetched
// ahead of time once the first screen is shown and the browser is idle.

import { afterFirstScreen } from "@/core/first-screen";

type MarkdownRendererModule = typeof import("./markdown-renderer");

let pending: Promise<MarkdownRendererModule> | null = null;
let loaded: MarkdownRendererModule | null = null;

/** The renderer module, fetched once; a failed fetch is tried again on the next call. */
export function loadMarkdownRenderer(): Promise<MarkdownRendererModule> {
  pending ??= import("./markdown-renderer").then(
    (module) => (loaded = module),
    (error: unknown) => {
      pending = null;
      throw error;
    },
  );
  return pending;
}

/** The renderer module once it has been fetched. */
export function loadedMarkdownRenderer(): MarkdownRendererModule | null {
  return loaded;
}

/**
 * Fetches the renderer in the background once the first screen has shown its content and the browser is
 * truly idle. A failed fetch is ignored. Returns a function that calls the preload off.
 */
export function preloadMarkdownRenderer(load: () => Promise<unknown> = loadMarkdownRenderer): () => void {
  return afterFirstScreen(() => void load().catch(() => undefined));
}
