// The rich-text editor for Markdown texts. A large module: load it through `LazyRichEditArea`.

import { isAllowedUri } from "@tiptap/extension-link";
import { Selection } from "@tiptap/pm/state";
import { EditorContent, useEditor, useEditorState, type Editor } from "@tiptap/react";
import { Bold, Check, Italic, Link as LinkIcon, ListChecks, X } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, type ComponentProps, type KeyboardEvent } from "react";
import { useT } from "@/core/i18n";
import { cn } from "@/ui/cn";
import { editorExtensions, settleBareLinks } from "./editor-extensions";
import { linkAddress, normalizeTaskLines, relaxHardBreaks } from "./markdown-text";
import { editorSurfaceStyle } from "./prose-style";
import { RICH_EDIT_AREA_ATTRIBUTE } from "./rich-edit-target";
import { selectSourceRange } from "./source-selection";

/** What was written, and selected, in a plain text box that stood in while the editor was not ready. */
export interface EditorStart {
  text: string;
  selectionStart: number;
  selectionEnd: number;
}

export interface RichEditAreaProps {
  /** The Markdown text to start from; a change from outside replaces the editor's contents. */
  value: string;
  placeholder?: string;
  /** Accessible name of the text box; the placeholder when not given. */
  label?: string;
  /** Minimum height of the text box, as a CSS length. */
  minHeight?: string;
  /** Receives the whole text as Markdown after every change. */
  onChange?: (text: string) => void;
  /** Save button or Command/Control with Enter; receives the current text. */
  onCommit?: (text: string) => void;
  /** Cancel button or Escape. */
  onCancel?: () => void;
  /**
   * Read once, when the editor is ready to be typed into: the text and selection of a stand-in that took
   * the keys until then. The editor starts from them (and not from `value`) when given.
   */
  takeOver?: () => EditorStart | null;
  /**
   * Called once, when the editor is ready, just before it takes the focus: a stand-in hidden it until then
   * must show it now (synchronously), so that no key typed in between is lost.
   */
  onReady?: () => void;
  className?: string;
}

/** The editor's document as the Markdown text that is stored. */
export function markdownOf(editor: Editor): string {
  return relaxHardBreaks(settleBareLinks(editor.getMarkdown()));
}

function ToolButton({
  label,
  pressed,
  primary,
  className,
  children,
  ...props
}: ComponentProps<"button"> & { label: string; pressed?: boolean; primary?: boolean }) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      aria-pressed={pressed}
      // Keep the focus (and the selection) in the text.
      onMouseDown={(event) => event.preventDefault()}
      className={cn(
        "inline-flex size-7 shrink-0 items-center justify-center rounded-md outline-none transition-colors",
        "focus-visible:ring-2 focus-visible:ring-ring [&_svg]:size-4",
        primary
          ? "bg-primary text-primary-foreground hover:bg-primary/90"
          : "text-muted-foreground hover:bg-accent hover:text-accent-foreground",
        pressed && "bg-accent text-accent-foreground",
        className,
      )}
      {...props}
    >
      {children}
    </button>
  );
}

function Toolbar({
  editor,
  onCommit,
  onCancel,
}: {
  editor: Editor;
  onCommit: () => void;
  onCancel: () => void;
}) {
  const { t } = useT();
  const [linkDraft, setLinkDraft] = useState<string | null>(null);
  const active = useEditorState({
    editor,
    selector: ({ editor: current }) => ({
      bold: current.isActive("bold"),
      italic: current.isActive("italic"),
      taskList: current.isActive("taskList"),
      link: current.isActive("link"),
    }),
  });

  // The focus goes back to the text before the field goes away, so that it never leaves the editing box.
  const closeLinkField = () => {
    editor.view.focus();
    setLinkDraft(null);
  };

  const confirmLink = () => {
    const href = linkAddress(linkDraft ?? "");
    closeLinkField();
    if (!href || !isAllowedUri(href)) return;
    if (editor.state.selection.empty && !editor.isActive("link")) {
      editor
        .chain()
        .focus()
        .insertContent({ type: "text", text: href, marks: [{ type: "link", attrs: { href } }] })
        // What is typed next is plain text, not more of the address.
        .unsetMark("link")
        .run();
    } else {
      editor.chain().focus().extendMarkRange("link").setLink({ href }).run();
    }
  };

  const onLinkKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      confirmLink();
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      closeLinkField();
    }
  };

  const bar = "sticky top-0 z-10 flex items-center gap-0.5 border-b border-border bg-background/95 px-1.5 py-1";

  if (linkDraft !== null) {
    return (
      <div className={bar}>
        <input
          type="text"
          inputMode="url"
          autoFocus
          value={linkDraft}
          placeholder={t("editor.linkPlaceholder")}
          aria-label={t("editor.link")}
          onChange={(event) => setLinkDraft(event.target.value)}
          onKeyDown={onLinkKey}
          className="h-7 min-w-0 flex-1 rounded-md border border-input bg-background px-2 text-sm outline-none focus:ring-2 focus:ring-ring/40"
        />
        <ToolButton label={t("editor.link")} onClick={confirmLink}>
          <Check aria-hidden="true" />
        </ToolButton>
        <ToolButton label={t("common.cancel")} onClick={closeLinkField}>
          <X aria-hidden="true" />
        </ToolButton>
      </div>
    );
  }

  return (
    <div className={bar} role="toolbar" aria-orientation="horizontal">
      <ToolButton
        label={t("editor.bold")}
        pressed={active.bold}
        onClick={() => editor.chain().focus().toggleBold().run()}
      >
        <Bold aria-hidden="true" />
      </ToolButton>
      <ToolButton
        label={t("editor.italic")}
        pressed={active.italic}
        onClick={() => editor.chain().focus().toggleItalic().run()}
      >
        <Italic aria-hidden="true" />
      </ToolButton>
      <ToolButton
        label={t("editor.taskList")}
        pressed={active.taskList}
        onClick={() => editor.chain().focus().toggleTaskList().run()}
      >
        <ListChecks aria-hidden="true" />
      </ToolButton>
      <ToolButton
        label={t("editor.link")}
        pressed={active.link}
        onClick={() => {
          if (editor.isActive("link")) editor.chain().focus().extendMarkRange("link").unsetLink().run();
          else setLinkDraft("");
        }}
      >
        <LinkIcon aria-hidden="true" />
      </ToolButton>
      <div className="flex-1" />
      <ToolButton label={t("common.cancel")} onClick={onCancel}>
        <X aria-hidden="true" />
      </ToolButton>
      <ToolButton label={t("common.save")} primary onClick={onCommit}>
        <Check aria-hidden="true" />
      </ToolButton>
    </div>
  );
}

/**
 * A small rich-text editor that reads and writes Markdown: a toolbar (bold, italic, checklist, link,
 * cancel, save) stuck above the text. Escape cancels, Command/Control with Enter commits.
 */
export function RichEditArea({
  value,
  placeholder = "",
  label,
  minHeight = "8rem",
  onChange,
  onCommit,
  onCancel,
  takeOver,
  onReady,
  className,
}: RichEditAreaProps) {
  const { t } = useT();
  const handlers = useRef({ onChange, onCommit, onCancel, takeOver, onReady });
  useLayoutEffect(() => {
    handlers.current = { onChange, onCommit, onCancel, takeOver, onReady };
  });
  // Texts handed out since the value last came from outside. A value among them is the caller passing
  // one of the editor's own changes back (possibly late, while more typing went on); any other value
  // comes from outside and replaces the contents.
  const handedOut = useRef<string[]>([]);
  const loaded = useRef(value);
  const [extensions] = useState(() => editorExtensions(placeholder, t("editor.taskList")));
  // The editor is ready once this instance has been created and its text box has settled in the page (the
  // effects of the render that put it there have run; a development double mount moves it out and back).
  // It then takes over from any stand-in and takes the focus, in one go. Until then the stand-in has the keys.
  // Instances whose creation has ended (a development double render makes one that is never shown).
  const created = useRef(new Set<string>());
  const placed = useRef<string | null>(null);
  const ready = useRef(false);
  const pendingReady = useRef<ReturnType<typeof setTimeout> | null>(null);
  const settled = (current: Editor) =>
    !ready.current &&
    !current.isDestroyed &&
    created.current.has(current.instanceId) &&
    placed.current === current.instanceId &&
    current.view.dom.isConnected;
  const becomeReady = (current: Editor) => {
    if (!settled(current)) return;
    ready.current = true;
    const start = handlers.current.takeOver?.() ?? null;
    if (start) {
      if (start.text !== loaded.current) {
        loaded.current = start.text;
        handedOut.current = [];
        current.commands.setContent(normalizeTaskLines(start.text).text, { contentType: "markdown", emitUpdate: false });
      }
      selectSourceRange(current, start.text, start.selectionStart, start.selectionEnd);
    } else {
      current.view.dispatch(current.state.tr.setSelection(Selection.atEnd(current.state.doc)).scrollIntoView());
    }
    handlers.current.onReady?.();
    current.view.focus();
  };
  const [readySoon] = useState(() => (current: Editor) => {
    if (!settled(current) || pendingReady.current !== null) return;
    pendingReady.current = setTimeout(() => {
      pendingReady.current = null;
      becomeReady(current);
    }, 0);
  });

  const editor = useEditor({
    extensions,
    content: normalizeTaskLines(value).text,
    contentType: "markdown",
    // The focus is taken when the editor is ready (below), at once rather than a frame later.
    autofocus: false,
    onCreate: ({ editor: current }) => {
      created.current.add(current.instanceId);
      readySoon(current);
    },
    editorProps: {
      attributes: {
        class: editorSurfaceStyle,
        style: `min-height: ${minHeight}`,
        role: "textbox",
        "aria-multiline": "true",
        "aria-label": label ?? placeholder,
      },
      handleKeyDown: (view, event) => {
        const current = (view.dom as HTMLElement & { editor?: Editor }).editor;
        if (event.key === "Enter" && (event.metaKey || event.ctrlKey)) {
          event.preventDefault();
          if (current) handlers.current.onCommit?.(markdownOf(current));
          return true;
        }
        return false;
      },
    },
    onUpdate: ({ editor: current }) => {
      const text = markdownOf(current);
      handedOut.current.push(text);
      handlers.current.onChange?.(text);
    },
  });

  useEffect(() => {
    placed.current = editor.instanceId;
    readySoon(editor);
    return () => {
      placed.current = null;
      if (pendingReady.current !== null) clearTimeout(pendingReady.current);
      pendingReady.current = null;
    };
  }, [editor, readySoon]);

  useEffect(() => {
    if (value === loaded.current) return;
    loaded.current = value;
    const echo = handedOut.current.lastIndexOf(value);
    if (echo >= 0) {
      handedOut.current = handedOut.current.slice(echo + 1);
      return;
    }
    handedOut.current = [];
    editor.commands.setContent(normalizeTaskLines(value).text, { contentType: "markdown", emitUpdate: false });
  }, [editor, value]);

  return (
    <div
      className={cn("relative flex flex-col", className)}
      {...{ [RICH_EDIT_AREA_ATTRIBUTE]: "" }}
      // Escape is taken here rather than in the editor's own key handling, which skips a key that a
      // hosting layer (a dialog listening on the document, say) has already marked as handled.
      onKeyDown={(event) => {
        if (event.key !== "Escape") return;
        event.preventDefault();
        handlers.current.onCancel?.();
      }}
    >
      <Toolbar
        editor={editor}
        onCommit={() => handlers.current.onCommit?.(markdownOf(editor))}
        onCancel={() => handlers.current.onCancel?.()}
      />
      <EditorContent editor={editor} />
    </div>
  );
}

export default RichEditArea;
