import type { MutationFunction, MutationOptions, QueryClient } from "@tanstack/react-query";
import { isServerUnreachable } from "./errors";

/** A persisted write keeps retrying for as long as the service is unreachable; other failures end it. */
export function retryWhileUnreachable(_failureCount: number, error: unknown): boolean {
  return isServerUnreachable(error);
}

/** 1 s before the first new attempt, doubled each time, at most 30 s. */
export function persistedRetryDelay(failureCount: number): number {
  return Math.min(1000 * 2 ** failureCount, 30_000);
}

/** What a persisted write does around its request: its change to the cache when issued, and after the answer. */
export type PersistedWriteSteps<TVariables, TResult = unknown> = Pick<
  MutationOptions<TResult, unknown, TVariables, unknown>,
  "onMutate" | "onSuccess" | "onError" | "onSettled"
>;

/**
 * Registers a keyed write that outlives the page: its function and steps come from the client's defaults
 * (so a write restored from storage can run), it retries while the service is unreachable (waiting while
 * the client is offline or the page hidden), and the writes of one collection run one after another in
 * the order they were made.
 */
export function registerPersistedWrite<TVariables, TResult = unknown>(
  client: QueryClient,
  key: readonly [collection: string, action: string],
  mutationFn: MutationFunction<TResult, TVariables>,
  steps: PersistedWriteSteps<TVariables, TResult> = {},
): void {
  client.setMutationDefaults([...key], {
    ...(steps as MutationOptions<unknown, unknown, unknown, unknown>),
    mutationFn: mutationFn as MutationFunction<unknown, unknown>,
    retry: retryWhileUnreachable,
    retryDelay: persistedRetryDelay,
    networkMode: "online",
    scope: { id: key[0] },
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
