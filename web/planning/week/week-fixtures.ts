// Test fixtures: task records and a small in-memory service behind the mock server for the week planner.
import { delay, http, HttpResponse } from "msw";
import type { Role } from "@/areas/roles";
import { API_BASE_URL } from "@/core/config";
import { readTask, type CalendarBinding, type Task } from "@/planning/tasks";
import { server } from "@/test/msw";

export function aTask(id: string, extra: Partial<Task> = {}): Task {
  return { ...readTask({ id, text: id, createdAt: "2026-01-05T08:00:00Z", startAt: "2026-01-05T08:00:00Z" }), ...extra };
}

let bindingCounter = 0;

export function aBinding(date: string, time: string | null, durationMinutes: number, extra: Partial<CalendarBinding> = {}): CalendarBinding {
  bindingCounter += 1;
  return { id: `bind-${bindingCounter}`, date, time, durationMinutes, reminderMinutes: null, completed: false, repeatId: null, isVirtual: false, ...extra };
}

export function aRole(id: string, extra: Partial<Role> = {}): Role {
  return { id, name: `Role ${id}`, iconName: "star", color: "#bfdbfe", description: null, projects: [], ...extra };
}

export interface SeenRequest {
  method: string;
  path: string;
  body: unknown;
}

/**
 * Answers the roles, the week calendar and the week's task list from what it keeps. The calendar of a
 * week holds the tasks with a binding in it; the task list holds every task given as `weekTasks`. Writes
 * change the kept tasks; `slow` holds every write back for the given time; `refuse` fails them.
 */
export function fakeWeekService(roles: Role[], tasks: Task[], weekTasks: Task[] = tasks) {
  const state = {
    roles: structuredClone(roles),
    tasks: structuredClone(tasks),
    weekTasks: structuredClone(weekTasks),
    seen: [] as SeenRequest[],
    slowMs: 0,
    refused: false,
    nextId: 1,
  };
  const base = new URL(API_BASE_URL).pathname;

  const note = async (request: Request) => {
    const url = new URL(request.url);
    const text = await request.clone().text();
    const entry = { method: request.method, path: url.pathname.slice(base.length) + url.search, body: text ? JSON.parse(text) : undefined };
    state.seen.push(entry);
    return entry;
  };
  const write = async () => {
    if (state.slowMs > 0) await delay(state.slowMs);
    return state.refused ? new HttpResponse(null, { status: 500 }) : null;
  };
  const inWeek = (weekKey: string, date: string) => {
    const monday = new Date(`${weekKey}T00:00:00`);
    const day = new Date(`${date.slice(0, 10)}T00:00:00`);
    const diff = Math.round((day.getTime() - monday.getTime()) / 86_400_000);
    return diff >= 0 && diff <= 6;
  };
  const everyCopy = (id: string, change: (task: Task) => void) => {
    for (const list of [state.tasks, state.weekTasks]) for (const task of list) if (task.id === id) change(task);
  };

  server.use(
    // The week's birthdays and other dates: none here.
    http.get(`${API_BASE_URL}/anniversaries`, () => HttpResponse.json([])),
    http.get(`${API_BASE_URL}/roles`, async ({ request }) => {
      await note(request);
      return HttpResponse.json(state.roles);
    }),
    http.get(`${API_BASE_URL}/weeks/:weekKey/calendar`, async ({ request, params }) => {
      await note(request);
      const weekKey = String(params.weekKey);
      return HttpResponse.json(
        state.tasks
          .filter((task) => task.calendarBindings.some((b) => inWeek(weekKey, b.date)))
          .map((task) => ({ ...task, calendarBindings: task.calendarBindings.filter((b) => inWeek(weekKey, b.date)) })),
      );
    }),
    http.get(`${API_BASE_URL}/weeks/:weekKey/tasks`, async ({ request }) => {
      await note(request);
      return HttpResponse.json(state.weekTasks);
    }),
    http.post(`${API_BASE_URL}/weeks/:weekKey/goals`, async ({ request }) => {
      const { body } = await note(request);
      const refused = await write();
      if (refused) return refused;
      const task = aTask(`new-${state.nextId++}`, { ...(body as Partial<Task>), calendarBindings: [] });
      state.tasks.push(task);
      return HttpResponse.json(task);
    }),
    http.post(`${API_BASE_URL}/weeks/goals/:id/bindings`, async ({ request, params }) => {
      const { body } = await note(request);
      const refused = await write();
      if (refused) return refused;
      const fields = body as Partial<CalendarBinding> & { hidden?: boolean };
      const binding = aBinding(String(fields.date), fields.time ?? null, fields.durationMinutes ?? 0, {
        completed: fields.completed ?? false,
        repeatId: fields.repeatId ?? null,
        id: `stored-${state.nextId++}`,
      });
      everyCopy(String(params.id), (task) => {
        task.calendarBindings = task.calendarBindings.filter((b) => !(b.isVirtual && b.repeatId === fields.repeatId && b.date === (body as { occurrenceDate?: string }).occurrenceDate));
        if (!fields.hidden) task.calendarBindings.push(structuredClone(binding));
      });
      return HttpResponse.json(binding);
    }),
    http.put(`${API_BASE_URL}/weeks/goals/:id/bindings/:bindingId`, async ({ request, params }) => {
      const { body } = await note(request);
      const refused = await write();
      if (refused) return refused;
      let changed: CalendarBinding | null = null;
      everyCopy(String(params.id), (task) => {
        task.calendarBindings = task.calendarBindings.map((b) =>
          b.id === params.bindingId ? (changed = { ...b, ...(body as Partial<CalendarBinding>), time: (body as CalendarBinding).time || null }) : b,
        );
      });
      return changed ? HttpResponse.json(changed) : new HttpResponse(null, { status: 404 });
    }),
    http.put(`${API_BASE_URL}/weeks/goals/:id`, async ({ request, params }) => {
      const { body } = await note(request);
      const refused = await write();
      if (refused) return refused;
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
  };
}
