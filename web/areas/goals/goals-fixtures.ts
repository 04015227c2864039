// Test fixtures: ambition records and a small in-memory ambitions service behind the mock server.
import { http, HttpResponse } from "msw";
import { API_BASE_URL } from "@/core/config";
import { server } from "@/test/msw";
import { Stage, type Ambition, type AmbitionFields } from "./api";

export function anAmbition(id: string, overrides: Partial<Ambition> = {}): Ambition {
  return {
    id,
    title: `Goal ${id}`,
    description: null,
    stage: Stage.active,
    deadline: null,
    outcome: null,
    obstacle: null,
    plan: null,
    lifeRoleId: null,
    createdAt: "2025-01-01T10:00:00Z",
    completedAt: null,
    ...overrides,
  };
}

export interface SeenRequest {
  method: string;
  path: string;
  body: unknown;
}

type Method = "GET" | "POST" | "PUT" | "DELETE";

/**
 * Answers /ambitions like the service would, from a list it keeps (completing or letting go stamps
 * `completedAt`). `refuse` makes every request of a method fail with status 500; `hold` keeps requests of
 * a method waiting until the returned function is called.
 */
export function fakeAmbitionsService(initial: Ambition[], now = "2025-06-01T12:00:00Z") {
  const state = {
    ambitions: structuredClone(initial),
    seen: [] as SeenRequest[],
    refused: new Set<Method>(),
    held: new Map<Method, Promise<void>>(),
    nextId: 1,
  };

  const note = async (request: Request) => {
    const url = new URL(request.url);
    const text = await request.clone().text();
    const body = text ? JSON.parse(text) : undefined;
    state.seen.push({ method: request.method, path: url.pathname.slice(new URL(API_BASE_URL).pathname.length), body });
    return body;
  };

  const gate = async (method: Method) => {
    await state.held.get(method);
    return state.refused.has(method) ? new HttpResponse(null, { status: 500 }) : null;
  };

  const stamped = (before: Ambition | null, fields: AmbitionFields): Pick<Ambition, "completedAt"> => {
    const archived = fields.stage === Stage.completed || fields.stage === Stage.released;
    if (!archived) return { completedAt: null };
    return { completedAt: before?.completedAt && before.stage === fields.stage ? before.completedAt : now };
  };

  server.use(
    http.get(`${API_BASE_URL}/ambitions`, async ({ request }) => {
      await note(request);
      return (await gate("GET")) ?? HttpResponse.json(state.ambitions);
    }),
    http.post(`${API_BASE_URL}/ambitions`, async ({ request }) => {
      const body = (await note(request)) as AmbitionFields;
      const refused = await gate("POST");
      if (refused) return refused;
      const ambition: Ambition = { ...anAmbition(`new-${state.nextId++}`), ...body, createdAt: now, ...stamped(null, body) };
      state.ambitions.push(ambition);
      return HttpResponse.json(ambition);
    }),
    http.put(`${API_BASE_URL}/ambitions/:id`, async ({ request, params }) => {
      const body = (await note(request)) as AmbitionFields;
      const refused = await gate("PUT");
      if (refused) return refused;
      const index = state.ambitions.findIndex((a) => a.id === params.id);
      if (index < 0) return new HttpResponse(null, { status: 404 });
      const before = state.ambitions[index];
      state.ambitions[index] = { ...before, ...body, ...stamped(before, body) };
      return HttpResponse.json(state.ambitions[index]);
    }),
    http.delete(`${API_BASE_URL}/ambitions/:id`, async ({ request, params }) => {
      await note(request);
      const refused = await gate("DELETE");
      if (refused) return refused;
      state.ambitions = state.ambitions.filter((a) => a.id !== params.id);
      return new HttpResponse(null, { status: 204 });
    }),
  );

  return {
    state,
    writes: () => state.seen.filter((r) => r.method !== "GET"),
    reads: () => state.seen.filter((r) => r.method === "GET"),
    refuse: (method: Method) => state.refused.add(method),
    allow: (method: Method) => state.refused.delete(method),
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
