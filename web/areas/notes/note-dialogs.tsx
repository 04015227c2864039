import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useState, type ReactNode } from "react";
import { useT } from "@/core/i18n";
import { ConfirmDialog } from "@/ui/alert-dialog";
import { noteKeys, useNoteWrites } from "./api";
import { updatedFields, type Note, type NoteFields } from "./note";
import { NoteDialog } from "./note-dialog";
import type { NoteLookups } from "./use-note-lookups";

/** Which note the dialog shows: a stored one (by id), or a draft that lives only in memory until it has text. */
type OpenNote = { kind: "stored"; id: string; last: Note } | { kind: "draft"; draft: Note } | null;

export interface NoteDialogs {
  /** Opens the dialog on a stored note. */
  open: (note: Note) => void;
  /** Opens the dialog on a new note that is created once it has text. */
  openDraft: (draft: Note) => void;
  /** Creates an empty note at once and opens it, ready to type. */
  createAndOpen: (note: Note) => void;
  /** The dialogs to mount on the screen. */
  element: ReactNode;
}

/** The note dialog and the delete confirmation of a screen that shows notes. */
export function useNoteDialogs(lookups: Pick<NoteLookups, "roles" | "projects">): NoteDialogs {
  const { t } = useT();
  const client = useQueryClient();
  const writes = useNoteWrites();
  const [opened, setOpened] = useState<OpenNote>(null);
  const [deleting, setDeleting] = useState<Note | null>(null);

  const cached = useCallback(
    (id: string) => client.getQueryData<Note[]>(noteKeys.all)?.find((note) => note.id === id),
    [client],
  );

  const shown: Note | null =
    opened === null ? null : opened.kind === "draft" ? opened.draft : (cached(opened.id) ?? opened.last);

  const save = (change: Partial<NoteFields>) => {
    if (opened === null) return;
    if (opened.kind === "draft") {
      const draft = { ...opened.draft, ...change };
      if (draft.text.trim() === "") {
        setOpened({ kind: "draft", draft });
        return;
      }
      const { id, text, lifeRoleId, projectId, tagIds } = draft;
      writes.create({ id, text, lifeRoleId, projectId, sortOrder: 0, tagIds });
      setOpened({ kind: "stored", id, last: draft });
      return;
    }
    const current = cached(opened.id) ?? opened.last;
    const next = { ...current, ...updatedFields(current, change) };
    writes.update({ id: current.id, data: updatedFields(current, change) });
    setOpened({ kind: "stored", id: current.id, last: next });
  };

  const askDelete = (note: Note) => {
    // A draft was never sent: it is just dropped.
    if (opened?.kind === "draft" && opened.draft.id === note.id) setOpened(null);
    else setDeleting(note);
  };

  const confirmDelete = () => {
    if (!deleting) return;
    writes.remove(deleting.id);
    if (opened?.kind === "stored" && opened.id === deleting.id) setOpened(null);
    setDeleting(null);
  };

  const element = (
    <>
      <NoteDialog note={shown} lookups={lookups} onSave={save} onDelete={askDelete} onClose={() => setOpened(null)} />
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(open) => (open ? undefined : setDeleting(null))}
        title={t("common.delete")}
        description={t("notes.deleteConfirm")}
        cancelLabel={t("common.cancel")}
        confirmLabel={t("common.delete")}
        onConfirm={confirmDelete}
      />
    </>
  );

  const open = useCallback((note: Note) => setOpened({ kind: "stored", id: note.id, last: note }), []);
  const openDraft = useCallback((draft: Note) => setOpened({ kind: "draft", draft }), []);
  const createAndOpen = useCallback(
    (note: Note) => {
      const { id, text, lifeRoleId, projectId } = note;
      writes.create({ id, text, lifeRoleId, projectId, sortOrder: 0 });
      setOpened({ kind: "stored", id, last: note });
    },
    [writes],
  );

  return { open, openDraft, createAndOpen, element };
}
