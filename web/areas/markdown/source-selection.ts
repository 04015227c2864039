// Carrying a selection made in the Markdown source (a plain text box) over into the rich-text editor's
// document. Part of the lazily loaded editor module.

import { Selection, TextSelection } from "@tiptap/pm/state";
import { Transform } from "@tiptap/pm/transform";
import type { Node as DocNode } from "@tiptap/pm/model";
import type { Editor } from "@tiptap/react";
import { normalizeTaskLines } from "./markdown-text";

/** A character that no text holds, put into the source to find where an offset lands in the document. */
const MARK = "\uE0C0";

/** Where a character offset in the stored text lands in the normalised text that the editor reads. */
function normalizedOffset(text: string, offset: number): number {
  const { insertions } = normalizeTaskLines(text);
  // Each insertion position is in the rewritten text; the first i insertions moved it on by 2i.
  const before = insertions.filter((position, i) => position - 2 * i <= offset).length;
  return offset + 2 * before;
}

function markPosition(doc: DocNode): number | null {
  let found: number | null = null;
  doc.descendants((node, pos) => {
    if (found !== null) return false;
    const at = node.isText ? (node.text ?? "").indexOf(MARK) : -1;
    if (at >= 0) found = pos + at;
    return found === null;
  });
  return found;
}

/**
 * The document position of a character offset in `text`, the Markdown source that the editor holds; null
 * where the offset has no place of its own in the document (inside a link address, say).
 */
function positionOf(editor: Editor, text: string, offset: number): number | null {
  const manager = editor.markdown;
  if (!manager) return null;
  const source = normalizeTaskLines(text).text;
  const at = normalizedOffset(text, offset);
  try {
    const parse = (markdown: string) => editor.schema.nodeFromJSON(manager.parse(markdown));
    const marked = parse(source.slice(0, at) + MARK + source.slice(at));
    const position = markPosition(marked);
    if (position === null) return null;
    // The mark must not have changed how the text reads (a list marker no longer at a line's start, say).
    const unmarked = new Transform(marked).delete(position, position + 1).doc;
    return unmarked.eq(parse(source)) ? position : null;
  } catch {
    return null;
  }
}

/**
 * Selects in the editor what was selected (from `start` to `end`, offsets in `text`) in the source that the
 * editor now holds. Offsets with only blanks before or after them go to the document's start or end; any
 * other offset that cannot be placed puts the cursor at the end.
 */
export function selectSourceRange(editor: Editor, text: string, start: number, end: number): void {
  const { doc } = editor.state;
  const atStart = Selection.atStart(doc).from;
  const atEnd = Selection.atEnd(doc).to;
  const place = (offset: number): number | null => {
    if (text.slice(offset).trim() === "") return atEnd;
    if (text.slice(0, offset).trim() === "") return atStart;
    return positionOf(editor, text, offset);
  };
  const from = place(Math.min(start, end));
  const to = start === end ? from : place(Math.max(start, end));
  const selection =
    from === null || to === null ? Selection.atEnd(doc) : TextSelection.between(doc.resolve(from), doc.resolve(to));
  editor.view.dispatch(editor.state.tr.setSelection(selection).scrollIntoView());
}
