// Test fixtures: role records and a small in-memory roles service behind the mock server.
import { http, HttpResponse } from "msw";
import { API_BASE_URL } from "@/core/config";
import { server } from "@/test/msw";
import type { ProjectSummary, Role } from "./api";

export function aRole(id: string, overrides: Partial<Role> = {}): Role {
  return { id, name: `Role ${id}`, iconName: "star", color: "#bfdbfe", description: null, projects: [], ...overrides };
}

export function aProject(id: string, overrides: Partial<ProjectSummary> = {}): ProjectSummary {
  return {
    id,
    name: `Project ${id}`,
    roleIds: [],
    isPaused: false,
    startedAt: "2025-01-06",
    completedAt: null,
    sortOrder: 0,
    ...overrides,
  };
}

export interface SeenRequest {
  method: string;
  path: string;
  search: string;
  body: unknown;
}

type Method = "GET" | "POST" | "PUT" | "DELETE";

/**
 * Answers /roles like the service would, from a list it keeps. `refuse` makes every request of a method
 * fail with status 500; `hold` keeps requests of a method waiting until the returned function is called.
 */
export function fakeRolesService(initial: Role[]) {
  const state = {
    roles: structuredClone(initial),
    seen: [] as SeenRequest[],
    refused: new Set<Method>(),
    held: new Map<Method, Promise<void>>(),
    nextId: 1,
  };

  const note = async (request: Request) => {
    const url = new URL(request.url);
    const text = await request.clone().text();
    state.seen.push({
      method: request.method,
      path: url.pathname.slice(new URL(API_BASE_URL).pathname.length),
      search: url.search,
      body: text ? JSON.parse(text) : undefined,
    });
  };

  const gate = async (method: Method) => {
    await state.held.get(method);
    return state.refused.has(method) ? new HttpResponse(null, { status: 500 }) : null;
  };

  server.use(
    http.get(`${API_BASE_URL}/roles`, async ({ request }) => {
      await note(request);
      return (await gate("GET")) ?? HttpResponse.json(state.roles);
    }),
    http.post(`${API_BASE_URL}/roles`, async ({ request }) => {
      await note(request);
      const refused = await gate("POST");
      if (refused) return refused;
      const role = { id: `new-${state.nextId++}`, ...(state.seen.at(-1)?.body as Omit<Role, "id">) };
      state.roles.push(role);
      return HttpResponse.json(role);
    }),
    http.put(`${API_BASE_URL}/roles/:id`, async ({ request, params }) => {
      await note(request);
      const body = state.seen.at(-1)?.body as Omit<Role, "id">;
      const refused = await gate("PUT");
      if (refused) return refused;
      const index = state.roles.findIndex((r) => r.id === params.id);
      if (index < 0) return new HttpResponse(null, { status: 404 });
      state.roles[index] = { ...state.roles[index], ...body };
      return HttpResponse.json(state.roles[index]);
    }),
    http.delete(`${API_BASE_URL}/roles/:id`, async ({ request, params }) => {
      await note(request);
      const refused = await gate("DELETE");
      if (refused) return refused;
      state.roles = state.roles.filter((r) => r.id !== params.id);
      return new HttpResponse(null, { status: 204 });
    }),
  );

  return {
    state,
    /** Requests other than reads, in the order they arrived. */
    writes: () => state.seen.filter((r) => r.method !== "GET"),
    reads: () => state.seen.filter((r) => r.method === "GET"),
    refuse: (method: Method) => state.refused.add(method),
    /**
     * Holds the requests of `method` that arrive from now on until the returned function is called. A
     * later hold takes over for the requests after it; each is released on its own.
     */
    hold(method: Method): () => void {
      let release!: () => void;
      const gate = new Promise<void>((resolve) => (release = resolve));
      state.held.set(method, gate);
      return () => {
        if (state.held.get(method) === gate) state.held.delete(method);
        release();
      };
    },
  };
}
