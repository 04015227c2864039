import { useRef, useState, type KeyboardEvent } from "react";
import { Input } from "@/ui/input";
import { cn } from "@/ui/cn";

const KEEPS_ESCAPE = "data-keeps-escape";

/** Whether a key's target is a title field that takes Escape for itself (to put the old title back). */
export function keepsEscape(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(`[${KEEPS_ESCAPE}]`) !== null;
}

export interface AmbitionTitleEditorProps {
  title: string;
  placeholder: string;
  /** Receives a trimmed title that is not empty and differs from the current one. */
  onRename: (title: string) => void;
}

/**
 * The title of a goal or dream, which turns into a text field on a click; an empty title starts as a
 * focused field and keeps it open until something is typed. Enter or leaving the field saves a changed,
 * non-empty title; Escape puts the old one back.
 */
export function AmbitionTitleEditor({ title, placeholder, onRename }: AmbitionTitleEditorProps) {
  const [draft, setDraft] = useState<string | null>(title === "" ? "" : null);
  // Enter ends editing and the field's blur follows: only the first of them counts.
  const done = useRef(false);

  const start = () => {
    done.current = false;
    setDraft(title);
  };

  const finish = (save: boolean) => {
    if (done.current || draft === null) return;
    const trimmed = draft.trim();
    if (save && trimmed !== "" && trimmed !== title) onRename(trimmed);
    if (title === "" && (trimmed === "" || !save)) {
      // Nothing to show instead of the field: it stays, emptied.
      setDraft("");
      return;
    }
    done.current = true;
    setDraft(null);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      finish(true);
    } else if (event.key === "Escape" && title !== "") {
      event.preventDefault();
      event.stopPropagation();
      finish(false);
    }
  };

  if (draft !== null) {
    return (
      <Input
        autoFocus
        value={draft}
        placeholder={placeholder}
        aria-label={placeholder}
        maxLength={500}
        onChange={(event) => setDraft(event.target.value)}
        onKeyDown={onKeyDown}
        onBlur={() => finish(true)}
        {...(title !== "" ? { [KEEPS_ESCAPE]: "" } : {})}
        className="h-10 min-w-0 flex-1 text-lg font-semibold md:text-lg"
      />
    );
  }
  return (
    <button
      type="button"
      onClick={start}
      className={cn(
        "min-w-0 flex-1 rounded-md px-3 py-1 text-left text-lg font-semibold break-words whitespace-pre-wrap outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring",
      )}
    >
      {title}
    </button>
  );
}
