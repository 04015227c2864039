// Notes: the record, its cache keys and queued writes, and the pieces other screens reuse.
// The notes screen is loaded by the route table straight from its own module.

export { ProjectNotes } from "./project-notes";
