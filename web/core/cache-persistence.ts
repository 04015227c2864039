import { dehydrate, hydrate, type DehydratedState, type Mutation, type QueryClient } from "@tanstack/react-query";
import { StorageKey, readKey } from "./storage";

const CACHE_DB_NAME = "orbela";
const CACHE_STORE_NAME = "cache";
const CACHE_RECORD_KEY = "query-client";
export const CACHE_FORMAT_VERSION = 1;
const CACHE_MAX_AGE_MS = 2_592_000_000;
const SAVE_DELAY_MS = 1000;
const RESTORE_TIME_LIMIT_MS = 1500;

export interface CacheRecord {
  version: number;
  owner: string;
  savedAt: number;
  state: DehydratedState;
}

export type WriteFilter = (mutation: Mutation<unknown, unknown, unknown, unknown>) => boolean;

/** Only notes writes that have not reached the service outlive the page. */
const persistedWriteFilter: WriteFilter = (mutation) =>
  mutation.state.status === "pending" && mutation.options.mutationKey?.[0] === "notes";

let opening: Promise<IDBDatabase> | null = null;

function promisify<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

/** One shared opening per page; a failed or closed connection is forgotten so the next use opens afresh. */
function openCacheDb(): Promise<IDBDatabase> {
  if (!opening) {
    opening = new Promise<IDBDatabase>((resolve, reject) => {
      const request = indexedDB.open(CACHE_DB_NAME, 1);
      request.onupgradeneeded = () => {
        if (!request.result.objectStoreNames.contains(CACHE_STORE_NAME)) {
          request.result.createObjectStore(CACHE_STORE_NAME);
        }
      };
      request.onsuccess = () => {
        const db = request.result;
        db.onclose = () => {
          opening = null;
        };
        db.onversionchange = () => {
          db.close();
          opening = null;
        };
        resolve(db);
      };
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error("cache database blocked"));
    });
    opening.catch(() => {
      opening = null;
    });
  }
  return opening;
}

async function withStore<T>(mode: IDBTransactionMode, run: (store: IDBObjectStore) => IDBRequest<T>): Promise<T> {
  const db = await openCacheDb();
  const tx = db.transaction(CACHE_STORE_NAME, mode);
  const result = promisify(run(tx.objectStore(CACHE_STORE_NAME)));
  await new Promise<void>((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error ?? new Error("transaction aborted"));
  });
  return result;
}

export function readCacheRecord(): Promise<unknown> {
  return withStore("readonly", (store) => store.get(CACHE_RECORD_KEY));
}

export async function writeCacheRecord(record: CacheRecord): Promise<void> {
  await withStore("readwrite", (store) => store.put(record, CACHE_RECORD_KEY));
}

async function deleteCacheRecord(): Promise<void> {
  await withStore("readwrite", (store) => store.delete(CACHE_RECORD_KEY));
}

function usableRecord(value: unknown, owner: string, now: number): CacheRecord | null {
  if (!value || typeof value !== "object") return null;
  const record = value as Partial<CacheRecord>;
  if (record.version !== CACHE_FORMAT_VERSION || record.owner !== owner) return null;
  if (typeof record.savedAt !== "number" || now - record.savedAt > CACHE_MAX_AGE_MS) return null;
  if (!record.state || typeof record.state !== "object") return null;
  return record as CacheRecord;
}

const TIMED_OUT = Symbol("timed out");

/**
 * Loads the signed-in user's saved cache into the client. Never rejects and never takes longer than
 * the restore time limit; a late answer is not used. Restored writes come back paused.
 */
export async function restoreCache(client: QueryClient): Promise<void> {
  const owner = readKey(StorageKey.authUsername);
  if (!owner) return;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeLimit = new Promise<typeof TIMED_OUT>((resolve) => {
    timer = setTimeout(() => resolve(TIMED_OUT), RESTORE_TIME_LIMIT_MS);
  });
  try {
    const value = await Promise.race([readCacheRecord(), timeLimit]);
    if (value === TIMED_OUT) return;
    const record = usableRecord(value, owner, Date.now());
    if (!record) return;
    const state: DehydratedState = {
      queries: record.state.queries ?? [],
      mutations: (record.state.mutations ?? []).map((m) => ({ ...m, state: { ...m.state, isPaused: true } })),
    };
    hydrate(client, state);
  } catch {
    // Nothing usable stored: start empty.
  } finally {
    clearTimeout(timer);
  }
}
/** Writes the cache now: the successful queries and the writes the filter keeps, tagged with the user. */
export async function saveCache(client: QueryClient, writeFilter: WriteFilter = persistedWriteFilter): Promise<void> {
  const owner = readKey(StorageKey.authUsername);
  try {
    if (!owner) {
      await deleteCacheRecord();
      return;
    }
    const state = dehydrate(client, {
      shouldDehydrateQuery: (query) => query.state.status === "success",
      shouldDehydrateMutation: (mutation) => writeFilter(mutation as Mutation<unknown, unknown, unknown, unknown>),
    });
    await writeCacheRecord({ version: CACHE_FORMAT_VERSION, owner, savedAt: Date.now(), state });
  } catch {
    // Storage failed; the next change tries again.
  }
}

/**
 * Keeps the stored record about a second behind the cache, and saves at once when the page is hidden.
 * Returns the way to stop.
 */
export function startSavingCache(client: QueryClient, writeFilter: WriteFilter = persistedWriteFilter): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const saveNow = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    void saveCache(client, writeFilter);
  };
  const schedule = () => {
    if (timer === null) timer = setTimeout(saveNow, SAVE_DELAY_MS);
  };
  const onVisibility = () => {
    if (document.visibilityState === "hidden") saveNow();
  };
  const unsubscribeQueries = client.getQueryCache().subscribe(schedule);
  const unsubscribeWrites = client.getMutationCache().subscribe(schedule);
  document.addEventListener("visibilitychange", onVisibility);
  return () => {
    unsubscribeQueries();
    unsubscribeWrites();
    document.removeEventListener("visibilitychange", onVisibility);
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
}

/** Test hook: drop the shared database connection. */
export function closeCacheDbForTests(): void {
  void opening?.then((db) => db.close()).catch(() => undefined);
  opening = null;
}
