import { useRef, useState, type KeyboardEvent } from "react";
import { useT } from "@/core/i18n";
import { Input } from "@/ui/input";

export interface RoleNameEditorProps {
  name: string;
  /** Receives a trimmed name that is not empty and differs from the current one. */
  onRename: (name: string) => void;
}

/**
 * The role's name, which turns into a text field on a click. Enter or leaving the field saves a changed,
 * non-empty name; Escape, an empty or an unchanged name put the old one back.
 */
export function RoleNameEditor({ name, onRename }: RoleNameEditorProps) {
  const { t } = useT();
  const [draft, setDraft] = useState<string | null>(null);
  // Enter ends editing and the field's blur follows: only the first of them counts.
  const done = useRef(false);

  const start = () => {
    done.current = false;
    setDraft(name);
  };

  const finish = (save: boolean) => {
    if (done.current || draft === null) return;
    done.current = true;
    const trimmed = draft.trim();
    setDraft(null);
    if (save && trimmed !== "" && trimmed !== name) onRename(trimmed);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      finish(true);
    } else if (event.key === "Escape") {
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
        aria-label={t("roles.roleName")}
        onChange={(event) => setDraft(event.target.value)}
        onKeyDown={onKeyDown}
        onBlur={() => finish(true)}
        className="h-10 min-w-0 flex-1 text-xl font-semibold md:text-xl"
      />
    );
  }
  return (
    <button
      type="button"
      onClick={start}
      className="min-w-0 flex-1 truncate rounded-md px-3 py-1 text-left text-xl font-semibold outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring"
    >
      {name}
    </button>
  );
}
