import { QueryObserver, type QueryClient } from "@tanstack/react-query";
import { http, HttpResponse } from "msw";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { server, setupMockServer } from "@/test/msw";
import { apiRequest, resetConnectionStateForTests } from "./api";
import {
  CACHE_FORMAT_VERSION,
  closeCacheDbForTests,
  readCacheRecord,
  restoreCache,
  saveCache,
  startSavingCache,
  writeCacheRecord,
  type CacheRecord,
} from "./cache-persistence";
import { API_BASE_URL } from "./config";
import { ServerUnreachableError } from "./errors";
import { setOnline } from "./online";
import { registerPersistedWrite } from "./persisted-writes";
import { createQueryClient } from "./query-client";

setupMockServer();

const DAY = 86_400_000;
const clients: QueryClient[] = [];

function newClient(): QueryClient {
  const client = createQueryClient();
  client.mount();
  clients.push(client);
  return client;
}

async function deleteDatabase() {
  closeCacheDbForTests();
  await new Promise<void>((resolve) => {
    const request = indexedDB.deleteDatabase("orbela");
    request.onsuccess = request.onerror = request.onblocked = () => resolve();
  });
}

beforeEach(async () => {
  await deleteDatabase();
  localStorage.setItem("auth_username", "ada@example.com");
});

afterEach(() => {
  clients.splice(0).forEach((client) => {
    client.unmount();
    client.clear();
  });
  resetConnectionStateForTests();
  setOnline(true);
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function savedWith(data: unknown, change: Partial<CacheRecord> = {}) {
  const source = newClient();
  source.setQueryData(["roles"], data);
  await saveCache(source);
  const record = (await readCacheRecord()) as CacheRecord;
  await writeCacheRecord({ ...record, ...change });
}

describe("restore", () => {
  it.each([
    { case: "a record saved 29 days ago", change: { savedAt: Date.now() - 29 * DAY }, restored: true },
    { case: "a record saved 31 days ago", change: { savedAt: Date.now() - 31 * DAY }, restored: false },
    { case: "an owner that differs only in letter case", change: { owner: "Ada@example.com" }, restored: false },
    { case: "another format version", change: { version: CACHE_FORMAT_VERSION + 1 }, restored: false },
  ])("$case: restored $restored", async ({ change, restored }) => {
    await savedWith([{ id: "r1" }], change);
    const client = newClient();
    await restoreCache(client);
    expect(client.getQueryData(["roles"])).toEqual(restored ? [{ id: "r1" }] : undefined);
  });

  it("restores nothing without a signed-in user, and leaves the record in place", async () => {
    await savedWith([{ id: "r1" }]);
    localStorage.removeItem("auth_username");
    const client = newClient();
    await restoreCache(client);
    expect(client.getQueryData(["roles"])).toBeUndefined();
    expect(await readCacheRecord()).toBeTruthy();
  });

  it("restored data counts as stale and is fetched again when a screen uses it", async () => {
    await savedWith([{ id: "old" }]);
    const client = newClient();
    await restoreCache(client);
    const queryFn = vi.fn(async () => [{ id: "new" }]);
    const observer = new QueryObserver(client, { queryKey: ["roles"], queryFn });
    const stop = observer.subscribe(() => undefined);
    expect(observer.getCurrentResult().data).toEqual([{ id: "old" }]);
    await vi.waitFor(() => expect(observer.getCurrentResult().data).toEqual([{ id: "new" }]));
    stop();
  });

  it("gives up on storage that is slow to open after the time limit and starts empty", async () => {
    vi.useFakeTimers();
    closeCacheDbForTests();
    const neverOpens = { open: () => ({}) as IDBOpenDBRequest };
    vi.stubGlobal("indexedDB", neverOpens);
    const client = newClient();
    let done = false;
    void restoreCache(client).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(1499);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
    expect(client.getQueryCache().getAll()).toHaveLength(0);
    vi.unstubAllGlobals();
    closeCacheDbForTests();
  });
});

describe("saving", () => {
  it("what is saved: successful queries and pending notes writes only", async () => {
    const client = newClient();
    client.setQueryData(["roles"], [{ id: "r1" }]);
    const failing = new QueryObserver(client, { queryKey: ["week"], queryFn: () => Promise.reject(new Error("no")), retry: false });
    const stop = failing.subscribe(() => undefined);
    await vi.waitFor(() => expect(failing.getCurrentResult().status).toBe("error"));
    const cache = client.getMutationCache();
    const failedTask = cache.build(client, { mutationKey: ["week", "update"], mutationFn: () => Promise.reject(new Error("no")) });
    await failedTask.execute({ id: "t2" }).catch(() => undefined);
    setOnline(false);
    void cache.build(client, { mutationKey: ["notes", "create"], mutationFn: async () => "ok" }).execute({ id: "n1" });
    void cache.build(client, { mutationKey: ["tasks", "update"], mutationFn: async () => "ok" }).execute({ id: "t1" });
    void cache.build(client, { mutationFn: async () => "ok" }).execute({ id: "x" });

    await saveCache(client);
    const record = (await readCacheRecord()) as CacheRecord;
    expect(record.owner).toBe("ada@example.com");
    expect(record.state.queries.map((q) => q.queryKey)).toEqual([["roles"]]);
    expect(record.state.mutations.map((m) => m.mutationKey)).toEqual([["notes", "create"]]);
    stop();
  });

  it("three changes within a second cause one save; hiding the page saves at once", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    const put = vi.spyOn(IDBObjectStore.prototype, "put");
    const client = newClient();
    const stop = startSavingCache(client);
    client.setQueryData(["notes"], [1]);
    client.setQueryData(["notes"], [1, 2]);
    await vi.advanceTimersByTimeAsync(500);
    client.setQueryData(["notes"], [1, 2, 3]);
    await vi.advanceTimersByTimeAsync(999);
    expect(put).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    await vi.waitFor(() => expect(put).toHaveBeenCalledTimes(1));

    client.setQueryData(["notes"], [4]);
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
    document.dispatchEvent(new Event("visibilitychange"));
    await vi.waitFor(() => expect(put).toHaveBeenCalledTimes(2));
    await vi.advanceTimersByTimeAsync(2000);
    expect(put).toHaveBeenCalledTimes(2);
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "visible" });
    stop();
  });

  it("deletes the record when a save finds no signed-in user", async () => {
    await savedWith([{ id: "r1" }]);
    localStorage.removeItem("auth_username");
    await saveCache(newClient());
    expect(await readCacheRecord()).toBeUndefined();
  });
});

describe("notes writes across reloads and outages", () => {
  function registerNoteWrite(client: QueryClient) {
    registerPersistedWrite<{ id: string; text: string }>(client, ["notes", "create"], async (note) => {
      const response = await apiRequest("/notes", { method: "POST", body: JSON.stringify(note) });
      if (!response.ok) throw new Error("Failed to create note");
      return response.json();
    });
  }

  it("a note written offline survives a reload and is sent once, in order with a second one, when the service answers", async () => {
    const received: string[] = [];
    server.use(
      http.post(`${API_BASE_URL}/notes`, async ({ request }) => {
        const note = (await request.json()) as { id: string };
        received.push(note.id);
        return HttpResponse.json(note, { status: 201 });
      }),
    );
    const before = newClient();
    registerNoteWrite(before);
    setOnline(false);
    for (const id of ["n1", "n2"]) {
      void before.getMutationCache().build(before, { mutationKey: ["notes", "create"] }).execute({ id, text: id }).catch(() => undefined);
    }
    await saveCache(before);
    before.unmount();
    expect(received).toEqual([]);

    // The page is reloaded while the service is still unreachable.
    const after = newClient();
    registerNoteWrite(after);
    await restoreCache(after);
    const restored = after.getMutationCache().getAll();
    expect(restored.map((m) => m.state.variables)).toEqual([
      { id: "n1", text: "n1" },
      { id: "n2", text: "n2" },
    ]);
    expect(restored.every((m) => m.state.isPaused)).toBe(true);
    void after.resumePausedMutations();
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(received).toEqual([]);

    setOnline(true);
    await vi.waitFor(() => expect(received).toEqual(["n1", "n2"]));
    await vi.waitFor(() => expect(after.getMutationCache().getAll().every((m) => m.state.status === "success")).toBe(true));
    expect(received).toEqual(["n1", "n2"]);
  });

  it("a notes write that finds the service unreachable retries until the service answers", async () => {
    let reachable = false;
    const sent = vi.fn(async () => {
      if (!reachable) {
        setOnline(false);
        throw new ServerUnreachableError();
      }
      return "ok";
    });
    const client = newClient();
    registerPersistedWrite(client, ["notes", "update"], sent);
    const note = client.getMutationCache().build(client, { mutationKey: ["notes", "update"] }).execute({ id: "n1" });
    await vi.waitFor(() => expect(sent).toHaveBeenCalledTimes(1));
    reachable = true;
    setOnline(true);
    await expect(note).resolves.toBe("ok");
    expect(sent).toHaveBeenCalledTimes(2);
  });
});
