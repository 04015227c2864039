import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { RouterProvider, createMemoryHistory, createRootRoute, createRoute, createRouter } from "@tanstack/react-router";
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { useCallback, useState } from "react";
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { API_BASE_URL } from "@/core/config";
import { I18nProvider } from "@/core/i18n";
import { createQueryClient } from "@/core/query-client";
import { RepeatKind, useWeekCalendar, type Task } from "@/planning/tasks";
import { server, setupMockServer } from "@/test/msw";
import { aTask } from "@/test/tasks";
import { preloadTaskEditor, useTaskEditorHost, type EditorTarget } from "./use-task-editor-host";

// Interaction tests render whole dialogs; on a busy machine the first of a file also loads them.
const SLOW = { timeout: 30_000 };

setupMockServer();

// The dialog's code is fetched on first use, as the app does ahead of time once its first screen is shown.
beforeAll(() => preloadTaskEditor(), 30_000);

const api = (path: string) => `${API_BASE_URL}${path}`;
const WEEK = "2026-03-09";

const OCCURRENCE = {
  id: "virtual-r1-2026-03-11",
  date: "2026-03-11",
  time: "07:00",
  durationMinutes: 30,
  reminderMinutes: 5,
  completed: false,
  repeatId: "r1",
  isVirtual: true,
};

function theTask(bindings: object[]): Task {
  return aTask({
    text: "Morning run",
    calendarBindings: bindings as Task["calendarBindings"],
    bindingRepeats: [
      {
        id: "r1",
        kind: RepeatKind.Weekly,
        days: 4,
        dayOfMonth: null,
        timeOfDay: "07:00",
        durationMinutes: 30,
        reminderMinutes: 5,
        untilDate: null,
        showMissed: true,
        showInPlan: true,
      },
    ],
  });
}

/** A host screen as the lists and the week planner are: the task read from the cache, the editor on top. */
function Host({ onToCalendar }: { onToCalendar: (task: Task) => void }) {
  const calendar = useWeekCalendar(WEEK);
  const [target, setTarget] = useState<EditorTarget | null>({ taskId: "t1", bindingId: OCCURRENCE.id });
  const close = useCallback(() => setTarget(null), []);
  const editor = useTaskEditorHost({
    target,
    findTask: (id) => calendar.data?.find((t) => t.id === id),
    settled: calendar.isSuccess,
    roles: [],
    onClose: close,
    onToCalendar,
  });
  return editor ?? <p>closed</p>;
}

let client: QueryClient;
let stored: Task;
let sent: { method: string; path: string; body: unknown }[];

function renderHost(onToCalendar = vi.fn()) {
  const rootRoute = createRootRoute({
    component: () => (
      <I18nProvider initialLocale="en">
        <QueryClientProvider client={client}>
          <Host onToCalendar={onToCalendar} />
        </QueryClientProvider>
      </I18nProvider>
    ),
  });
  const pages = ["/projects/$projectId", "/roles/$roleId"].map((path) =>
    createRoute({ getParentRoute: () => rootRoute, path, component: () => null }),
  );
  const router = createRouter({
    routeTree: rootRoute.addChildren(pages),
    history: createMemoryHistory({ initialEntries: ["/"] }),
  });
  render(<RouterProvider router={router} />);
  return { user: userEvent.setup(), onToCalendar, router };
}

beforeEach(() => {
  // The router restores the scroll position, which the test page cannot do.
  vi.spyOn(window, "scrollTo").mockImplementation(() => undefined);
  client = createQueryClient();
  stored = theTask([OCCURRENCE]);
  sent = [];
  server.use(
    http.get(api(`/weeks/${WEEK}/calendar`), () => HttpResponse.json([stored])),
    http.post(api("/weeks/goals/t1/bindings"), async ({ request }) => {
      const body = (await request.json()) as Record<string, unknown>;
      sent.push({ method: "POST", path: "bindings", body });
      const materialised = { ...OCCURRENCE, id: "b77", isVirtual: false, completed: body.completed === true };
      stored = theTask([materialised]);
      return HttpResponse.json(materialised);
    }),
    http.put(api("/weeks/goals/t1/bindings/:id"), async ({ request, params }) => {
      const body = (await request.json()) as Record<string, unknown>;
      sent.push({ method: "PUT", path: `bindings/${String(params.id)}`, body });
      const changed = { ...stored.calendarBindings[0], ...body };
      stored = theTask([changed]);
      return HttpResponse.json(changed);
    }),
    http.delete(api("/weeks/goals/t1"), () => {
      sent.push({ method: "DELETE", path: "t1", body: null });
      return new HttpResponse(null, { status: 204 });
    }),
  );
});

describe("useTaskEditorHost", SLOW, () => {
  it("completing a generated occurrence materialises it, and the panel follows the stored binding", async () => {
    const { user } = renderHost();
    const toggle = await screen.findByRole("switch", { name: "Goal completed" });
    await user.click(toggle);
    await waitFor(() => expect(sent).toHaveLength(1));
    expect(sent[0]).toEqual({
      method: "POST",
      path: "bindings",
      body: {
        date: "2026-03-11",
        time: "07:00",
        durationMinutes: 30,
        reminderMinutes: 5,
        repeatId: "r1",
        occurrenceDate: "2026-03-11",
        completed: true,
      },
    });
    // Still the same occurrence, now stored, not the list of dates.
    await waitFor(() => expect(screen.getByRole("switch", { name: "Goal completed" })).toBeChecked());
    expect(screen.getByRole("button", { name: "All dates" })).toBeInTheDocument();

    await waitFor(() => expect(client.isFetching()).toBe(0));
    await user.click(screen.getByRole("switch", { name: "Goal completed" }));
    await waitFor(() => expect(sent).toHaveLength(2));
    expect(sent[1]).toEqual({ method: "PUT", path: "bindings/b77", body: { completed: false } });
  });

  it("deleting the task closes the editor", async () => {
    const { user } = renderHost();
    await screen.findByRole("dialog", { name: "Morning run" });
    const editor = screen.getByRole("dialog", { name: "Morning run" });
    await user.click(within(editor).getAllByRole("button", { name: "More" })[0]);
    await user.click(screen.getByRole("menuitem", { name: "Delete" }));
    expect(await screen.findByText("closed")).toBeInTheDocument();
    await waitFor(() => expect(sent).toEqual([{ method: "DELETE", path: "t1", body: null }]));
  });

  it("to calendar closes the editor and hands the task to the host", async () => {
    const { user, onToCalendar } = renderHost();
    await screen.findByRole("dialog", { name: "Morning run" });
    await user.click(screen.getByRole("button", { name: "Add..." }));
    await user.click(screen.getByRole("menuitem", { name: "To calendar" }));
    expect(await screen.findByText("closed")).toBeInTheDocument();
    expect(onToCalendar).toHaveBeenCalledWith(expect.objectContaining({ id: "t1", text: "Morning run" }));
  });
});
