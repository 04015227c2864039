// Notes: the record, its queries, and the pieces other screens reuse. The notes
// screen is loaded by the route table straight from its own module; the start module registers the
// writes from `./api` before the saved cache is restored.

export { notesQueries } from "./api";
export { normalizeNote, type Note } from "./note";
export { NoteBoard } from "./note-board";
export { ProjectNotes } from "./project-notes";
// The note dialog with its delete confirmation, for a screen (or the command palette) that opens notes.
export { useNoteDialogs } from "./note-dialogs";
export { draftNote } from "./note-filters";
export { useNoteLookups } from "./use-note-lookups";
