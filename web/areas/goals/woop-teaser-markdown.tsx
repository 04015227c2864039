import Markdown from "react-markdown";
import remarkGfm from "remark-gfm";

// Only inline emphasis survives; links, checkboxes and blocks give way to their text (the line breaks
// between blocks read as spaces), so the line holds nothing to click inside the card's head.
const INLINE = ["strong", "em", "del", "code"];

/** A WOOP answer's Markdown with its inline emphasis only. */
export function WoopTeaserMarkdown({ text }: { text: string }) {
  return (
    <Markdown remarkPlugins={[remarkGfm]} allowedElements={INLINE} unwrapDisallowed>
      {text}
    </Markdown>
  );
}
