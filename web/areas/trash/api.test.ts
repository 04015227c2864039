import { MutationObserver, QueryClient } from "@tanstack/react-query";
import { http, HttpResponse } from "msw";
import { describe, expect, it } from "vitest";
import { API_BASE_URL } from "@/core/config";
import { isSessionExpired } from "@/core/errors";
import { QueryRoot } from "@/core/query-keys";
import { createQueryClient, getFailureTracker } from "@/core/query-client";
import { server, setupMockServer } from "@/test/msw";
import { groupTrash, isNameTaken, readTrash, restoreTrashItem, trashMutations, type TrashItem } from "./api";

setupMockServer();

const item = (kind: string, id: string, title = `${kind} ${id}`) => ({ kind, id, title, deletedAt: "2026-03-02T10:00:00Z" });

describe("trash list", () => {
  it.each([
    {
      name: "notes come before roles whatever the answer's order",
      answer: [item("role", "r1"), item("note", "n1"), item("note", "n2")],
      groups: [
        ["note", "n1", "n2"],
        ["role", "r1"],
      ],
    },
    {
      name: "every kind in the table's order, items of a kind in the answer's (newest first) order",
      answer: [
        item("anniversary", "a1"),
        item("ambition", "g1"),
        item("tag", "t1"),
        item("task", "k2"),
        item("project", "p1"),
        item("note", "n1"),
        item("task", "k1"),
      ],
      groups: [["task", "k2", "k1"], ["note", "n1"], ["project", "p1"], ["tag", "t1"], ["ambition", "g1"], ["anniversary", "a1"]],
    },
    {
      name: "items of an unknown kind are left out",
      answer: [item("habit", "h1"), item("task", "k1"), { kind: "task" }],
      groups: [["task", "k1"]],
    },
    { name: "an empty or malformed answer lists nothing", answer: { items: [] }, groups: [] },
  ])("$name", ({ answer, groups }) => {
    expect(groupTrash(readTrash(answer)).map((g) => [g.kind, ...g.items.map((i) => i.id)])).toEqual(groups);
  });

  it("keeps an empty title empty and reads numeric ids as text", () => {
    expect(readTrash([{ kind: "note", id: 7, title: null, deletedAt: "x" }])).toEqual([
      { kind: "note", id: "7", title: "", deletedAt: "x" },
    ]);
  });
});

describe("restore", () => {
  const role: TrashItem = { kind: "role", id: "r/1", title: "Work", deletedAt: "" };

  const answering = (status: number) => {
    const paths: string[] = [];
    server.use(
      http.post(`${API_BASE_URL}/trash/:kind/:id/restore`, ({ request }) => {
        paths.push(new URL(request.url).pathname);
        return new HttpResponse(status === 204 ? null : JSON.stringify({ error: "x" }), { status });
      }),
    );
    return paths;
  };

  it.each([
    { status: 204, outcome: "restored" },
    { status: 409, outcome: "name-taken" },
    { status: 404, outcome: "Failed to restore" },
    { status: 500, outcome: "Failed to restore" },
  ])("an answer $status is $outcome", async ({ status, outcome }) => {
    const paths = answering(status);
    const result = await restoreTrashItem(role).then(
      () => "restored",
      (error: Error) => (isNameTaken(error) ? "name-taken" : error.message),
    );
    expect(result).toBe(outcome);
    expect(paths).toEqual(["/api/trash/role/r%2F1/restore"]);
  });

  it("a name conflict is the quiet kind that the failure toast leaves alone", async () => {
    answering(409);
    const client = createQueryClient();
    const observer = new MutationObserver(client, trashMutations.restore());
    const error = await observer.mutate(role).catch((e: unknown) => e);
    expect(isSessionExpired(error)).toBe(true);
    expect(getFailureTracker(client).current()).toBeNull();

    answering(500);
    await observer.mutate(role).catch(() => undefined);
    expect(getFailureTracker(client).current()).toEqual({ kind: "save", detail: "Failed to restore" });
  });
});

describe("what the trash commands make stale", () => {
  function seededClient() {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    for (const root of Object.values(QueryRoot)) client.setQueryData([root, "x"], []);
    return client;
  }
  const staleRoots = (client: QueryClient) =>
    Object.values(QueryRoot).filter((root) => client.getQueryState([root, "x"])?.isInvalidated);

  it.each([
    { command: "restore accepted", status: 204, run: "restore", stale: Object.values(QueryRoot) },
    { command: "restore refused for its name", status: 409, run: "restore", stale: [] },
    { command: "delete for good", status: 204, run: "purge", stale: [QueryRoot.trash] },
    { command: "empty", status: 204, run: "empty", stale: [QueryRoot.trash] },
  ] as const)("$command", async ({ status, run, stale }) => {
    server.use(
      http.post(`${API_BASE_URL}/trash/:kind/:id/restore`, () => new HttpResponse(null, { status })),
      http.delete(`${API_BASE_URL}/trash/:kind/:id`, () => new HttpResponse(null, { status })),
      http.delete(`${API_BASE_URL}/trash`, () => new HttpResponse(null, { status })),
    );
    const client = seededClient();
    const observer = new MutationObserver<void, Error, TrashItem | void>(
      client,
      trashMutations[run]() as never,
    );
    await observer.mutate({ kind: "project", id: "p1", title: "", deletedAt: "" }).catch(() => undefined);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(staleRoots(client)).toEqual(stale);
  });
});
