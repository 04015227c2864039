import { lazyPart } from "@/ui/lazy-part";

// The Markdown reader is fetched with the first teaser shown, not with the goals screen: until it is here the
// line holds a blank of its height, so the card does not move when the text arrives.
const TeaserMarkdown = lazyPart(() => import("./woop-teaser-markdown").then((module) => module.WoopTeaserMarkdown), {
  fallback: () => <>{"\u00a0"}</>,
});

/** A WOOP answer as the one muted line of a collapsed goal card: its Markdown emphasis kept, cut to one line. */
export function WoopTeaser({ text }: { text: string }) {
  return (
    <span className="mt-1 block truncate text-sm text-muted-foreground">
      <TeaserMarkdown.Part text={text} />
    </span>
  );
}
