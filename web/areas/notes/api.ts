// The notes against the service. Notes are the one record written without a connection: every write
// changes the cached list at once, waits in the "notes" queue (one at a time, in the order issued),
// retries while the service cannot be reached, and outlives the page in the persisted cache. The write
// functions are registered on the query client at start-up, before the saved cache is restored, so a
// write restored from the device runs without any screen open.

import { MutationObserver, queryOptions, useQuery, useQueryClient, type Mutation, type QueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import { apiRequest } from "@/core/api";
import { requestJson } from "@/core/collection";
import { registerPersistedWrite } from "@/core/persisted-writes";
import { QueryRoot, markStaleAfter, rootKey } from "@/core/query-keys";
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
  create: [QueryRoot.notes, "create"] as const,
  update: [QueryRoot.notes, "update"] as const,
  delete: [QueryRoot.notes, "delete"] as const,
};

export const NoteFailure = {
  fetch: "Failed to fetch notes",
  create: "Failed to create note",
  update: "Failed to update note",
  delete: "Failed to delete note",
} as const;

const notePath = (id: string) => `/notes/${encodeURIComponent(id)}`;

export async function fetchNoteList(signal?: AbortSignal): Promise<Note[]> {
  const raw = await requestJson("/notes", NoteFailure.fetch, { signal });
  return Array.isArray(raw) ? raw.map(normalizeNote) : [];
}

/** Sends a create; the service answers a repeated create of the same id with the stored note. */
export async function createNote(input: NoteCreate): Promise<Note> {
  return normalizeNote(await requestJson("/notes", NoteFailure.create, { method: "POST", body: input }));
}

export async function updateNote({ id, data }: NoteUpdate): Promise<Note> {
  return normalizeNote(await requestJson(notePath(id), NoteFailure.update, { method: "PUT", body: data }));
}

/** Moves a note to the trash; a note the service no longer has counts as deleted. */
export async function deleteNote(id: string): Promise<void> {
  const response = await apiRequest(notePath(id), { method: "DELETE" });
  if (!response.ok && response.status !== 404) throw new Error(NoteFailure.delete);
}

type AnyMutation = Mutation;

const ACTIONS: readonly NoteAction[] = ["create", "update", "delete"];

function noteWriteOf(mutation: AnyMutation): NoteWrite | null {
  const [root, action] = mutation.options.mutationKey ?? [];
  if (root !== QueryRoot.notes || !ACTIONS.includes(action as NoteAction)) return null;
  return { action, input: mutation.state.variables } as NoteWrite;
}

/** The notes writes still waiting or running, in the order they were issued. */
export function pendingNoteWrites(client: QueryClient, except?: AnyMutation): NoteWrite[] {
  return client
    .getMutationCache()
    .getAll()
    .filter((m) => m !== except && m.state.status === "pending")
    .sort((a, b) => a.mutationId - b.mutationId)
    .map(noteWriteOf)
    .filter((write): write is NoteWrite => write !== null);
}

/** Writes issued after `mutation` that are still pending. */
function laterNoteWrites(client: QueryClient, mutation: AnyMutation): NoteWrite[] {
  return client
    .getMutationCache()
    .getAll()
    .filter((m) => m.mutationId > mutation.mutationId && m.state.status === "pending")
    .sort((a, b) => a.mutationId - b.mutationId)
    .map(noteWriteOf)
    .filter((write): write is NoteWrite => write !== null);
}

const nowText = () => new Date().toISOString();

/** The list of the service with the pending writes replayed over it. */
export async function fetchNotes(client: QueryClient, signal?: AbortSignal): Promise<Note[]> {
  const fetched = await fetchNoteList(signal);
  return replayWrites(fetched, pendingNoteWrites(client), nowText());
}

export const notesQueries = {
  all: () =>
    queryOptions({ queryKey: noteKeys.all, queryFn: ({ client, signal }) => fetchNotes(client, signal) }),
};

function editList(client: QueryClient, edit: (list: Note[]) => Note[]): void {
  client.setQueryData<Note[]>(noteKeys.all, (list) => (list ? edit(list) : list));
}

function findMutation(client: QueryClient, variables: unknown, key: readonly unknown[]): AnyMutation | undefined {
  // The running write of this key with these very variables (the objects are the ones it was issued with).
  return client
    .getMutationCache()
    .findAll({ mutationKey: [...key], exact: true, status: "pending" })
    .find((m) => m.state.variables === variables);
}

/** The lists to fetch again once the notes queue is empty, or after a failure: the notes and the tag counts. */
function refreshAfter(client: QueryClient, failed: boolean, self: AnyMutation | undefined): void {
  const othersPending = pendingNoteWrites(client, self).length > 0;
  if (failed || !othersPending) void markStaleAfter(client, ["noteWrite"]);
}

/**
 * Registers the three notes writes on the client. Each changes the cached list when issued; a create
 * or an update puts the service's answer in place (with any later pending change of the same note
 * applied over it again).
 */
export function registerNoteWrites(client: QueryClient): void {
  const settled = (key: readonly unknown[]) => (_data: unknown, error: unknown, variables: unknown) => {
    refreshAfter(client, error !== null && error !== undefined, findMutation(client, variables, key));
  };
  const answered = (key: readonly unknown[]) => (answer: Note, variables: unknown) => {
    const self = findMutation(client, variables, key);
    const later = self ? laterNoteWrites(client, self) : [];
    editList(client, (list) => settleWithAnswer(list, answer, later, nowText()));
  };
  const issued = (action: NoteAction) => (input: unknown) => {
    editList(client, (list) => applyWrite(list, { action, input } as NoteWrite, nowText()));
  };

  registerPersistedWrite<NoteCreate, Note>(client, noteKeys.create, createNote, {
    onMutate: issued("create"),
    onSuccess: answered(noteKeys.create),
    onSettled: settled(noteKeys.create),
  });
  registerPersistedWrite<NoteUpdate, Note>(client, noteKeys.update, updateNote, {
    onMutate: issued("update"),
    onSuccess: answered(noteKeys.update),
    onSettled: settled(noteKeys.update),
  });
  registerPersistedWrite<string>(client, noteKeys.delete, deleteNote, {
    onMutate: issued("delete"),
    onSettled: settled(noteKeys.delete),
  });
}

/** Issues one notes write on the client; the queue runs it when its turn comes. Failures go to the toast. */
export function issueNoteWrite(client: QueryClient, write: NoteWrite): void {
  const key = write.action === "create" ? noteKeys.create : write.action === "update" ? noteKeys.update : noteKeys.delete;
  new MutationObserver(client, { mutationKey: [...key] }).mutate(write.input as never).catch(() => undefined);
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
