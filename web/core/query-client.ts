import { MutationCache, QueryCache, QueryClient, type Mutation } from "@tanstack/react-query";
import { isSessionExpired } from "./errors";
import { RequestFailureTracker } from "./request-failure-tracker";

const QUERY_GC_TIME_MS = 300_000;
const MAX_QUERY_RETRIES = 3;

/** 1 s doubled per retry, at most 30 s. */
function queryRetryDelay(failureCount: number): number {
  return Math.min(1000 * 2 ** failureCount, 30_000);
}

function shouldRetryQuery(failureCount: number, error: unknown): boolean {
  return !isSessionExpired(error) && failureCount < MAX_QUERY_RETRIES;
}

const trackers = new WeakMap<QueryClient, RequestFailureTracker>();
let activeClient: QueryClient | null = null;

/**
 * The page's query cache: stale at once, four attempts per query, no retried writes, everything paused
 * while offline. Its failure tracker is hooked to the cache's failure and success notifications.
 */
export function createQueryClient(): QueryClient {
  const tracker = new RequestFailureTracker(isSessionExpired);
  let client: QueryClient | null = null;
  const queryCache = new QueryCache({
    onError: (error) => tracker.queryFailed(error),
    onSuccess: () => {
      if (client) tracker.querySucceeded(client);
    },
  });
  const mutationCache = new MutationCache({
    onError: (error, _variables, _context, mutation) =>
      tracker.mutationFailed(mutation as Mutation<unknown, unknown, unknown, unknown>, error),
    onSuccess: (_data, _variables, _context, mutation) =>
      tracker.mutationSucceeded(mutation as Mutation<unknown, unknown, unknown, unknown>),
  });
  client = new QueryClient({
    queryCache,
    mutationCache,
    defaultOptions: {
      queries: {
        retry: shouldRetryQuery,
        retryDelay: queryRetryDelay,
        staleTime: 0,
        gcTime: QUERY_GC_TIME_MS,
        networkMode: "online",
        refetchOnWindowFocus: true,
        refetchOnReconnect: true,
      },
      mutations: { retry: false, networkMode: "online" },
    },
  });
  trackers.set(client, tracker);
  activeClient = client;
  return client;
}

export function getFailureTracker(client: QueryClient): RequestFailureTracker {
  let tracker = trackers.get(client);
  if (!tracker) {
    tracker = new RequestFailureTracker(isSessionExpired);
    trackers.set(client, tracker);
  }
  return tracker;
}

/** The page's one query client, once created; session changes clear it. */
export function getActiveQueryClient(): QueryClient | null {
  return activeClient;
}
