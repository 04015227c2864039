// Notes: the record, its cache keys and queued writes, and the pieces other screens reuse. The notes
// screen is loaded by the route table straight from its own module; the start module registers the
// writes from `./api` before the saved cache is restored.

export { noteKeys, notesQueries, useNoteWrites, useNotes, type NoteWrites } from "./api";
export { normalizeNote, type Note, type NoteFields } from "./note";
export { NoteBoard } from "./note-board";
export { NoteCard, type NoteCardProps } from "./note-card";
export { NoteDialog, type NoteDialogProps } from "./note-dialog";
export { ProjectNotes, type ProjectNotesProps } from "./project-notes";
// The note dialog with its delete confirmation, for a screen (or the command palette) that opens notes.
export { useNoteDialogs, type NoteDialogs } from "./note-dialogs";
export { draftNote } from "./note-filters";
export { useNoteLookups, type NoteLookups } from "./use-note-lookups";
