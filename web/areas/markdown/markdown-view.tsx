import { Suspense, lazy, useState } from "react";
import { cn } from "@/ui/cn";
import type { MarkdownViewProps } from "./markdown-renderer";
import { loadMarkdownRenderer, loadedMarkdownRenderer } from "./markdown-renderer-loader";
import { proseStyle } from "./prose-style";

export type { MarkdownTreePlugins, MarkdownViewProps } from "./markdown-renderer";

const LazyMarkdownRenderer = lazy(() => loadMarkdownRenderer().then((module) => ({ default: module.MarkdownRenderer })));

/**
 * Shows a Markdown text (tables, strikethrough, checklists, autolinks, footnotes; single line breaks are
 * visible). Checklist boxes can be ticked in place when `onTick` is given. The renderer is fetched with the
 * first text shown; until it is here the text's frame stands empty. Once it is here, texts show at once.
 */
export function MarkdownView(props: MarkdownViewProps) {
  // Chosen once per view, so that a view never swaps its content for a copy when the renderer arrives.
  const [loaded] = useState(loadedMarkdownRenderer);
  if (loaded) return <loaded.MarkdownRenderer {...props} />;
  return (
    <Suspense fallback={<div className={cn(proseStyle, props.className)} data-markdown-view="" aria-busy="true" />}>
      <LazyMarkdownRenderer {...props} />
    </Suspense>
  );
}
