import Markdown from "react-markdown";
import remarkGfm from "remark-gfm";

// Only inline emphasis survives; links, checkboxes and blocks give way to their text (the line breaks
// between blocks read as spaces), so the line holds nothing to click inside the card's head.
const INLINE = ["strong", "em", "del", "code"];

/** A WOOP answer as the one muted line of a collapsed goal card: its Markdown emphasis kept, cut to one line. */
export function WoopTeaser({ text }: { text: string }) {
  return (
    <span className="mt-1 block truncate text-sm text-muted-foreground">
      <Markdown remarkPlugins={[remarkGfm]} allowedElements={INLINE} unwrapDisallowed>
        {text}
      </Markdown>
    </span>
  );
}
