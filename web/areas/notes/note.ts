// The note record and the rules that apply a notes write to a list of notes: the same rules change the
// cached list when a write is issued and replay the still pending writes over every list fetched from
// the service, so an answer that left before a local change never hides it (the replay itself is the
// write kit's, `@/core/write-replay`).

import { replayPending, settleAnswer, type AnswerRules } from "@/core/write-replay";

/** A Markdown note; its id is chosen on this device, so it can be written without a connection. */
export interface Note {
  id: string;
  /** Markdown; may be empty. */
  text: string;
  lifeRoleId: string | null;
  projectId: string | null;
  sortOrder: number;
  /** ISO 8601 time text. */
  createdAt: string;
  updatedAt: string;
  tagIds: string[];
}

/** The body of a create: the id and the fields; the tags only when known. */
export interface NoteCreate {
  id: string;
  text: string;
  lifeRoleId: string | null;
  projectId: string | null;
  sortOrder: number;
  tagIds?: string[];
}

/** The body of an update: all five fields, the note's current values with the change applied. */
export type NoteFields = Pick<Note, "text" | "lifeRoleId" | "projectId" | "sortOrder" | "tagIds">;

export interface NoteUpdate {
  id: string;
  data: NoteFields;
}

/** A notes write as it waits in the queue: its action and its input. */
export type NoteWrite =
  | { action: "create"; input: NoteCreate }
  | { action: "update"; input: NoteUpdate }
  | { action: "delete"; input: string };

export type NoteAction = NoteWrite["action"];

/** The id of the note a write touches. */
export function noteIdOf(write: NoteWrite): string {
  return write.action === "delete" ? write.input : write.input.id;
}

/** Puts a new note at the head of the list, unless a note with its id is already there. */
function applyCreate(list: readonly Note[], input: NoteCreate, now: string): Note[] {
  if (list.some((note) => note.id === input.id)) return [...list];
  const note: Note = {
    id: input.id,
    text: input.text,
    lifeRoleId: input.lifeRoleId,
    projectId: input.projectId,
    sortOrder: input.sortOrder,
    tagIds: input.tagIds ?? [],
    createdAt: now,
    updatedAt: now,
  };
  return [note, ...list];
}

/** Merges the fields into the note with that id and marks it changed now. */
function applyUpdate(list: readonly Note[], { id, data }: NoteUpdate, now: string): Note[] {
  return list.map((note) => (note.id === id ? { ...note, ...data, updatedAt: now } : note));
}

function applyDelete(list: readonly Note[], id: string): Note[] {
  return list.filter((note) => note.id !== id);
}

export function applyWrite(list: readonly Note[], write: NoteWrite, now: string): Note[] {
  switch (write.action) {
    case "create":
      return applyCreate(list, write.input, now);
    case "update":
      return applyUpdate(list, write.input, now);
    case "delete":
      return applyDelete(list, write.input);
  }
}

const noteRules = (now: string): AnswerRules<Note, NoteWrite> => ({
  idOf: (note) => note.id,
  // A later create of the same id adds nothing over the stored note.
  changes: (write) => (write.action === "create" ? null : noteIdOf(write)),
  apply: (list, write) => applyWrite(list, write, now),
});

/** The list with every pending write applied over it, in the order they were issued. */
export function replayWrites(list: readonly Note[], pending: readonly NoteWrite[], now: string): Note[] {
  return replayPending(list, pending, noteRules(now).apply);
}

/**
 * The list once the service has answered a create or an update with the stored note: the answer takes
 * the note's place, and the writes of the same note issued after it and still pending are applied over
 * the answer again, so an earlier answer never undoes a later local change (a later delete keeps the
 * note out).
 */
export function settleWithAnswer(list: readonly Note[], answer: Note, later: readonly NoteWrite[], now: string): Note[] {
  return settleAnswer(list, answer, later, noteRules(now));
}

type Raw = Record<string, unknown>;

const isRecord = (value: unknown): value is Raw => typeof value === "object" && value !== null && !Array.isArray(value);
const textOr = (value: unknown, fallback: string): string => (typeof value === "string" ? value : fallback);
const idOrNull = (value: unknown): string | null =>
  typeof value === "string" && value !== "" ? value : typeof value === "number" ? String(value) : null;

/** A note as the service sent it, with missing or odd fields read as empty. */
export function normalizeNote(raw: unknown): Note {
  const record = isRecord(raw) ? raw : {};
  return {
    id: textOr(record.id, ""),
    text: textOr(record.text, ""),
    lifeRoleId: idOrNull(record.lifeRoleId),
    projectId: idOrNull(record.projectId),
    sortOrder: typeof record.sortOrder === "number" && Number.isFinite(record.sortOrder) ? record.sortOrder : 0,
    createdAt: textOr(record.createdAt, ""),
    updatedAt: textOr(record.updatedAt, ""),
    tagIds: Array.isArray(record.tagIds) ? record.tagIds.map(String) : [],
  };
}

/** The update body of a note with a change applied. */
export function updatedFields(note: Note, change: Partial<NoteFields>): NoteFields {
  return {
    text: change.text ?? note.text,
    lifeRoleId: change.lifeRoleId !== undefined ? change.lifeRoleId : note.lifeRoleId,
    projectId: change.projectId !== undefined ? change.projectId : note.projectId,
    sortOrder: note.sortOrder,
    tagIds: change.tagIds ?? note.tagIds,
  };
}
