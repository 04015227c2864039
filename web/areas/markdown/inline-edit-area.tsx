import { Pencil } from "lucide-react";
import { Suspense, useEffect, useLayoutEffect, useRef, useState, type FocusEvent, type KeyboardEvent } from "react";
import { useT } from "@/core/i18n";
import { cn } from "@/ui/cn";
import { MarkdownView } from "./markdown-view";
import { afterPointerRelease, watchPointer } from "./pointer-release";
import { editorSurfaceStyle } from "./prose-style";
import { LazyRichEditArea, loadRichEditorSoon } from "./rich-editor-loader";
import { RICH_EDIT_AREA_ATTRIBUTE } from "./rich-edit-target";

export interface InlineEditAreaProps {
  /** The stored text; null or empty shows the placeholder. */
  value: string | null | undefined;
  placeholder?: string;
  /** Accessible name of the text box while editing; the placeholder when not given. */
  label?: string;
  /** Switches to editing whenever it becomes true (and starts there when true). */
  forceEdit?: boolean;
  /** Minimum height of the text box while editing, as a CSS length. */
  minHeight?: string;
  className?: string;
  /** Receives the working copy after every change in the editor, and the value again on cancel. */
  onChange?: (text: string) => void;
  /**
   * Receives the trimmed text when a commit changed it, or null when the committed text is empty (an empty
   * long text is stored as null). Ticking a checklist box in the display commits the changed text at once.
   */
  onCommit: (text: string | null) => void;
  /** Called when editing ends without a change to save. */
  onCancel?: () => void;
}

/**
 * A Markdown text shown rendered with a pencil button beside it, which turns into the rich-text editor.
 * Leaving the editing box, the save button or Command/Control with Enter commit; Escape or the cancel
 * button restore the text.
 */
export function InlineEditArea({
  value,
  placeholder = "",
  label,
  forceEdit = false,
  minHeight = "8rem",
  className,
  onChange,
  onCommit,
  onCancel,
}: InlineEditAreaProps) {
  const { t } = useT();
  const stored = value ?? "";
  const [editing, setEditing] = useState(forceEdit);
  const [draft, setDraft] = useState(stored);
  // Read by the handlers, which may run before a re-render catches up.
  const draftRef = useRef(stored);
  const editingRef = useRef(forceEdit);
  // Until the rich-text editor is ready (its module loading, its view being set up), a plain text box on
  // the Markdown source takes the focus and the keys; the editor then starts from its text and selection.
  const [editorReady, setEditorReady] = useState(false);
  const standIn = useRef<HTMLTextAreaElement>(null);
  const editorBox = useRef<HTMLDivElement>(null);

  const setWorkingCopy = (text: string) => {
    draftRef.current = text;
    setDraft(text);
  };

  const startEditing = () => {
    editingRef.current = true;
    setEditorReady(false);
    setEditing(true);
  };

  const stopEditing = () => {
    editingRef.current = false;
    // Left by pressing on something else: the box keeps its size until that press has made its click.
    afterPointerRelease(() => {
      if (!editingRef.current) setEditing(false);
    });
  };

  useEffect(watchPointer, []);

  useEffect(() => {
    if (forceEdit) startEditing();
  }, [forceEdit]);

  useEffect(() => {
    setWorkingCopy(stored);
  }, [stored]);

  const commit = () => {
    if (!editingRef.current) return;
    stopEditing();
    const text = draftRef.current.trim();
    if (text !== stored) {
      onCommit(text === "" ? null : text);
    } else {
      setWorkingCopy(stored);
      onCancel?.();
    }
  };

  const cancel = () => {
    if (!editingRef.current) return;
    stopEditing();
    setWorkingCopy(stored);
    onChange?.(stored);
    onCancel?.();
  };

  const standInShown = editing && !editorReady;
  useLayoutEffect(() => {
    const box = standIn.current;
    if (!standInShown || !box) return;
    box.focus();
    box.setSelectionRange(box.value.length, box.value.length);
  }, [standInShown]);

  const onStandInKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Escape") {
      event.preventDefault();
      cancel();
    } else if (event.key === "Enter" && (event.metaKey || event.ctrlKey)) {
      event.preventDefault();
      commit();
    }
  };

  const onBoxBlur = (event: FocusEvent<HTMLDivElement>) => {
    const next = event.relatedTarget as Node | null;
    if (next && event.currentTarget.contains(next)) return;
    commit();
  };

  if (editing) {
    return (
      <div
        onBlur={onBoxBlur}
        className={cn(
          "overflow-hidden rounded-md border border-input bg-background focus-within:border-ring focus-within:ring-2 focus-within:ring-ring/30",
          className,
        )}
      >
        {standInShown ? (
          <textarea
            ref={standIn}
            value={draft}
            placeholder={placeholder}
            aria-label={label ?? placeholder}
            {...{ [RICH_EDIT_AREA_ATTRIBUTE]: "" }}
            onChange={(event) => {
              setWorkingCopy(event.target.value);
              onChange?.(event.target.value);
            }}
            onKeyDown={onStandInKey}
            style={{ minHeight }}
            className={cn(editorSurfaceStyle, "block w-full resize-none bg-transparent placeholder:text-muted-foreground")}
          />
        ) : null}
        <div ref={editorBox} hidden={!editorReady}>
          <Suspense fallback={null}>
            <LazyRichEditArea
              value={draft}
              placeholder={placeholder}
              label={label}
              minHeight={minHeight}
              onChange={(text) => {
                setWorkingCopy(text);
                onChange?.(text);
              }}
              // The working copy, not the editor's rewrite of an untouched text, is what gets committed.
              onCommit={commit}
              onCancel={cancel}
              takeOver={() => {
                const box = standIn.current;
                return box ? { text: box.value, selectionStart: box.selectionStart, selectionEnd: box.selectionEnd } : null;
              }}
              onReady={() => {
                // Shown at once, before the editor takes the focus; the state catches up on the next render.
                if (editorBox.current) editorBox.current.hidden = false;
                // The stand-in goes as soon as the editor has the focus (right after this), not at the next render:
                // never two text boxes of one name at once.
                queueMicrotask(() => {
                  if (standIn.current) standIn.current.hidden = true;
                });
                setEditorReady(true);
              }}
            />
          </Suspense>
        </div>
      </div>
    );
  }

  const shown = stored.trim() !== "";
  return (
    <div
      className={cn("flex min-h-10 items-stretch gap-1", className)}
      // A pointer over the text or the focus on its button: editing may follow, so the editor is fetched.
      onPointerEnter={loadRichEditorSoon}
      onFocus={loadRichEditorSoon}
    >
      <div className="min-w-0 flex-1 overflow-x-auto py-1.5">
        {shown ? (
          <MarkdownView text={stored} onTick={onCommit} />
        ) : (
          <p className="text-sm text-muted-foreground">{placeholder}</p>
        )}
      </div>
      <button
        type="button"
        title={t("common.edit")}
        aria-label={t("common.edit")}
        onClick={startEditing}
        className="flex w-7 shrink-0 items-center justify-center self-stretch rounded-md text-muted-foreground outline-none transition-colors hover:bg-accent hover:text-accent-foreground focus-visible:ring-2 focus-visible:ring-ring"
      >
        <Pencil className="size-3.5" aria-hidden="true" />
      </button>
    </div>
  );
}
