// The notes against the service. Notes are the one record written without a connection: their writes
// are the kit's offline writes (`collectionWrite({ …, offline })`): each changes the cached list at once,
// waits in the "notes" queue (one at a time, in the order issued), retries while the service cannot be
// reached, and outlives the page in the persisted cache. They are registered on the query client at
// start-up, before the saved cache is restored, so a write restored from the device runs without any
// screen open.

import { queryOptions, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import { apiRequest } from "@/core/api";
import { collectionWrite, issueWrite, pendingWrites, registerOfflineWrites, requestJson } from "@/core/collection";
import { QueryRoot, rootKey } from "@/core/query-keys";
import type { PendingWrite } from "@/core/write-replay";
import {
  applyWrite,
  noteIdOf,
  normalizeNote,
  replayWrites,
  settleWithAnswer,
  type Note,
  type NoteAction,
  type NoteCreate,
  type NoteUpdate,
  type NoteWrite,
} from "./note";

export const noteKeys = {
  all: rootKey(QueryRoot.notes),
};
const NoteFailure = {
  fetch: "Failed to fetch notes",
  create: "Failed to create note",
  update: "Failed to update note",
  delete: "Failed to delete note",
} as const;

const notePath = (id: string) => `/notes/${encodeURIComponent(id)}`;

async function fetchNoteList(signal?: AbortSignal): Promise<Note[]> {
  const raw = await requestJson("/notes", NoteFailure.fetch, { signal });
  return Array.isArray(raw) ? raw.map(normalizeNote) : [];
}

/** Sends a create; the service answers a repeated create of the same id with the stored note. */
async function createNote(input: NoteCreate): Promise<Note> {
  return normalizeNote(await requestJson("/notes", NoteFailure.create, { method: "POST", body: input }));
}

async function updateNote({ id, data }: NoteUpdate): Promise<Note> {
  return normalizeNote(await requestJson(notePath(id), NoteFailure.update, { method: "PUT", body: data }));
}

/** Moves a note to the trash; a note the service no longer has counts as deleted. */
async function deleteNote(id: string): Promise<void> {
  const response = await apiRequest(notePath(id), { method: "DELETE" });
  if (!response.ok && response.status !== 404) throw new Error(NoteFailure.delete);
}

const ACTIONS: readonly NoteAction[] = ["create", "update", "delete"];

/** The writes of the notes queue among the kit's pending writes. */
const asNoteWrites = (pending: readonly PendingWrite[]): NoteWrite[] =>
  pending.filter((write) => ACTIONS.includes(write.action as NoteAction)) as NoteWrite[];

const nowText = () => new Date().toISOString();

/** The list of the service with the pending writes replayed over it. */
async function fetchNotes(client: QueryClient, signal?: AbortSignal): Promise<Note[]> {
  const fetched = await fetchNoteList(signal);
  return replayWrites(fetched, asNoteWrites(pendingWrites(client, QueryRoot.notes)), nowText());
}

export const notesQueries = {
  all: () =>
    queryOptions({ queryKey: noteKeys.all, queryFn: ({ client, signal }) => fetchNotes(client, signal) }),
};

function editList(client: QueryClient, edit: (list: Note[]) => Note[]): void {
  client.setQueryData<Note[]>(noteKeys.all, (list) => (list ? edit(list) : list));
}

/** The answer to a create or an update takes the note's place, with any later pending change of it applied again. */
function putAnswer(client: QueryClient, answer: Note, later: readonly PendingWrite[]): void {
  editList(client, (list) => settleWithAnswer(list, answer, asNoteWrites(later), nowText()));
}

/**
 * One write of the notes queue: it changes the cached list when issued. When the queue is empty, or
 * after a failure, the notes and the tag counts are fetched again.
 */
function noteWrite<TResult, TInput>(
  action: NoteAction,
  run: (input: TInput) => Promise<TResult>,
  answered?: (client: QueryClient, answer: TResult, later: readonly PendingWrite[]) => void,
) {
  return collectionWrite<TResult, TInput>({
    collection: QueryRoot.notes,
    stale: "noteWrite",
    run,
    offline: {
      action,
      apply: (client, input) => editList(client, (list) => applyWrite(list, { action, input } as NoteWrite, nowText())),
      ...(answered ? { answered } : {}),
    },
  });
}

/** The three writes of the notes queue. */
const noteMutations = {
  create: noteWrite("create", createNote, putAnswer),
  update: noteWrite("update", updateNote, putAnswer),
  delete: noteWrite("delete", deleteNote),
};

/** Registers the notes writes on the client (at start-up, before the saved cache is restored). */
export function registerNoteWrites(client: QueryClient): void {
  registerOfflineWrites(client, [noteMutations.create, noteMutations.update, noteMutations.delete]);
}

/** Issues one notes write on the client; the queue runs it when its turn comes. Failures go to the toast. */
export function issueNoteWrite(client: QueryClient, write: NoteWrite): void {
  switch (write.action) {
    case "create":
      return issueWrite(client, noteMutations.create, write.input);
    case "update":
      return issueWrite(client, noteMutations.update, write.input);
    case "delete":
      return issueWrite(client, noteMutations.delete, write.input);
  }
}

export interface NoteWrites {
  create: (input: NoteCreate) => void;
  update: (input: NoteUpdate) => void;
  remove: (id: string) => void;
}

/** The notes writes for screens. */
export function useNoteWrites(): NoteWrites {
  const client = useQueryClient();
  return useMemo(
    () => ({
      create: (input) => issueNoteWrite(client, { action: "create", input }),
      update: (input) => issueNoteWrite(client, { action: "update", input }),
      remove: (id) => issueNoteWrite(client, { action: "delete", input: id }),
    }),
    [client],
  );
}

export const useNotes = () => useQuery(notesQueries.all());

export { noteIdOf };
