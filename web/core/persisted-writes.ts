// How a write that waits for the service runs: keyed `[collection, action]`, retried for as long as the
// service cannot be reached, one after another with the other waiting writes of its collection in the
// order they were made, and registered as the client's defaults for its key so that a write restored
// from the device finds its function and its steps. The kit's `collectionWrite({ …, offline })` builds
// such writes.

import type { Mutation, MutationFunction, MutationOptions, QueryClient } from "@tanstack/react-query";
import { isServerUnreachable } from "./errors";
import type { PendingWrite } from "./write-replay";

/** A persisted write keeps retrying for as long as the service is unreachable; other failures end it. */
function retryWhileUnreachable(_failureCount: number, error: unknown): boolean {
  return isServerUnreachable(error);
}

/** 1 s before the first new attempt, doubled each time, at most 30 s. */
function persistedRetryDelay(failureCount: number): number {
  return Math.min(1000 * 2 ** failureCount, 30_000);
}

/**
 * The running rules of a collection's waiting writes: retried while unreachable (waiting while the client
 * is offline or the page hidden), and one queue per collection.
 */
export function queuedWriteOptions(collection: string) {
  return {
    retry: retryWhileUnreachable,
    retryDelay: persistedRetryDelay,
    networkMode: "online",
    scope: { id: collection },
  } as const;
}

/** What a persisted write does around its request: its change to the cache when issued, and after the answer. */
export type PersistedWriteSteps<TVariables, TResult = unknown> = Pick<
  MutationOptions<TResult, unknown, TVariables, unknown>,
  "onMutate" | "onSuccess" | "onError" | "onSettled" | "meta"
>;

/** A write's options with its key, `[collection, action]`. */
export interface KeyedWrite {
  mutationKey: readonly [collection: string, action: string];
}

/**
 * Registers keyed writes' options as the client's defaults for their keys, so that a write restored
 * from storage finds its function and its steps. Done at start-up, before the saved cache is restored.
 */
export function registerOfflineWrites(client: QueryClient, writes: readonly KeyedWrite[]): void {
  for (const write of writes) client.setMutationDefaults([...write.mutationKey], write as MutationOptions<unknown, unknown, unknown, unknown>);
}

/**
 * Registers a keyed write that outlives the page from its function and steps, with the running rules of
 * its collection's queue.
 */
export function registerPersistedWrite<TVariables, TResult = unknown>(
  client: QueryClient,
  key: readonly [collection: string, action: string],
  mutationFn: MutationFunction<TResult, TVariables>,
  steps: PersistedWriteSteps<TVariables, TResult> = {},
): void {
  registerOfflineWrites(client, [{ ...steps, mutationKey: key, mutationFn, ...queuedWriteOptions(key[0]) } as KeyedWrite]);
}

/**
 * The keyed writes of a collection still waiting or running, in the order they were issued; with
 * `after`, only those issued after that write.
 */
export function pendingWrites(client: QueryClient, collection: string, after?: Mutation): PendingWrite[] {
  return client
    .getMutationCache()
    .getAll()
    .filter((m) => m.state.status === "pending" && (after === undefined || m.mutationId > after.mutationId))
    .sort((a, b) => a.mutationId - b.mutationId)
    .flatMap((m) => {
      const [root, action] = m.options.mutationKey ?? [];
      return root === collection && typeof action === "string" ? [{ action, input: m.state.variables }] : [];
    });
}

/** Registers one feature's persisted writes on the client. */
export type WriteRegistrar = (client: QueryClient) => void;

/**
 * Write defaults registered at start-up, before the saved cache is restored. The start module passes the
 * registrars of the features whose writes outlive the page (the notes).
 */
export function registerWriteDefaults(client: QueryClient, registrars: readonly WriteRegistrar[] = []): void {
  for (const register of registrars) register(client);
}
