import type { MutationFunction, QueryClient } from "@tanstack/react-query";
import { isServerUnreachable } from "./errors";

/** A persisted write keeps retrying for as long as the service is unreachable; other failures end it. */
export function retryWhileUnreachable(_failureCount: number, error: unknown): boolean {
  return isServerUnreachable(error);
}

/**
 * Registers a keyed write that outlives the page: its function comes from the client's defaults (so a
 * write restored from storage can run), it retries while the service is unreachable, and the writes of
 * one collection run one after another in the order they were made.
 */
export function registerPersistedWrite<TVariables>(
  client: QueryClient,
  key: readonly [collection: string, action: string],
  mutationFn: MutationFunction<unknown, TVariables>,
): void {
  client.setMutationDefaults([...key], {
    mutationFn: mutationFn as MutationFunction<unknown, unknown>,
    retry: retryWhileUnreachable,
    scope: { id: key[0] },
  });
}

/**
 * Write defaults registered at start-up, before the saved cache is restored. The notes feature adds its
 * create, update and delete writes here.
 */
export function registerWriteDefaults(_client: QueryClient): void {}
