import { Plus } from "lucide-react";
import { useEffect, useMemo, useRef } from "react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { useNotes } from "./api";
import { NoteCard } from "./note-card";
import { useNoteDialogs } from "./note-dialogs";
import { NoteMasonry } from "./note-masonry";
import { useNoteLookups } from "./use-note-lookups";

export interface ProjectNotesProps {
  projectId: string;
  /**
   * A counter the page raises to add a note from its own "Add" button; without it the tab shows an "Add"
   * button of its own.
   */
  addRequest?: number;
}

/**
 * The notes of one project, as the project page's notes tab shows them: their cards in the notes
 * screen's masonry. "Add" creates an empty note of the project at once and opens it, ready to type.
 */
export function ProjectNotes({ projectId, addRequest }: ProjectNotesProps) {
  const { t } = useT();
  const notes = useNotes();
  const lookups = useNoteLookups();
  const dialogs = useNoteDialogs(lookups);
  const shown = useMemo(() => (notes.data ?? []).filter((note) => note.projectId === projectId), [notes.data, projectId]);
  const project = lookups.projectById.get(projectId);

  const add = () => {
    const now = new Date().toISOString();
    dialogs.createAndOpen({
      id: crypto.randomUUID(),
      text: "",
      lifeRoleId: project?.roleIds[0] ?? null,
      projectId,
      sortOrder: 0,
      createdAt: now,
      updatedAt: now,
      tagIds: [],
    });
  };
  const addRef = useRef(add);
  addRef.current = add;
  const seenRequest = useRef(addRequest);
  useEffect(() => {
    if (addRequest === undefined || addRequest === seenRequest.current) return;
    seenRequest.current = addRequest;
    addRef.current();
  }, [addRequest]);

  return (
    <div className="flex flex-col gap-3">
      {addRequest === undefined ? (
        <Button size="small" variant="outlined" className="self-end" onClick={add}>
          <Plus aria-hidden="true" />
          {t("common.add")}
        </Button>
      ) : null}
      {notes.isPending ? (
        <p className="py-8 text-center text-sm text-muted-foreground">{t("common.loading")}</p>
      ) : shown.length === 0 ? (
        <p className="py-8 text-center text-sm text-muted-foreground">{t("notes.noNotes")}</p>
      ) : (
        <NoteMasonry
          items={shown}
          render={(note) => <NoteCard key={note.id} note={note} lookups={lookups} onOpen={dialogs.open} />}
        />
      )}
      {dialogs.element}
    </div>
  );
}
