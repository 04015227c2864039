import { NoteCard } from "./note-card";
import type { Note } from "./note";
import { useNoteDialogs } from "./note-dialogs";
import { NoteMasonry } from "./note-masonry";
import { useNoteLookups } from "./use-note-lookups";

/**
 * Notes shown elsewhere (a tag's page): their cards in the notes masonry; a card opens the note dialog,
 * whose changes and delete are notes writes like on the notes screen.
 */
export function NoteBoard({ notes, search }: { notes: readonly Note[]; search?: string }) {
  const lookups = useNoteLookups();
  const dialogs = useNoteDialogs(lookups);
  return (
    <>
      <NoteMasonry
        items={notes}
        render={(note) => <NoteCard key={note.id} note={note} search={search} lookups={lookups} onOpen={dialogs.open} />}
      />
      {dialogs.element}
    </>
  );
}
