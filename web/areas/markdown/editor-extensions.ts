// The rich-text editor's extensions: the standard kit, nesting checklists written tight, the placeholder
// and the Markdown reader and writer. Part of the lazily loaded editor module.

import { HardBreak } from "@tiptap/extension-hard-break";
import { Link } from "@tiptap/extension-link";
import { TaskItem, TaskList } from "@tiptap/extension-list";
import { TextSelection } from "@tiptap/pm/state";
import { Extension, type AnyExtension } from "@tiptap/react";
import { Placeholder } from "@tiptap/extensions";
import { Markdown, type MarkdownExtensionOptions } from "@tiptap/markdown";
import StarterKit from "@tiptap/starter-kit";
import { Marked, type Tokens } from "marked";
import { verbatimMarkdown } from "./verbatim-markdown";

/** A checklist whose items are written on consecutive lines unless it is marked loose. */
const TightTaskList = TaskList.extend({
  addAttributes() {
    return {
      ...this.parent?.(),
      tight: {
        default: true,
        parseHTML: (element: HTMLElement) =>
          element.getAttribute("data-tight") === "true" || !element.querySelector("p"),
        renderHTML: (attributes: { tight?: boolean }) => (attributes.tight ? { "data-tight": "true" } : {}),
      },
    };
  },
});

/**
 * Control+End (Command+Down on a Mac) when the text closes with a block that cannot be written on after it
 * (a code block, a kept table, a rule) opens an empty paragraph after it, so the end stays reachable.
 */
const ReachableEnd = Extension.create({
  name: "reachableEnd",
  addKeyboardShortcuts() {
    const toEnd = () => {
      const { state, view } = this.editor;
      const last = state.doc.lastChild;
      const paragraph = state.schema.nodes.paragraph;
      if (!last || !paragraph || !(last.type.spec.code || last.isAtom)) return false;
      const end = state.doc.content.size;
      const tr = state.tr.insert(end, paragraph.create());
      view.dispatch(tr.setSelection(TextSelection.create(tr.doc, end + 1)).scrollIntoView());
      return true;
    };
    return { "Mod-End": toEnd, "Meta-ArrowDown": toEnd };
  },
});

/** Line breaks inside a paragraph are written with a trailing backslash, which the caller then drops. */
const BackslashHardBreak = HardBreak.extend({
  renderMarkdown: () => "\\\n",
});

/** Characters that would have to be escaped inside the link text, which a bare address cannot carry. */
const ESCAPED_IN_TEXT = /[\\`*_[\]~&<>]/;
/** An address that reads back as the same link when written bare: no trailing punctuation or blanks. */
const BARE_ADDRESS = /^(?:https?:\/\/|www\.)[^\s<>()]*[A-Za-z0-9/]$/;

// A link that may be written as its bare address is first written between these marks; `settleBareLinks`
// then looks at its neighbours, which decide whether the bare address would read back as the same link.
const BARE_OPEN = "\uE0B0";
const BARE_CLOSE = "\uE0B1";

/** Links whose text is their own address are written as the bare address, as they were typed. */
const BareAutoLink = Link.extend({
  renderMarkdown: (node, h, context) => {
    const href = (node.attrs?.href as string | undefined) ?? "";
    const title = (node.attrs?.title as string | undefined) ?? "";
    const text = h.renderChildren(node);
    const shown = (context?.meta as { markText?: string } | undefined)?.markText;
    const own = shown !== undefined && (href === shown || (shown.startsWith("www.") && href === `http://${shown}`));
    if (own && !title && BARE_ADDRESS.test(shown) && !ESCAPED_IN_TEXT.test(shown)) {
      return `${BARE_OPEN}${text}${BARE_CLOSE}`;
    }
    return title ? `[${text}](${href} "${title}")` : `[${text}](${href})`;
  },
});

/** What may stand right before a bare address that is still read as a link (nothing at all included). */
const BEFORE_BARE = /^[\s(*_~]?$/;
/** What may follow it without becoming part of the address (nothing at all included). */
const AFTER_BARE = /^[\s.,:;!?'")*_~<]?$/;

/**
 * Writes each marked link as its bare address where it stands apart from the text around it, and
 * otherwise in a form that cannot run into its neighbours.
 */
export function settleBareLinks(markdown: string): string {
  const pattern = new RegExp(`${BARE_OPEN}([^${BARE_CLOSE}]*)${BARE_CLOSE}`, "g");
  return markdown.replace(pattern, (match: string, address: string, offset: number, whole: string) => {
    const before = whole.slice(Math.max(0, offset - 1), offset);
    const after = whole.slice(offset + match.length, offset + match.length + 1);
    if (BEFORE_BARE.test(before) && AFTER_BARE.test(after)) return address;
    return address.startsWith("www.") ? `[${address}](http://${address})` : `<${address}>`;
  });
}

/** Undoes the writer's "&amp;", "&lt;" and "&gt;" in running text. */
function decodeWriterEntities(text: string): string {
  return text.replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&amp;/g, "&");
}

// Inline HTML as Markdown knows it: an opening or closing tag, a comment, a processing instruction, a
// declaration or a CDATA section.
const ATTRIBUTE = `(?:\\s+[A-Za-z_:][\\w.:-]*(?:\\s*=\\s*(?:[^"'=<>\`\\s]+|'[^']*'|"[^"]*"))?)`;
const INLINE_HTML = [
  "<!-->",
  "<!--->",
  "<!--[\\s\\S]*?-->",
  `<[A-Za-z][A-Za-z0-9-]*${ATTRIBUTE}*\\s*/?>`,
  "</[A-Za-z][A-Za-z0-9-]*\\s*>",
  "<\\?[\\s\\S]*?\\?>",
  "<!\\[CDATA\\[[\\s\\S]*?\\]\\]>",
  "<![A-Za-z][^>]*>",
].join("|");
const INLINE_HTML_AT_START = new RegExp(`^(?:${INLINE_HTML})`);
const INLINE_HTML_ANYWHERE = new RegExp(`(${INLINE_HTML})`);

/** Escapes the writer's way, except within inline HTML, which stays exactly as written. */
function escapeOutsideHtml(text: string, escape: (text: string) => string): string {
  return decodeWriterEntities(text)
    .split(INLINE_HTML_ANYWHERE)
    .map((piece, i) => (i % 2 === 1 ? piece : escape(piece.replace(/&(?=#?[A-Za-z0-9]+;)/g, "&amp;"))))
    .join("");
}

/**
 * The Markdown reader and writer. Raw HTML is off on reading, so the writer need not turn "&" and "<" of
 * plain text into entities: it keeps them as typed, escaping only an "&" that would read as an entity.
 * Inline HTML is plain text to the reader, and the writer adds no escapes to it.
 */
const PlainMarkdown = Markdown.extend({
  onBeforeCreate(event) {
    this.parent?.(event);
    const manager = this.editor.markdown as unknown as { escapeMarkdownSyntax?: (text: string) => string } | undefined;
    const escape = manager?.escapeMarkdownSyntax?.bind(manager);
    if (!manager || !escape) return;
    manager.escapeMarkdownSyntax = (text: string) => escapeOutsideHtml(text, escape);
  },
});

/**
 * A Markdown reader of its own (so the page-wide default instance stays untouched) with raw HTML turned off:
 * tags are read as the plain text they are, whole, with no Markdown read inside them.
 */
function markdownReader(): MarkdownExtensionOptions["marked"] {
  const marked = new Marked();
  marked.use({
    tokenizer: {
      html: () => undefined,
      tag: (src: string) => {
        const match = INLINE_HTML_AT_START.exec(src);
        // The text of a text token has its entities decoded: the tag's own "&" must survive that.
        if (!match) return undefined;
        const token = { type: "text", raw: match[0], text: match[0].replace(/&/g, "&amp;") };
        // A text token where a tag token was expected: the lexer takes either.
        return token as unknown as Tokens.Tag;
      },
    },
  });
  // A separate instance carries the same API as the default one that the option is typed after.
  return marked as unknown as MarkdownExtensionOptions["marked"];
}

/**
 * The editor's extensions. `checklistItem` names a checklist box whose item has no text yet; a box is
 * otherwise named after its item.
 */
export function editorExtensions(placeholder: string, checklistItem = "Checklist"): AnyExtension[] {
  return [
    StarterKit.configure({
      // A trailing empty paragraph would be written out as a stray blank line.
      trailingNode: false,
      hardBreak: false,
      link: false,
    }),
    BackslashHardBreak,
    BareAutoLink.configure({
      openOnClick: false,
      autolink: true,
      linkOnPaste: true,
      HTMLAttributes: { target: "_blank", rel: "noopener noreferrer" },
    }),
    TightTaskList,
    TaskItem.configure({
      nested: true,
      a11y: { checkboxLabel: (node) => node.firstChild?.textContent.trim() || checklistItem },
    }),
    Placeholder.configure({ placeholder }),
    ReachableEnd,
    ...verbatimMarkdown,
    PlainMarkdown.configure({
      marked: markdownReader(),
      markedOptions: { gfm: true, breaks: true },
      indentation: { style: "space", size: 2 },
    }),
  ];
}
