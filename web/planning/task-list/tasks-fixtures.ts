// Test fixtures: task records and a small in-memory service for the task lists behind the mock server.
import { http, HttpResponse } from "msw";
import type { Role } from "@/areas/roles";
import { API_BASE_URL } from "@/core/config";
import { server } from "@/test/msw";
import { readTask, type CalendarBinding, type Task } from "@/planning/tasks";

export function aTask(id: string, extra: Partial<Task> = {}): Task {
  return {
    ...readTask({ id, text: id, createdAt: "2026-01-05T08:00:00Z", startAt: "2026-01-05T08:00:00Z" }),
    ...extra,
  };
}

let bindingCounter = 0;

export function aBinding(date: string, extra: Partial<CalendarBinding> = {}): CalendarBinding {
  bindingCounter += 1;
  return {
    id: `bind-${bindingCounter}`,
    date,
    time: null,
    durationMinutes: 0,
    reminderMinutes: null,
    completed: false,
    repeatId: null,
    isVirtual: false,
    ...extra,
  };
}

export function aRole(id: string, extra: Partial<Role> = {}): Role {
  return { id, name: `Role ${id}`, iconName: "star", color: "#bfdbfe", description: null, projects: [], ...extra };
}

export interface SeenRequest {
  method: string;
  path: string;
  search: string;
  body: unknown;
}

export type ListName = "plan" | "paused" | "regular" | "closed" | "open";

/**
 * Answers the roles and the task lists from what it keeps: each list holds the tasks a test puts in it
 * (a role path narrows them to that role). A created task joins the plan and the open list; bindings and
 * task updates change every copy. `refuse` makes the writes of a method fail with status 500.
 */
export function fakeTasksService(roles: Role[], lists: Partial<Record<ListName, Task[]>> = {}) {
  const state = {
    roles: structuredClone(roles),
    lists: {
      plan: structuredClone(lists.plan ?? []),
      paused: structuredClone(lists.paused ?? []),
      regular: structuredClone(lists.regular ?? []),
      closed: structuredClone(lists.closed ?? []),
      open: structuredClone(lists.open ?? []),
    } as Record<ListName, Task[]>,
    closedCount: 0,
    /** The yearly dates the service answers with. */
    anniversaries: [] as unknown[],
    seen: [] as SeenRequest[],
    refused: new Set<string>(),
    nextId: 1,
  };

  const note = async (request: Request) => {
    const url = new URL(request.url);
    const text = await request.clone().text();
    const entry = {
      method: request.method,
      path: url.pathname.slice(new URL(API_BASE_URL).pathname.length),
      search: url.search,
      body: text ? JSON.parse(text) : undefined,
    };
    state.seen.push(entry);
    return entry;
  };

  const everyCopy = (id: string, change: (task: Task) => void) => {
    for (const list of Object.values(state.lists)) for (const task of list) if (task.id === id) change(task);
  };

  const answerList = (roleId: string | null, url: URL) => {
    const tab = url.searchParams.get("tab");
    const closed = url.searchParams.get("closed");
    const name: ListName | null =
      tab === "plan" || tab === "paused" || tab === "regular" ? tab : closed === "true" ? "closed" : closed === "false" ? "open" : null;
    if (!name) return new HttpResponse(null, { status: 400 });
    const tasks = state.lists[name].filter((task) => !roleId || task.roleIds.includes(roleId) || task.lifeRoleId === roleId);
    return HttpResponse.json({ goals: tasks, closedCount: state.closedCount });
  };

  server.use(
    http.get(`${API_BASE_URL}/anniversaries`, () => HttpResponse.json(state.anniversaries)),
    http.get(`${API_BASE_URL}/tags`, () => HttpResponse.json([])),
    http.get(`${API_BASE_URL}/roles`, async ({ request }) => {
      await note(request);
      return HttpResponse.json(state.roles);
    }),
    http.get(`${API_BASE_URL}/roles/goals`, async ({ request }) => {
      await note(request);
      return answerList(null, new URL(request.url));
    }),
    http.get(`${API_BASE_URL}/roles/:roleId/goals`, async ({ request, params }) => {
      await note(request);
      return answerList(String(params.roleId), new URL(request.url));
    }),
    http.post(`${API_BASE_URL}/weeks/:weekKey/goals`, async ({ request }) => {
      const { body } = await note(request);
      if (state.refused.has("POST")) return new HttpResponse(null, { status: 500 });
      const fields = body as Partial<Task>;
      const task = aTask(`new-${state.nextId++}`, { ...fields, calendarBindings: [], bindingRepeats: [] });
      state.lists.plan.push(task);
      state.lists.open.push(structuredClone(task));
      return HttpResponse.json(task);
    }),
    http.post(`${API_BASE_URL}/weeks/goals/:id/bindings`, async ({ request, params }) => {
      const { body } = await note(request);
      if (state.refused.has("POST")) return new HttpResponse(null, { status: 500 });
      const binding = aBinding((body as CalendarBinding).date, { ...(body as Partial<CalendarBinding>), id: `stored-${state.nextId++}` });
      everyCopy(String(params.id), (task) => task.calendarBindings.push(structuredClone(binding)));
      return HttpResponse.json(binding);
    }),
    http.put(`${API_BASE_URL}/weeks/goals/:id/bindings/:bindingId`, async ({ request, params }) => {
      const { body } = await note(request);
      if (state.refused.has("PUT")) return new HttpResponse(null, { status: 500 });
      let changed: CalendarBinding | null = null;
      everyCopy(String(params.id), (task) => {
        task.calendarBindings = task.calendarBindings.map((b) =>
          b.id === params.bindingId ? (changed = { ...b, ...(body as Partial<CalendarBinding>) }) : b,
        );
      });
      return changed ? HttpResponse.json(changed) : new HttpResponse(null, { status: 404 });
    }),
    http.put(`${API_BASE_URL}/weeks/goals/:id`, async ({ request, params }) => {
      const { body } = await note(request);
      if (state.refused.has("PUT")) return new HttpResponse(null, { status: 500 });
      let updated: Task | null = null;
      everyCopy(String(params.id), (task) => {
        Object.assign(task, body as Partial<Task>);
        updated = task;
      });
      return updated ? HttpResponse.json(updated) : new HttpResponse(null, { status: 404 });
    }),
  );

  return {
    state,
    writes: () => state.seen.filter((r) => r.method !== "GET"),
    reads: () => state.seen.filter((r) => r.method === "GET"),
    refuse: (method: "POST" | "PUT") => state.refused.add(method),
    accept: (method: "POST" | "PUT") => state.refused.delete(method),
  };
}
