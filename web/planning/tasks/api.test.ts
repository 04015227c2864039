import {
  MutationObserver,
  QueryClientProvider,
  QueryObserver,
  type MutationFunction,
  type QueryClient,
  type QueryKey,
} from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import { createElement, type ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { clockStoppedAt } from "@/test/clock";
import { server, setupMockServer } from "@/test/msw";
import { API_BASE_URL } from "@/core/config";
import { createQueryClient, getFailureTracker } from "@/core/query-client";
import { setOnline } from "@/core/online";
import { todayKey } from "../calendar";
import {
  fetchRoleGoals,
  fetchRoleTasks,
  fetchWeekCalendar,
  fetchWeekTasks,
  taskKeys,
  taskMutations,
  useTaskWrites,
} from "./api";
import type { CalendarBinding, RoleGoalsResponse, Task } from "./task";

setupMockServer();

const api = (path: string) => `${API_BASE_URL}${path}`;
const WEEK = "2026-01-05";

function binding(extra: Partial<CalendarBinding> = {}): CalendarBinding {
  return {
    id: "b1",
    date: "2026-01-06",
    time: "09:00",
    durationMinutes: 60,
    reminderMinutes: null,
    completed: false,
    repeatId: null,
    isVirtual: false,
    ...extra,
  };
}

const OCCURRENCE = binding({ id: "virtual-r1-2026-01-07", date: "2026-01-07", repeatId: "r1", isVirtual: true });

function task(id: string, extra: Partial<Task> = {}): Task {
  return {
    id,
    text: `Task ${id}`,
    description: null,
    done: false,
    closedAt: null,
    createdAt: "2026-01-02T08:00:00Z",
    startAt: "2026-01-02T08:00:00Z",
    deadlineAt: null,
    flags: 0,
    priority: 0,
    targetCount: 0,
    roleIds: ["r1"],
    lifeRoleId: "r1",
    projectId: null,
    tagIds: [],
    calendarBindings: [binding(), OCCURRENCE],
    bindingRepeats: [],
    ...extra,
  };
}

/** The cached lists a write must keep consistent: two week entries and two role lists. */
const LISTS = {
  calendar: taskKeys.weekCalendar(WEEK),
  weekTasks: taskKeys.weekTasks(WEEK),
  plan: taskKeys.roleTasks(null, "plan"),
  open: taskKeys.roleTasksByState("r1", false),
} as const;
const TAG_ITEMS = ["tags", "g1", "items"] as const;

let client: QueryClient;

function seed(): void {
  const t1 = task("t1");
  const t2 = task("t2", { calendarBindings: [] });
  client.setQueryData(LISTS.calendar, [t1, t2]);
  client.setQueryData(LISTS.weekTasks, [t1]);
  // The role lists hold the task as the service sent it (roles not normalised).
  const roleCopy = { ...t1, roleIds: [] };
  client.setQueryData<RoleGoalsResponse>(LISTS.plan, { goals: [t2, roleCopy], closedCount: 4 });
  client.setQueryData<RoleGoalsResponse>(LISTS.open, { goals: [roleCopy], closedCount: 4 });
  client.setQueryData(TAG_ITEMS, [t1]);
}

/** Every cached copy of a task (t1 is in all four lists, t2 in three). */
function copiesOf(id: string): Task[] {
  return Object.values(LISTS).flatMap((key: QueryKey) => {
    const data = client.getQueryData<Task[] | RoleGoalsResponse>(key);
    const list = Array.isArray(data) ? data : (data?.goals ?? []);
    return list.filter((t) => t.id === id);
  });
}

function cacheData(): unknown[] {
  return Object.values(LISTS).map((key) => client.getQueryData(key));
}

function isInvalidated(key: QueryKey): boolean {
  return client.getQueryState(key)?.isInvalidated === true;
}

/** Runs a write the way a screen's hook does, through the client's mutation cache. */
function run<TData, TInput>(options: { mutationFn?: MutationFunction<TData, TInput> }, input: NoInfer<TInput>): Promise<unknown> {
  const observer = new MutationObserver(client, options as never);
  return observer.mutate(input as never).catch((error: unknown) => error);
}

/** A gate that holds a mock answer until it is opened. */
function gate() {
  let open!: () => void;
  const opened = new Promise<void>((resolve) => {
    open = resolve;
  });
  return { open, opened };
}

/** Records the requests that reached the mock service. */
function recorder() {
  const seen: { method: string; path: string; body: unknown }[] = [];
  return {
    seen,
    async note(request: Request) {
      const text = await request.clone().text();
      seen.push({ method: request.method, path: new URL(request.url).pathname, body: text ? JSON.parse(text) : undefined });
    },
  };
}

beforeEach(() => {
  client = createQueryClient();
  client.mount();
  seed();
});

afterEach(() => {
  client.unmount();
  client.clear();
  setOnline(true);
});

describe("fetchers", () => {
  it.each([
    { name: "week calendar", fn: () => fetchWeekCalendar(WEEK), path: `/weeks/${WEEK}/calendar`, message: "Failed to fetch week calendar" },
    { name: "week tasks", fn: () => fetchWeekTasks(WEEK), path: `/weeks/${WEEK}/tasks`, message: "Failed to fetch week tasks" },
    { name: "open tasks of all roles", fn: () => fetchRoleGoals(null, false), path: "/roles/goals", message: "Failed to fetch role goals" },
    { name: "plan of one role", fn: () => fetchRoleTasks("r1", "plan"), path: "/roles/r1/goals", message: "Failed to fetch role tasks" },
  ])("$name: a failure status raises its message", async ({ fn, path, message }) => {
    server.use(http.get(api(path), () => new HttpResponse(null, { status: 500 })));
    await expect(fn()).rejects.toThrow(message);
  });

  it("normalises the week lists and reads the role lists as received", async () => {
    const raw = { id: "t", text: "x", roleIds: [], lifeRoleId: "r7", calendarBindings: [] };
    const urls: string[] = [];
    server.use(
      http.get(api(`/weeks/${WEEK}/calendar`), () => HttpResponse.json([raw])),
      http.get(api("/roles/r1/goals"), ({ request }) => {
        urls.push(new URL(request.url).search);
        return HttpResponse.json({ goals: [raw], closedCount: 2 });
      }),
    );
    const [week] = await fetchWeekCalendar(WEEK);
    expect(week).toMatchObject({ roleIds: ["r7"], lifeRoleId: "r7", tagIds: [], bindingRepeats: [] });
    const role = await fetchRoleGoals("r1", true);
    expect(role.closedCount).toBe(2);
    expect(role.goals[0].roleIds).toEqual([]);
    await fetchRoleTasks("r1", "paused");
    expect(urls).toEqual(["?closed=true", "?tab=paused"]);
  });
});

describe("updating a task", () => {
  // Closing stamps today on both sides of the request: one day for the whole test, even across midnight.
  clockStoppedAt(new Date());

  it("closes the task in every cached list at once, sends the whole record, then refreshes the lists", async () => {
    const hold = gate();
    const seen = recorder();
    server.use(
      http.put(api("/weeks/goals/t1"), async ({ request }) => {
        await seen.note(request);
        await hold.opened;
        return HttpResponse.json({ ...task("t1"), done: true, closedAt: todayKey() });
      }),
    );
    const t1 = copiesOf("t1")[0];
    const done = run(taskMutations.updateTask(), { task: t1, change: { done: true } });

    await waitFor(() => expect(seen.seen).toHaveLength(1));
    expect(copiesOf("t1")).toHaveLength(4);
    for (const copy of copiesOf("t1")) expect(copy).toMatchObject({ done: true, closedAt: todayKey() });
    expect(copiesOf("t2").every((t) => !t.done)).toBe(true);
    expect(seen.seen[0].body).toEqual({
      roleIds: ["r1"],
      lifeRoleId: "r1",
      projectId: null,
      text: "Task t1",
      description: null,
      targetCount: 0,
      flags: 0,
      priority: 0,
      createdAt: "2026-01-02T08:00:00Z",
      startAt: "2026-01-02T08:00:00Z",
      closedAt: todayKey(),
      deadlineAt: null,
      tagIds: [],
    });

    hold.open();
    await done;
    for (const key of [...Object.values(LISTS), TAG_ITEMS]) expect(isInvalidated(key)).toBe(true);
  });

  it("puts every list back and reports the failure when the service refuses", async () => {
    server.use(http.put(api("/weeks/goals/t1"), () => new HttpResponse(null, { status: 500 })));
    const before = cacheData();
    const error = await run(taskMutations.updateTask(), { task: copiesOf("t1")[0], change: { done: true, text: "New" } });

    expect(error).toEqual(new Error("Failed to update goal"));
    expect(cacheData()).toEqual(before);
    expect(getFailureTracker(client).saveFailure).toBe("Failed to update goal");
    expect(isInvalidated(LISTS.calendar)).toBe(true);
  });

  it("reopening makes the task open again everywhere", async () => {
    client.setQueryData(LISTS.calendar, [task("t1", { done: true, closedAt: "2026-01-03" })]);
    const hold = gate();
    server.use(
      http.put(api("/weeks/goals/t1"), async () => {
        await hold.opened;
        return HttpResponse.json(task("t1"));
      }),
    );
    const done = run(taskMutations.updateTask(), { task: task("t1", { done: true, closedAt: "2026-01-03" }), change: { done: false } });
    await waitFor(() => expect(client.getQueryData<Task[]>(LISTS.calendar)?.[0].done).toBe(false));
    expect(client.getQueryData<Task[]>(LISTS.calendar)?.[0].closedAt).toBeNull();
    hold.open();
    await done;
  });

  it("a failure puts back only the lists as they were when that change began", async () => {
    const first = gate();
    const second = gate();
    server.use(
      http.put(api("/weeks/goals/t1"), async () => {
        await first.opened;
        return HttpResponse.json(task("t1", { text: "Renamed" }));
      }),
      http.put(api("/weeks/goals/t2"), async () => {
        await second.opened;
        return new HttpResponse(null, { status: 500 });
      }),
    );
    const renaming = run(taskMutations.updateTask(), { task: task("t1"), change: { text: "Renamed" } });
    await waitFor(() => expect(copiesOf("t1")[0].text).toBe("Renamed"));
    const closing = run(taskMutations.updateTask(), { task: task("t2"), change: { done: true } });
    await waitFor(() => expect(copiesOf("t2")[0].done).toBe(true));

    second.open();
    await closing;
    expect(copiesOf("t2").map((t) => t.done)).toEqual([false, false]);
    expect(copiesOf("t1").map((t) => t.text)).toEqual(["Renamed", "Renamed", "Renamed", "Renamed"]);
    // The lists are refreshed once the last change in flight settles, so no refetch can undo the rename.
    expect(isInvalidated(LISTS.calendar)).toBe(false);

    first.open();
    await renaming;
    expect(isInvalidated(LISTS.calendar)).toBe(true);
  });

  it("cancels a running fetch so that its older answer cannot overwrite the change", async () => {
    const stale = gate();
    const write = gate();
    server.use(
      http.get(api(`/weeks/${WEEK}/calendar`), async () => {
        await stale.opened;
        return HttpResponse.json([task("t1")]);
      }),
      http.put(api("/weeks/goals/t1"), async () => {
        await write.opened;
        return HttpResponse.json(task("t1", { priority: 2 }));
      }),
    );
    let answered!: () => void;
    const oldAnswer = new Promise<void>((resolve) => {
      answered = resolve;
    });
    const observer = new QueryObserver(client, {
      queryKey: LISTS.calendar,
      queryFn: () => fetchWeekCalendar(WEEK).finally(answered),
      staleTime: Infinity,
    });
    const unsubscribe = observer.subscribe(() => undefined);
    void client.refetchQueries({ queryKey: LISTS.calendar });
    await waitFor(() => expect(client.getQueryState(LISTS.calendar)?.fetchStatus).toBe("fetching"));

    const saving = run(taskMutations.updateTask(), { task: task("t1"), change: { priority: 2 } });
    await waitFor(() => expect(copiesOf("t1")[0].priority).toBe(2));
    stale.open();
    await oldAnswer;
    await new Promise((resolve) => setTimeout(resolve, 0)); // let the cache take the answer, if it would
    expect(copiesOf("t1")[0].priority).toBe(2);

    server.use(http.get(api(`/weeks/${WEEK}/calendar`), () => HttpResponse.json([task("t1", { priority: 2 })])));
    write.open();
    await saving;
    await waitFor(() => expect(client.getQueryData<Task[]>(LISTS.calendar)).toHaveLength(1));
    expect(copiesOf("t1")[0].priority).toBe(2);
    unsubscribe();
  });

  it("waits while offline with its change already shown, and goes out when the connection returns", async () => {
    const seen = recorder();
    server.use(
      http.put(api("/weeks/goals/t1"), async ({ request }) => {
        await seen.note(request);
        return HttpResponse.json(task("t1", { text: "Offline edit" }));
      }),
    );
    setOnline(false);
    const done = run(taskMutations.updateTask(), { task: task("t1"), change: { text: "Offline edit" } });
    await waitFor(() => expect(copiesOf("t1")[0].text).toBe("Offline edit"));
    expect(client.getMutationCache().getAll()[0].state.isPaused).toBe(true);
    expect(seen.seen).toHaveLength(0);

    setOnline(true);
    await done;
    expect(seen.seen).toHaveLength(1);
  });
});

describe("binding writes", () => {
  it("replaces a generated occurrence by a placeholder in every list; the counter rises per placeholder", async () => {
    const seen = recorder();
    const hold = gate();
    server.use(
      http.post(api("/weeks/goals/:id/bindings"), async ({ request }) => {
        await seen.note(request);
        await hold.opened;
        return HttpResponse.json(binding({ id: "b9" }));
      }),
    );
    const move = {
      taskId: "t1",
      date: "2026-01-08",
      time: null,
      durationMinutes: 0,
      repeatId: "r1",
      occurrenceDate: "2026-01-07",
      replaceBindingId: OCCURRENCE.id,
    };
    const first = run(taskMutations.addBinding(), move);
    await waitFor(() => expect(seen.seen).toHaveLength(1));

    expect(copiesOf("t1")).toHaveLength(4);
    const placeholders = copiesOf("t1").map((t) => t.calendarBindings.find((b) => b.id.startsWith("temp-")));
    for (const copy of copiesOf("t1")) expect(copy.calendarBindings.some((b) => b.id === OCCURRENCE.id)).toBe(false);
    expect(placeholders[0]).toMatchObject({
      date: "2026-01-08",
      time: null,
      durationMinutes: 0,
      completed: false,
      repeatId: "r1",
      occurrenceDate: "2026-01-07",
      pending: true,
    });
    expect(new Set(placeholders.map((b) => b?.id)).size).toBe(1);
    expect(seen.seen[0].body).toEqual({ date: "2026-01-08", time: null, durationMinutes: 0, repeatId: "r1", occurrenceDate: "2026-01-07" });

    const second = run(taskMutations.addBinding(), { taskId: "t2", date: "2026-01-09", time: "10:00", durationMinutes: 30 });
    await waitFor(() => expect(seen.seen).toHaveLength(2));
    const next = copiesOf("t2")[0].calendarBindings[0].id;
    expect(Number(next.slice(5))).toBe(Number(placeholders[0]!.id.slice(5)) + 1);
    hold.open();
    await Promise.all([first, second]);
  });

  describe("a change to a binding whose creation is still on its way", () => {
    const MOVE = {
      taskId: "t1",
      date: "2026-01-08",
      time: "09:00",
      durationMinutes: 60,
      repeatId: "r1",
      occurrenceDate: "2026-01-07",
      replaceBindingId: OCCURRENCE.id,
    };

    /** Starts the creation (held until `created` is opened, then answered with `answer`) and returns its placeholder. */
    async function creating(answer: () => Response) {
      const seen = recorder();
      const created = gate();
      server.use(
        http.post(api("/weeks/goals/t1/bindings"), async ({ request }) => {
          await seen.note(request);
          await created.opened;
          return answer();
        }),
        http.put(api("/weeks/goals/t1/bindings/:id"), async ({ request }) => {
          await seen.note(request);
          return HttpResponse.json(binding({ id: "b9", date: "2026-01-09" }));
        }),
        http.delete(api("/weeks/goals/t1/bindings/:id"), async ({ request }) => {
          await seen.note(request);
          return new HttpResponse(null, { status: 204 });
        }),
      );
      const creation = run(taskMutations.addBinding(), MOVE);
      await waitFor(() => expect(seen.seen).toHaveLength(1));
      const placeholder = copiesOf("t1")[0].calendarBindings.find((b) => b.id.startsWith("temp-"))!;
      return { seen, created, creation, placeholder };
    }

    it.each([
      ["a second move", "updateBinding", "PUT"],
      ["a removal", "removeBinding", "DELETE"],
    ] as const)("%s waits for the stored id and goes to it", async (_, write, method) => {
      const { seen, created, creation, placeholder } = await creating(() => HttpResponse.json(binding({ id: "b9", date: "2026-01-08" })));
      const change =
        write === "updateBinding"
          ? run(taskMutations.updateBinding(), { taskId: "t1", bindingId: placeholder.id, date: "2026-01-09" })
          : run(taskMutations.removeBinding(), { taskId: "t1", bindingId: placeholder.id });
      await new Promise((resolve) => setTimeout(resolve, 50));
      expect(seen.seen).toHaveLength(1);
      if (write === "updateBinding") expect(copiesOf("t1")[0].calendarBindings.find((b) => b.id === placeholder.id)?.date).toBe("2026-01-09");
      created.open();
      await Promise.all([creation, change]);
      expect(seen.seen.map((r) => [r.method, r.path])).toEqual([
        ["POST", "/api/weeks/goals/t1/bindings"],
        [method, "/api/weeks/goals/t1/bindings/b9"],
      ]);
    });

    it("is not sent when the creation fails, and fails with its own message", async () => {
      const { seen, created, creation, placeholder } = await creating(() => new HttpResponse(null, { status: 500 }));
      const change = run(taskMutations.updateBinding(), { taskId: "t1", bindingId: placeholder.id, date: "2026-01-09" });
      created.open();
      expect(await creation).toEqual(new Error("Failed to add binding"));
      expect(await change).toEqual(new Error("Failed to update binding"));
      expect(seen.seen.map((r) => r.method)).toEqual(["POST"]);
      for (const copy of copiesOf("t1")) expect(copy.calendarBindings).toEqual([binding(), OCCURRENCE]);
    });
  });

  it("deleting a generated occurrence hides it: gone from every list, no placeholder, no removal request", async () => {
    const seen = recorder();
    server.use(
      http.post(api("/weeks/goals/t1/bindings"), async ({ request }) => {
        await seen.note(request);
        return HttpResponse.json(binding({ id: "hidden" }));
      }),
    );
    await run(taskMutations.addBinding(), {
      taskId: "t1",
      date: OCCURRENCE.date,
      time: OCCURRENCE.time,
      durationMinutes: OCCURRENCE.durationMinutes,
      repeatId: "r1",
      hidden: true,
      replaceBindingId: OCCURRENCE.id,
    });
    for (const copy of copiesOf("t1")) expect(copy.calendarBindings.map((b) => b.id)).toEqual(["b1"]);
    expect(seen.seen.map((r) => [r.method, (r.body as { hidden?: boolean }).hidden])).toEqual([["POST", true]]);
  });

  it("a failed move puts back the binding's date, time and length in every list", async () => {
    const seen = recorder();
    const hold = gate();
    server.use(
      http.put(api("/weeks/goals/t1/bindings/b1"), async ({ request }) => {
        await seen.note(request);
        await hold.opened;
        return new HttpResponse(null, { status: 500 });
      }),
    );
    const moving = run(taskMutations.updateBinding(), {
      taskId: "t1",
      bindingId: "b1",
      date: "2026-01-09",
      time: "",
      durationMinutes: 0,
      reminderMinutes: null,
    });
    await waitFor(() => expect(seen.seen).toHaveLength(1));
    for (const copy of copiesOf("t1")) {
      expect(copy.calendarBindings[0]).toMatchObject({ date: "2026-01-09", time: null, durationMinutes: 0, pending: true });
    }
    expect(seen.seen[0].body).toEqual({ date: "2026-01-09", time: "", durationMinutes: 0, reminderMinutes: -1 });

    hold.open();
    expect(await moving).toEqual(new Error("Failed to update binding"));
    for (const copy of copiesOf("t1")) {
      expect(copy.calendarBindings[0]).toEqual(binding());
    }
  });

  it("removing a stored binding takes it out of every list", async () => {
    server.use(http.delete(api("/weeks/goals/t1/bindings/b1"), () => new HttpResponse(null, { status: 204 })));
    await run(taskMutations.removeBinding(), { taskId: "t1", bindingId: "b1" });
    for (const copy of copiesOf("t1")) expect(copy.calendarBindings.map((b) => b.id)).toEqual([OCCURRENCE.id]);
  });

  it("repeat rules are not copied optimistically: the lists refresh once the rule is saved", async () => {
    const seen = recorder();
    server.use(
      http.post(api("/weeks/goals/t1/repeats"), async ({ request }) => {
        await seen.note(request);
        return HttpResponse.json({ id: "r2", kind: 1, days: 0, dayOfMonth: 31 });
      }),
    );
    const before = cacheData();
    const rule = {
      kind: 1 as const,
      days: 0,
      dayOfMonth: 31,
      timeOfDay: null,
      durationMinutes: 30,
      reminderMinutes: null,
      untilDate: null,
      showMissed: false,
      showInPlan: true,
    };
    await run(taskMutations.addRepeat(), { taskId: "t1", rule });
    expect(seen.seen[0].body).toEqual(rule);
    expect(cacheData()).toEqual(before);
    expect(isInvalidated(LISTS.open)).toBe(true);
  });
});

describe("useTaskWrites", () => {
  const wrapper = ({ children }: { children: ReactNode }) => createElement(QueryClientProvider, { client }, children);

  it("creates a task, then places it once its id is known", async () => {
    const seen = recorder();
    server.use(
      http.post(api(`/weeks/${WEEK}/goals`), async ({ request }) => {
        await seen.note(request);
        return HttpResponse.json({ ...task("new"), roleIds: [], lifeRoleId: "r1" });
      }),
      http.post(api("/weeks/goals/new/bindings"), async ({ request }) => {
        await seen.note(request);
        return HttpResponse.json(binding({ id: "b2" }));
      }),
    );
    const { result } = renderHook(() => useTaskWrites(), { wrapper });
    let created: Task | null = null;
    await act(async () => {
      created = await result.current.createTask(
        { weekKey: WEEK, text: "  Call mum ", roleIds: ["r1"], lifeRoleId: "r1", projectId: null, priority: 2 },
        { date: "2026-01-08", time: null },
      );
    });
    expect(created).toMatchObject({ id: "new", roleIds: ["r1"] });
    await waitFor(() => expect(seen.seen).toHaveLength(2));
    expect(seen.seen).toEqual([
      { method: "POST", path: expect.stringContaining(`/weeks/${WEEK}/goals`), body: { roleIds: ["r1"], lifeRoleId: "r1", projectId: null, text: "Call mum", priority: 2 } },
      { method: "POST", path: expect.stringContaining("/weeks/goals/new/bindings"), body: { date: "2026-01-08", time: null, durationMinutes: 0 } },
    ]);
  });

  it("a failed creation sends no binding and answers null", async () => {
    server.use(http.post(api(`/weeks/${WEEK}/goals`), () => new HttpResponse(null, { status: 500 })));
    const { result } = renderHook(() => useTaskWrites(), { wrapper });
    let created: Task | null | undefined;
    await act(async () => {
      created = await result.current.createTask(
        { weekKey: WEEK, text: "x", roleIds: [], lifeRoleId: null, projectId: null },
        { date: "2026-01-08", time: "10:00" },
      );
    });
    expect(created).toBeNull();
    expect(getFailureTracker(client).saveFailure).toBe("Failed to create goal");
  });

  it("completes a generated occurrence by materialising it, and deletes one by hiding it", async () => {
    const bodies: unknown[] = [];
    server.use(
      http.post(api("/weeks/goals/t1/bindings"), async ({ request }) => {
        bodies.push(await request.json());
        return HttpResponse.json(binding({ id: "b3" }));
      }),
    );
    const { result } = renderHook(() => useTaskWrites(), { wrapper });
    act(() => result.current.changeBinding(task("t1"), OCCURRENCE, { completed: true }));
    await waitFor(() => expect(bodies).toHaveLength(1));
    expect(copiesOf("t1")[0].calendarBindings.at(-1)).toMatchObject({ completed: true, pending: true, repeatId: "r1" });
    act(() => result.current.deleteBinding(task("t1"), OCCURRENCE));
    await waitFor(() => expect(bodies).toHaveLength(2));
    expect(bodies).toEqual([
      { date: "2026-01-07", time: "09:00", durationMinutes: 60, reminderMinutes: null, repeatId: "r1", occurrenceDate: "2026-01-07", completed: true },
      { date: "2026-01-07", time: "09:00", durationMinutes: 60, repeatId: "r1", hidden: true },
    ]);
  });
});
