import { QueryObserver, type QueryClient } from "@tanstack/react-query";
import { http, HttpResponse } from "msw";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetConnectionStateForTests } from "@/core/api";
import { closeCacheDbForTests, restoreCache, saveCache } from "@/core/cache-persistence";
import { API_BASE_URL } from "@/core/config";
import { setOnline } from "@/core/online";
import { registerWriteDefaults } from "@/core/persisted-writes";
import { createQueryClient, getFailureTracker } from "@/core/query-client";
import { server, setupMockServer, tokenExpiringIn } from "@/test/msw";
import { issueNoteWrite, noteKeys, notesQueries, registerNoteWrites } from "./api";
import type { Note, NoteCreate, NoteWrite } from "./note";
import { aNote, fakeNotesService } from "./notes-fixtures";

setupMockServer();

const clients: QueryClient[] = [];

/** A page's query client with the notes writes registered, as at start-up. */
function startClient(): QueryClient {
  const client = createQueryClient();
  registerWriteDefaults(client, [registerNoteWrites]);
  client.mount();
  clients.push(client);
  return client;
}

/** Keeps the notes list on screen, so the cache fetches it and keeps it fresh. */
function watchNotes(client: QueryClient): () => string[] {
  const observer = new QueryObserver(client, notesQueries.all());
  const stop = observer.subscribe(() => undefined);
  stops.push(stop);
  return () => (client.getQueryData<Note[]>(noteKeys.all) ?? []).map((n) => `${n.id}:${n.text}`);
}
const stops: (() => void)[] = [];

const created = (id: string, text: string): NoteWrite => ({
  action: "create",
  input: { id, text, lifeRoleId: null, projectId: null, sortOrder: 0 } satisfies NoteCreate,
});
const updated = (note: Note, text: string): NoteWrite => ({
  action: "update",
  input: { id: note.id, data: { text, lifeRoleId: note.lifeRoleId, projectId: note.projectId, sortOrder: 0, tagIds: note.tagIds } },
});
const deleted = (id: string): NoteWrite => ({ action: "delete", input: id });

const idle = (client: QueryClient) =>
  vi.waitFor(() => expect(client.isMutating() + client.isFetching()).toBe(0), { timeout: 3000 });

beforeEach(async () => {
  localStorage.setItem("auth_token", tokenExpiringIn(3600));
  localStorage.setItem("auth_refresh_token", "refresh");
  localStorage.setItem("auth_username", "ada@example.com");
  closeCacheDbForTests();
  await new Promise<void>((resolve) => {
    const request = indexedDB.deleteDatabase("orbela");
    request.onsuccess = request.onerror = request.onblocked = () => resolve();
  });
});

afterEach(() => {
  stops.splice(0).forEach((stop) => stop());
  clients.splice(0).forEach((client) => {
    client.unmount();
    client.clear();
  });
  resetConnectionStateForTests();
  setOnline(true);
});

describe("notes written without a connection", () => {
  it("show at once, wait, and go out in the order they were made; the list then matches the service", async () => {
    const service = fakeNotesService([aNote("old", { text: "kept" })]);
    const client = startClient();
    const list = watchNotes(client);
    await vi.waitFor(() => expect(list()).toEqual(["old:kept"]));

    setOnline(false);
    issueNoteWrite(client, created("n1", "one"));
    issueNoteWrite(client, created("n2", "two"));
    issueNoteWrite(client, created("n3", "three"));
    issueNoteWrite(client, updated(aNote("n2"), "two edited"));
    issueNoteWrite(client, deleted("n3"));
    expect(list()).toEqual(["n2:two edited", "n1:one", "old:kept"]);
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(service.requests()).toEqual([]);

    setOnline(true);
    await idle(client);
    expect(service.requests()).toEqual(["POST n1", "POST n2", "POST n3", "PUT n2 two edited", "DELETE n3"]);
    expect(list()).toEqual(["n2:two edited", "n1:one", "old:kept"]);
    expect(service.notes().map((n) => `${n.id}:${n.text}`)).toEqual(list());
  });

  it("survive a reload while still offline and are sent exactly once when the service answers", async () => {
    const service = fakeNotesService();
    const before = startClient();
    const listBefore = watchNotes(before);
    await vi.waitFor(() => expect(before.getQueryState(noteKeys.all)?.status).toBe("success"));
    setOnline(false);
    issueNoteWrite(before, created("n1", "one"));
    issueNoteWrite(before, created("n2", "two"));
    issueNoteWrite(before, updated(aNote("n2"), "two edited"));
    expect(listBefore()).toEqual(["n2:two edited", "n1:one"]);
    await saveCache(before);

    // The page goes away and opens again, still without a connection.
    stops.splice(0).forEach((stop) => stop());
    before.unmount();
    const after = startClient();
    await restoreCache(after);
    expect(after.getMutationCache().getAll().map((m) => [m.options.mutationKey?.[1], m.state.isPaused])).toEqual([
      ["create", true],
      ["create", true],
      ["update", true],
    ]);
    const listAfter = watchNotes(after);
    expect(listAfter()).toEqual(["n2:two edited", "n1:one"]);
    void after.resumePausedMutations();
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(service.requests()).toEqual([]);

    setOnline(true);
    await idle(after);
    expect(service.requests()).toEqual(["POST n1", "POST n2", "PUT n2 two edited"]);
    expect(listAfter()).toEqual(["n2:two edited", "n1:one"]);
    // Nothing is left to send: another save keeps no write.
    await saveCache(after);
    const again = startClient();
    await restoreCache(again);
    expect(again.getMutationCache().getAll()).toEqual([]);
  });

  it("a write that meets an unreachable service waits and is retried, not reported", async () => {
    let reachable = false;
    const service = fakeNotesService();
    server.use(
      http.post(`${API_BASE_URL}/notes`, () => (reachable ? undefined : HttpResponse.error())),
    );
    const client = startClient();
    issueNoteWrite(client, created("n1", "one"));
    // The first attempt fails, takes the client offline, and the retry waits for the connection.
    await vi.waitFor(() => expect(client.getMutationCache().getAll()[0]?.state.isPaused).toBe(true), { timeout: 3000 });
    expect(getFailureTracker(client).current()).toBeNull();

    reachable = true;
    setOnline(true);
    await idle(client);
    expect(service.requests()).toEqual(["POST n1"]);
    expect(client.getMutationCache().getAll()[0].state.status).toBe("success");
  });
});

describe("answers and lists that arrive while later writes wait", () => {
  it("the answer to a first update never brings back its text over a second one", async () => {
    const service = fakeNotesService([aNote("n1", { text: "start" })]);
    const client = startClient();
    const list = watchNotes(client);
    await vi.waitFor(() => expect(list()).toEqual(["n1:start"]));

    const first = service.hold((request) => request === "PUT n1 first");
    const second = service.hold((request) => request === "PUT n1 second");
    issueNoteWrite(client, updated(aNote("n1"), "first"));
    issueNoteWrite(client, updated(aNote("n1"), "second"));
    expect(list()).toEqual(["n1:second"]);
    await vi.waitFor(() => expect(service.requests()).toEqual(["PUT n1 first"]));
    first.release();
    // The first answer ("first") has arrived; the second update is on its way, its answer held back.
    await vi.waitFor(() => expect(service.requests()).toEqual(["PUT n1 first", "PUT n1 second"]));
    expect(list()).toEqual(["n1:second"]);
    second.release();
    await idle(client);
    expect(list()).toEqual(["n1:second"]);
  });

  it("a list fetched while writes wait shows them replayed over the service's answer", async () => {
    const service = fakeNotesService([aNote("a", { text: "alpha" }), aNote("b", { text: "beta" })]);
    const client = startClient();
    const list = watchNotes(client);
    await vi.waitFor(() => expect(list()).toEqual(["a:alpha", "b:beta"]));

    const held = service.hold((request) => request === "POST c");
    issueNoteWrite(client, created("c", "gamma"));
    issueNoteWrite(client, updated(aNote("a"), "alpha 2"));
    issueNoteWrite(client, deleted("b"));
    await vi.waitFor(() => expect(service.requests()).toEqual(["POST c"]));
    await client.refetchQueries({ queryKey: noteKeys.all });
    expect(list()).toEqual(["c:gamma", "a:alpha 2"]);

    held.release();
    await idle(client);
    expect(list()).toEqual(["c:gamma", "a:alpha 2"]);
    expect(service.requests()).toEqual(["POST c", "PUT a alpha 2", "DELETE b"]);
  });
});

describe("failures", () => {
  it("deleting a note the service no longer has ends without a failure", async () => {
    const service = fakeNotesService();
    const client = startClient();
    issueNoteWrite(client, deleted("gone"));
    await idle(client);
    expect(service.requests()).toEqual(["DELETE gone"]);
    expect(client.getMutationCache().getAll()[0].state.status).toBe("success");
    expect(getFailureTracker(client).current()).toBeNull();
  });

  it("a refused write ends at once, is reported, and the list is fetched again from the service", async () => {
    const service = fakeNotesService([aNote("n1", { text: "stored" })]);
    const client = startClient();
    const list = watchNotes(client);
    await vi.waitFor(() => expect(list()).toEqual(["n1:stored"]));
    service.failWith(500);
    issueNoteWrite(client, updated(aNote("n1"), "refused"));
    expect(list()).toEqual(["n1:refused"]);
    await idle(client);
    expect(service.requests()).toEqual(["PUT n1 refused"]);
    expect(getFailureTracker(client).current()).toEqual({ kind: "save", detail: "Failed to update note" });
    expect(list()).toEqual(["n1:stored"]);
  });
});
