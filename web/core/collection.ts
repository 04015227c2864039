// The kit every collection is built on: requests that fail with the collection's own message, and
// writes that refresh what they make stale once the last write of their collection has settled, with
// an optional optimistic step (snapshot, edit, roll back on failure).
//
// A collection's module (`…/api.ts`) holds its fetchers, a query-options factory and its write hooks,
// all built from these pieces; screens use the factory and the hooks and never build keys by hand.

import { mutationOptions, type Mutation, type QueryClient, type QueryKey } from "@tanstack/react-query";
import { apiRequest } from "./api";
import { markStaleAfter, type WriteKind } from "./query-keys";

export interface CollectionRequest {
  method?: "GET" | "POST" | "PUT" | "DELETE";
  /** Sent as JSON. */
  body?: unknown;
  /** The caller's cancellation (a query's signal); the request's time limit holds alongside it. */
  signal?: AbortSignal;
}

/**
 * Sends a request to the service. A failure status rejects with `failure` (the collection's fixed
 * message); an unreachable service, an expired session and the caller's cancellation reject with their
 * own errors.
 */
export async function collectionRequest(path: string, failure: string, request: CollectionRequest = {}): Promise<Response> {
  const { method = "GET", body, signal } = request;
  const response = await apiRequest(path, {
    method,
    ...(body !== undefined ? { body: JSON.stringify(body) } : {}),
    ...(signal ? { signal } : {}),
  });
  if (!response.ok) throw new Error(failure);
  return response;
}

/** `collectionRequest`, then the answer's JSON; an answer that is not JSON rejects with `failure` too. */
export async function requestJson(path: string, failure: string, request: CollectionRequest = {}): Promise<unknown> {
  const response = await collectionRequest(path, failure, request);
  try {
    return await response.json();
  } catch {
    throw new Error(failure);
  }
}

// ---------------------------------------------------------------------------
// Writes
// ---------------------------------------------------------------------------

/** What the cache held under some keys when an optimistic write began. */
export type CacheSnapshot = ReadonlyArray<readonly [QueryKey, unknown]>;

/**
 * Cancels the running fetches under `keys` (so that an older answer cannot overwrite an optimistic
 * edit) and keeps what every entry under them holds.
 */
export async function snapshotCache(client: QueryClient, keys: readonly QueryKey[]): Promise<CacheSnapshot> {
  await Promise.all(keys.map((queryKey) => client.cancelQueries({ queryKey })));
  return keys.flatMap((queryKey) => client.getQueriesData({ queryKey }));
}

/** Puts a snapshot back, entry by entry. */
export function restoreCache(client: QueryClient, snapshot: CacheSnapshot | undefined): void {
  for (const [key, data] of snapshot ?? []) client.setQueryData(key, data);
}

/** The writes of one collection; "the last write settled" is counted per collection. */
export type WriteCollection = string;

interface WriteMeta extends Record<string, unknown> {
  writeOf: WriteCollection;
}

/** Whether a mutation is a write of this collection (for "in flight" indicators). */
export function isWriteOf(collection: WriteCollection): (mutation: Pick<Mutation, "options">) => boolean {
  return (mutation) => mutation.options.meta?.writeOf === collection;
}

/** What each client still has to mark stale, per collection, once its writes in flight have settled. */
const pendingStale = new WeakMap<QueryClient, Map<WriteCollection, Set<WriteKind>>>();

/**
 * Notes what a write made stale and marks it, together with what the writes that ended before it left
 * waiting, once no other write of the collection is on its way: a refetch answered between two writes
 * could otherwise bring back a list without the change still in flight. The settling write still
 * counts as running here.
 */
export function refreshWhenLastSettles(client: QueryClient, collection: WriteCollection, kind: WriteKind | null): void {
  let byCollection = pendingStale.get(client);
  if (!byCollection) pendingStale.set(client, (byCollection = new Map()));
  const kinds = byCollection.get(collection) ?? new Set<WriteKind>();
  if (kind) kinds.add(kind);
  if (client.isMutating({ predicate: isWriteOf(collection) }) > 1) {
    byCollection.set(collection, kinds);
    return;
  }
  byCollection.delete(collection);
  if (kinds.size > 0) void markStaleAfter(client, kinds);
}

/** An optimistic step: the keys whose entries it edits, and the edit. */
export interface OptimisticEdit<TInput> {
  /** Cancelled, snapshotted and, on failure, put back. */
  touches: readonly QueryKey[];
  apply: (client: QueryClient, input: TInput) => void;
}

export interface WriteSpec<TResult, TInput> {
  collection: WriteCollection;
  /** What the write makes stale (see `STALE_AFTER`). */
  stale: WriteKind;
  run: (input: TInput) => Promise<TResult>;
  /**
   * With an optimistic step, the change shows at once, a failure puts the snapshot back, and the write
   * marks its roots stale when it settles either way; without one, when it succeeds.
   */
  optimistic?: OptimisticEdit<TInput>;
}

interface WriteContext {
  snapshot: CacheSnapshot;
}

/** Mutation options of a collection's write (for `useMutation`, or a MutationObserver outside React). */
export function collectionWrite<TResult, TInput>({ collection, stale, run, optimistic }: WriteSpec<TResult, TInput>) {
  const meta: WriteMeta = { writeOf: collection };
  if (!optimistic) {
    return mutationOptions<TResult, Error, TInput, WriteContext | undefined>({
      mutationFn: run,
      meta,
      onSettled: (_data, error, _input, _context, { client }) => refreshWhenLastSettles(client, collection, error ? null : stale),
    });
  }
  return mutationOptions<TResult, Error, TInput, WriteContext | undefined>({
    mutationFn: run,
    meta,
    onMutate: async (input, { client }) => {
      const snapshot = await snapshotCache(client, optimistic.touches);
      optimistic.apply(client, input);
      return { snapshot };
    },
    onError: (_error, _input, context, { client }) => restoreCache(client, context?.snapshot),
    onSettled: (_data, _error, _input, _context, { client }) => refreshWhenLastSettles(client, collection, stale),
  });
}
