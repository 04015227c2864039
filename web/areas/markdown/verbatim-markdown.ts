// Markdown that the rich-text editor has no form for (tables, images, footnotes) is kept exactly as written:
// it is shown as its source and written back unchanged, so editing a text never drops it.

import { Extension, Node, type JSONContent, type MarkdownToken } from "@tiptap/react";

const SOURCE = "data-markdown-source";

function sourceAttribute() {
  return {
    source: {
      default: "",
      parseHTML: (element: HTMLElement) => element.textContent ?? "",
      renderHTML: () => ({}),
    },
  };
}

function verbatim(type: string, token: MarkdownToken, trimEnd: boolean): JSONContent {
  const raw = token.raw ?? "";
  return { type, attrs: { source: trimEnd ? raw.replace(/\s+$/, "") : raw } };
}

// Neither kind can be selected: a selected node is replaced by the next key typed (the cursor put at the end
// of a text that closes with a table would select it), and the source would be lost.

/** A block kept as its Markdown source. */
const VerbatimBlock = Node.create({
  name: "verbatimBlock",
  group: "block",
  atom: true,
  selectable: false,
  addAttributes: sourceAttribute,
  parseHTML: () => [{ tag: `pre[${SOURCE}]`, priority: 60 }],
  renderHTML: ({ node }) => [
    "pre",
    {
      [SOURCE]: "",
      class: "rounded bg-muted px-2 py-1 font-mono text-xs text-muted-foreground",
      // Inline, to win over the editor's own rule for uneditable nodes.
      style: "white-space: pre-wrap",
    },
    node.attrs.source as string,
  ],
  renderMarkdown: (node) => (node.attrs?.source as string | undefined) ?? "",
});

/** An inline piece kept as its Markdown source. */
const VerbatimInline = Node.create({
  name: "verbatimInline",
  group: "inline",
  inline: true,
  atom: true,
  selectable: false,
  addAttributes: sourceAttribute,
  parseHTML: () => [{ tag: `code[${SOURCE}]`, priority: 60 }],
  renderHTML: ({ node }) => [
    "code",
    { [SOURCE]: "", class: "rounded bg-muted px-1 font-mono text-xs text-muted-foreground" },
    node.attrs.source as string,
  ],
  renderMarkdown: (node) => (node.attrs?.source as string | undefined) ?? "",
});

/** Tables, read as one verbatim block each. */
const VerbatimTables = Extension.create({
  name: "verbatimTables",
  markdownTokenName: "table",
  parseMarkdown: (token) => verbatim(VerbatimBlock.name, token, true),
});

/** Images, read as verbatim inline pieces (the editor shows no pictures). */
const VerbatimImages = Extension.create({
  name: "verbatimImages",
  markdownTokenName: "image",
  parseMarkdown: (token) => verbatim(VerbatimInline.name, token, false),
});

const FOOTNOTE_DEFINITION = /^\[\^[^\]\s]+\]:[^\n]*(?:\n(?:[ ]{2,}|\t)[^\n]*)*/;
const FOOTNOTE_REFERENCE = /^\[\^[^\]\s]+\](?!:)/;

/** Footnote definitions ("[^1]: text" and its indented continuation lines). */
const VerbatimFootnoteDefinitions = Extension.create({
  name: "footnoteDefinition",
  parseMarkdown: (token) => verbatim(VerbatimBlock.name, token, true),
  markdownTokenizer: {
    name: "footnoteDefinition",
    level: "block",
    start: (src) => src.search(/^\[\^[^\]\s]+\]:/m),
    tokenize: (src) => {
      const match = FOOTNOTE_DEFINITION.exec(src);
      return match ? { type: "footnoteDefinition", raw: match[0] } : undefined;
    },
  },
});

/** Footnote references ("[^1]") inside running text. */
const VerbatimFootnoteReferences = Extension.create({
  name: "footnoteReference",
  parseMarkdown: (token) => verbatim(VerbatimInline.name, token, false),
  markdownTokenizer: {
    name: "footnoteReference",
    level: "inline",
    start: (src) => src.indexOf("[^"),
    tokenize: (src) => {
      const match = FOOTNOTE_REFERENCE.exec(src);
      return match ? { type: "footnoteReference", raw: match[0] } : undefined;
    },
  },
});

export const verbatimMarkdown = [
  VerbatimBlock,
  VerbatimInline,
  VerbatimTables,
  VerbatimImages,
  VerbatimFootnoteDefinitions,
  VerbatimFootnoteReferences,
];
