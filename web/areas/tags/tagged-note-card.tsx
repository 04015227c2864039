import { MarkdownView } from "@/areas/markdown";
import type { TaggedNote } from "./api";

/** A note carrying the tag, shown read-only as its Markdown text. */
export function TaggedNoteCard({ note }: { note: TaggedNote }) {
  return (
    <article className="mb-3 break-inside-avoid rounded-lg border bg-card p-3 text-sm" data-note-id={note.id}>
      <MarkdownView text={note.text} />
    </article>
  );
}
