import { QueryClient, QueryClientProvider, useQuery } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import type { ReactNode } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { API_BASE_URL } from "@/core/config";
import { server, setupMockServer, tokenExpiringIn } from "@/test/msw";
import { projectKeys, projectsQueries, sortProjects, useReorderProjects, useUpdateProject, type Project } from "./api";

setupMockServer();

beforeEach(() => {
  localStorage.setItem("auth_token", tokenExpiringIn(3600));
  localStorage.setItem("auth_refresh_token", "refresh");
});

function aProject(id: string, sortOrder: number, fields: Partial<Project> = {}): Project {
  return { id, name: `P${id}`, description: null, roleIds: ["r1"], isPaused: false, startedAt: "2026-01-05", completedAt: null, sortOrder, ...fields };
}

/** A service holding projects; writes are recorded, and a refused path answers 500. */
function fakeService(projects: Project[], refuse: { reorder?: boolean } = {}) {
  const writes: { method: string; path: string; body: unknown }[] = [];
  let release: () => void = () => undefined;
  const held = new Promise<void>((resolve) => (release = resolve));
  // Fetches after the first wait until the end of the test, so that only the client's own edits show.
  let fetches = 0;
  let openRefetch: () => void = () => undefined;
  const refetchGate = new Promise<void>((resolve) => (openRefetch = resolve));
  server.use(
    http.get(`${API_BASE_URL}/projects`, async () => {
      if (fetches++ > 0) await refetchGate;
      return HttpResponse.json(projects);
    }),
    http.put(`${API_BASE_URL}/projects/reorder`, async ({ request }) => {
      writes.push({ method: "PUT", path: "/projects/reorder", body: await request.json() });
      await held;
      return refuse.reorder ? HttpResponse.json({ error: "no" }, { status: 500 }) : new HttpResponse(null, { status: 204 });
    }),
    http.put(`${API_BASE_URL}/projects/:id`, async ({ request, params }) => {
      const body = (await request.json()) as Partial<Project>;
      writes.push({ method: "PUT", path: `/projects/${String(params.id)}`, body });
      return HttpResponse.json({ ...projects.find((p) => p.id === params.id), ...body });
    }),
  );
  return { writes, release, openRefetch };
}

function setup() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity }, mutations: { retry: false } } });
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  const hook = renderHook(
    () => ({ list: useQuery(projectsQueries.all()), reorder: useReorderProjects(), update: useUpdateProject() }),
    { wrapper },
  );
  const order = () => sortProjects(client.getQueryData<Project[]>(projectKeys.all) ?? []).map((p) => p.id);
  return { hook, order };
}

describe("reordering projects", () => {
  it.each([
    { outcome: "accepted", refused: false, after: ["c", "a", "b"] },
    { outcome: "refused", refused: true, after: ["a", "b", "c"] },
  ])("shows the new order at once; once $outcome the list holds $after", async ({ refused, after }) => {
    const stored = [aProject("a", 0), aProject("b", 1), aProject("c", 2)];
    const service = fakeService(stored, { reorder: refused });
    const { hook, order } = setup();
    await waitFor(() => expect(hook.result.current.list.isSuccess).toBe(true));

    act(() => hook.result.current.reorder.mutate(["c", "a", "b"]));
    await waitFor(() => expect(order()).toEqual(["c", "a", "b"]));
    expect(service.writes).toEqual([{ method: "PUT", path: "/projects/reorder", body: { ids: ["c", "a", "b"] } }]);

    service.release();
    await waitFor(() => expect(hook.result.current.reorder.isPending).toBe(false));
    expect(hook.result.current.reorder.isError).toBe(refused);
    expect(order()).toEqual(after);
    service.openRefetch();
  });
});

describe("updating a project", () => {
  it("sends the six writable fields with the change, the description null when empty", async () => {
    const service = fakeService([aProject("a", 0)]);
    const { hook } = setup();
    await waitFor(() => expect(hook.result.current.list.isSuccess).toBe(true));
    act(() => hook.result.current.update.mutate({ ...aProject("a", 0), isPaused: true, description: "" }));
    await waitFor(() => expect(service.writes).toHaveLength(1));
    expect(service.writes[0]).toEqual({
      method: "PUT",
      path: "/projects/a",
      body: { name: "Pa", description: null, roleIds: ["r1"], isPaused: true, startedAt: "2026-01-05", completedAt: null },
    });
  });
});
