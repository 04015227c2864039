// The kit every collection is built on: requests that fail with the collection's own message, and
// writes that refresh what they make stale once the last write of their collection has settled. A write
// is plain, optimistic (snapshot, edit, roll back on failure) or, for a collection that keeps writing
// without a connection, offline: it edits the cache at once, waits in its collection's queue while the
// service cannot be reached, is kept in the saved cache across reloads and is replayed over every list
// fetched while it waits (`pendingWrites` and the rules of `./write-replay`).
//
// A collection's module (`…/api.ts`) holds its fetchers, a query-options factory and its write hooks,
// all built from these pieces; screens use the factory and the hooks and never build keys by hand.

import {
  MutationObserver,
  mutationOptions,
  type Mutation,
  type QueryClient,
  type QueryKey,
  type UseMutationOptions,
} from "@tanstack/react-query";
import { apiRequest } from "./api";
import { pendingWrites, queuedWriteOptions } from "./persisted-writes";
import { markStaleAfter, type WriteKind } from "./query-keys";
import type { PendingWrite } from "./write-replay";

// The queue of offline writes: registering them at start-up, and reading the ones still waiting.
export { pendingWrites, registerOfflineWrites } from "./persisted-writes";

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
async function snapshotCache(client: QueryClient, keys: readonly QueryKey[]): Promise<CacheSnapshot> {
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
function refreshWhenLastSettles(client: QueryClient, collection: WriteCollection, kind: WriteKind | null): void {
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

/**
 * A write that waits for the service. Its key is `[collection, action]`; the writes of one collection run
 * one after another in the order they were issued, retry while the service cannot be reached and are kept
 * in the saved cache. There is no snapshot to put back (it would undo the writes queued after it): a
 * failure marks the write's roots stale at once, and the fetch replays what still waits.
 */
export interface OfflineWrite<TResult, TInput> {
  action: string;
  /** The change to the cache when the write is issued (a write restored from the device made it before). */
  apply: (client: QueryClient, input: TInput) => void;
  /** Puts the service's answer in the cache; `later` holds the collection's writes issued after it and still pending. */
  answered?: (client: QueryClient, answer: TResult, later: readonly PendingWrite[]) => void;
}

interface WriteBase<TResult, TInput> {
  collection: WriteCollection;
  /** What the write makes stale (see `STALE_AFTER`). */
  stale: WriteKind;
  run: (input: TInput) => Promise<TResult>;
}

export interface WriteSpec<TResult, TInput> extends WriteBase<TResult, TInput> {
  /**
   * With an optimistic step, the change shows at once, a failure puts the snapshot back, and the write
   * marks its roots stale when it settles either way; without one, when it succeeds.
   */
  optimistic?: OptimisticEdit<TInput>;
}

export interface OfflineWriteSpec<TResult, TInput> extends WriteBase<TResult, TInput> {
  offline: OfflineWrite<TResult, TInput>;
}

interface WriteContext {
  snapshot: CacheSnapshot;
}

export type CollectionWriteOptions<TResult, TInput> = UseMutationOptions<TResult, Error, TInput, WriteContext | undefined>;

/** The options of an offline write: keyed, so that the client's defaults can carry them across a reload. */
export type QueuedWriteOptions<TResult, TInput> = CollectionWriteOptions<TResult, TInput> & {
  mutationKey: readonly [WriteCollection, string];
  mutationFn: (input: TInput) => Promise<TResult>;
};

/** Mutation options of a collection's write (for `useMutation`, or a MutationObserver outside React). */
export function collectionWrite<TResult, TInput>(spec: OfflineWriteSpec<TResult, TInput>): QueuedWriteOptions<TResult, TInput>;
export function collectionWrite<TResult, TInput>(spec: WriteSpec<TResult, TInput>): CollectionWriteOptions<TResult, TInput>;
export function collectionWrite<TResult, TInput>(
  spec: WriteSpec<TResult, TInput> | OfflineWriteSpec<TResult, TInput>,
): CollectionWriteOptions<TResult, TInput> {
  if ("offline" in spec) return offlineWrite(spec);
  const { collection, stale, run, optimistic } = spec;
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

function offlineWrite<TResult, TInput>({ collection, stale, run, offline }: OfflineWriteSpec<TResult, TInput>): QueuedWriteOptions<TResult, TInput> {
  const mutationKey = [collection, offline.action] as const;
  const meta: WriteMeta = { writeOf: collection };
  const { answered } = offline;
  return {
    mutationKey,
    mutationFn: run,
    meta,
    ...queuedWriteOptions(collection),
    // Synchronous, so the change shows as soon as the write is issued.
    onMutate: (input, { client }) => {
      offline.apply(client, input);
      return undefined;
    },
    onSuccess: answered
      ? (answer, input, _context, { client }) => {
          const self = runningWrite(client, mutationKey, input);
          answered(client, answer, self ? pendingWrites(client, collection, self) : []);
        }
      : undefined,
    onSettled: (_data, error, _input, _context, { client }) => {
      if (error) void markStaleAfter(client, [stale]);
      refreshWhenLastSettles(client, collection, error ? null : stale);
    },
  };
}

/** The pending write of this key issued with these very variables (the objects it was issued with). */
function runningWrite(client: QueryClient, key: readonly unknown[], variables: unknown): Mutation | undefined {
  return client
    .getMutationCache()
    .findAll({ mutationKey: [...key], exact: true, status: "pending" })
    .find((m) => m.state.variables === variables);
}

/** Issues a write outside React; an offline write then waits for its turn. Failures go to the toast. */
export function issueWrite<TResult, TInput>(client: QueryClient, write: CollectionWriteOptions<TResult, TInput>, input: TInput): void {
  new MutationObserver(client, write).mutate(input).catch(() => undefined);
}
