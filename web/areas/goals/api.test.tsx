import { MutationObserver, QueryClient, QueryClientProvider, useQuery, type QueryKey } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { setupMockServer, tokenExpiringIn } from "@/test/msw";
import {
  Stage,
  ambitionKeys,
  ambitionMutations,
  ambitionsQueries,
  createAmbition,
  deleteAmbition,
  fetchAmbitions,
  newAmbition,
  updateAmbition,
  useUpdateAmbition,
  type Ambition,
} from "./api";
import { anAmbition, fakeAmbitionsService } from "./goals-fixtures";

setupMockServer();

beforeEach(() => {
  localStorage.setItem("auth_token", tokenExpiringIn(3600));
  localStorage.setItem("auth_refresh_token", "refresh");
});

describe("ambitions against the service", () => {
  it("a new goal or dream sends its trimmed title, its stage and null for the other six fields", async () => {
    const service = fakeAmbitionsService([]);
    await createAmbition(newAmbition("  Run a marathon ", Stage.active));
    await createAmbition(newAmbition("See Japan", Stage.dream));
    expect(service.writes().map((w) => [w.method, w.path, w.body])).toEqual([
      ["POST", "/ambitions", { title: "Run a marathon", description: null, stage: 1, deadline: null, outcome: null, obstacle: null, plan: null, lifeRoleId: null }],
      ["POST", "/ambitions", { title: "See Japan", description: null, stage: 0, deadline: null, outcome: null, obstacle: null, plan: null, lifeRoleId: null }],
    ]);
  });

  it("an update sends exactly the eight writable fields, never the id or the service's times", async () => {
    const stored = anAmbition("a1", { deadline: "2025-03-01", outcome: "Fit", lifeRoleId: "r1", completedAt: "2025-01-01T00:00:00Z" });
    const service = fakeAmbitionsService([stored]);
    await updateAmbition({ ...stored, plan: "If tired, then walk" });
    expect(service.writes()[0]).toEqual({
      method: "PUT",
      path: "/ambitions/a1",
      body: { title: "Goal a1", description: null, stage: 1, deadline: "2025-03-01", outcome: "Fit", obstacle: null, plan: "If tired, then walk", lifeRoleId: "r1" },
    });
  });

  it.each([
    ["GET", () => fetchAmbitions(), "Failed to fetch ambitions"],
    ["POST", () => createAmbition(newAmbition("x", Stage.active)), "Failed to create ambition"],
    ["PUT", () => updateAmbition(anAmbition("a1")), "Failed to update ambition"],
    ["DELETE", () => deleteAmbition("a1"), "Failed to delete ambition"],
  ] as const)("a refused %s raises its own message", async (method, call, message) => {
    const service = fakeAmbitionsService([anAmbition("a1")]);
    service.refuse(method);
    await expect(call()).rejects.toThrow(message);
  });
});

describe("changing an ambition", () => {
  function setup(ambitions: Ambition[]) {
    const service = fakeAmbitionsService(ambitions);
    const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity }, mutations: { retry: false } } });
    const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
    const hook = renderHook(() => ({ list: useQuery(ambitionsQueries.all()), update: useUpdateAmbition() }), { wrapper });
    const cached = () => client.getQueryData<Ambition[]>(ambitionKeys.all);
    return { service, hook, cached };
  }

  it("completing shows at once, then the list fetched again brings the service's completion time", async () => {
    const { service, hook, cached } = setup([anAmbition("a1"), anAmbition("a2")]);
    await waitFor(() => expect(hook.result.current.list.isSuccess).toBe(true));
    const release = service.hold("PUT");
    act(() => hook.result.current.update.mutate({ ...anAmbition("a1"), stage: Stage.completed }));
    await waitFor(() => expect(cached()?.map((a) => a.stage)).toEqual([Stage.completed, Stage.active]));
    release();
    await waitFor(() => expect(cached()?.[0].completedAt).toBe("2025-06-01T12:00:00Z"));
  });

  it("a refused stage change puts the old stage back and raises the update's message", async () => {
    const { service, hook, cached } = setup([anAmbition("a1", { stage: Stage.dream })]);
    await waitFor(() => expect(hook.result.current.list.isSuccess).toBe(true));
    service.refuse("PUT");
    const release = service.hold("PUT");
    act(() => hook.result.current.update.mutate({ ...anAmbition("a1"), stage: Stage.active }));
    await waitFor(() => expect(cached()?.[0].stage).toBe(Stage.active));
    release();
    await waitFor(() => expect(hook.result.current.update.isError).toBe(true));
    expect(hook.result.current.update.error?.message).toBe("Failed to update ambition");
    expect(cached()?.[0].stage).toBe(Stage.dream);
  });

  it("deleting marks the ambitions and the trash stale, and nothing else", async () => {
    fakeAmbitionsService([anAmbition("a1")]);
    const client = new QueryClient({ defaultOptions: { mutations: { retry: false } } });
    const keys: QueryKey[] = [["ambitions"], ["trash"], ["roles"], ["week", "2025-06-02", "calendar"]];
    for (const key of keys) client.setQueryData(key, []);
    await new MutationObserver(client, ambitionMutations.delete()).mutate("a1");
    expect(keys.filter((key) => client.getQueryState(key)?.isInvalidated)).toEqual([["ambitions"], ["trash"]]);
  });
});
