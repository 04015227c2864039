// Notes: the record, its cache keys and queued writes, and the pieces other screens reuse. The notes
// screen is loaded by the route table straight from its own module; the start module registers the
// writes from `./api` before the saved cache is restored.

export { noteKeys, notesQueries, useNoteWrites, useNotes, type NoteWrites } from "./api";
export { normalizeNote, type Note, type NoteFields } from "./note";
export { NoteBoard } from "./note-board";
export { NoteCard, type NoteCardProps } from "./note-card";
export { NoteDialog, type NoteDialogProps } from "./note-dialog";
export { ProjectNotes, type ProjectNotesProps } from "./project-notes";
