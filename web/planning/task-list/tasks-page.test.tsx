import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { preloadTaskEditor } from "@/planning/task-editor";
import { resetConnectionStateForTests } from "@/core/api";
import { setOnline } from "@/core/online";
import { createQueryClient } from "@/core/query-client";
import { createAppRouter } from "@/core/router";
import { addDays, dateKeyOf, listDateLabel, parseDateKey } from "@/planning/calendar";
import { Priority, TaskFlag } from "@/planning/tasks";
import { clockStoppedAt } from "@/test/clock";
import { tokenExpiringIn, setupMockServer } from "@/test/msw";
import { aBinding, aRole, aTask, fakeTasksService } from "./tasks-fixtures";

setupMockServer();

afterEach(() => {
  resetConnectionStateForTests();
  setOnline(true);
});

const NOW = new Date();
// The expectations are read from NOW: the clock stays there, also when midnight passes during the run.
clockStoppedAt(NOW);
const TODAY = dateKeyOf(NOW);
const TOMORROW = dateKeyOf(addDays(NOW, 1));
const THREE_DAYS_AGO = dateKeyOf(addDays(NOW, -3));
const NEXT_WEEK = dateKeyOf(addDays(NOW, 7));

const ROLES = [aRole("r1", { name: "Family", color: "#fecaca" }), aRole("r2", { name: "Work" })];

async function openTasks(storedGrouping?: string) {
  localStorage.setItem("auth_token", tokenExpiringIn(3600));
  localStorage.setItem("auth_refresh_token", "refresh");
  localStorage.setItem("auth_username", "ada@example.com");
  localStorage.setItem("auth_onboarded", "1");
  localStorage.setItem("locale", "en");
  if (storedGrouping !== undefined) localStorage.setItem("tasks_grouping", storedGrouping);
  const queryClient = createQueryClient();
  const router = createAppRouter({ queryClient, restored: Promise.resolve() }, createMemoryHistory({ initialEntries: ["/tasks"] }));
  render(<RouterProvider router={router} />);
  await screen.findByRole("button", { name: "Toggle Sidebar" }, { timeout: 10_000 });
  await screen.findByRole("tablist", {}, { timeout: 10_000 });
  return { router, user: userEvent.setup() };
}

function headerBar(): HTMLElement {
  return screen.getByRole("button", { name: "Toggle Sidebar" }).closest("header") as HTMLElement;
}

function list(): HTMLElement {
  return screen.getByRole("tabpanel");
}

/** The groups of the list by name, each with the texts of its rows. */
function groups(): [string, string[]][] {
  return within(list())
    .queryAllByRole("region")
    .map((region) => [
      region.getAttribute("aria-label") ?? "",
      within(region)
        .queryAllByRole("listitem")
        .map((item) => item.textContent ?? ""),
    ]);
}

/** A year of origin far enough back that the age is plural in English. */
const birthYear = (date: Date) => date.getFullYear() - 26;

const dayName = (key: string, word?: string) => (word ? `${listDateLabel(key, "en")} ${word}` : listDateLabel(key, "en"));

function planTasks() {
  return [
    aTask("call", { text: "Call mom", roleIds: ["r1"], calendarBindings: [aBinding(TODAY, { time: "09:00" })] }),
    aTask("report", { text: "Old report", roleIds: ["r2"], calendarBindings: [aBinding(THREE_DAYS_AGO)] }),
    aTask("book", { text: "Read book", roleIds: ["r1"] }),
    aTask("stretch", { text: "Stretch", roleIds: ["r2"], priority: Priority.NotImportant }),
  ];
}


// The task editor's code is fetched on first use, as the app does ahead of time once its first screen is shown.
beforeAll(() => preloadTaskEditor(), 30_000);

describe("tasks screen", { timeout: 30_000 }, () => {
  it("shows the plan by day, then by role; the role groups carry no scope column", async () => {
    const service = fakeTasksService(ROLES, { plan: planTasks() });
    await openTasks();
    expect(within(headerBar()).getByRole("heading", { name: "Tasks" })).toBeInTheDocument();
    await within(list()).findByText("Call mom");
    expect(document.title).toBe("Tasks — Orbela");
    const shown = groups();
    expect(shown.map(([name]) => name)).toEqual(["Missed", dayName(TODAY, "Today"), dayName(TOMORROW, "Tomorrow"), "Family", "Work"]);
    // Today's row: scope column, time, text.
    expect(shown[1][1]).toEqual([expect.stringMatching(/^Family9:00\s?AMCall mom$/)]);
    expect(shown[3][1]).toEqual(["Read book"]);
    expect(shown[4][1]).toEqual([expect.stringMatching(/Stretch$/)]);
    // The plan list was read once for all roles.
    expect(service.reads().filter((r) => r.path === "/roles/goals").map((r) => r.search)).toContain("?tab=plan");
  });

  it("switches to grouping by importance, remembers it, and puts not-important tasks last", async () => {
    fakeTasksService(ROLES, { plan: planTasks() });
    const { user } = await openTasks();
    await within(list()).findByText("Call mom");
    await user.click(within(headerBar()).getByRole("button", { name: "By roles" }));
    await user.click(await screen.findByRole("menuitemradio", { name: "By importance" }));
    expect(localStorage.getItem("tasks_grouping")).toBe("priority");
    expect(within(headerBar()).getByRole("button", { name: "By importance" })).toBeInTheDocument();
    expect(groups().map(([name, rows]) => [name, rows.length])).toEqual([
      ["Missed", 1],
      [dayName(TODAY, "Today"), 1],
      [dayName(TOMORROW, "Tomorrow"), 0],
      ["No date", 1],
      ["Not important", 1],
    ]);
  });

  it.each([
    { stored: "priority", button: "By importance" },
    { stored: "role", button: "By roles" },
    { stored: "by-colour", button: "By roles" },
  ])("reads the stored grouping $stored as $button", async ({ stored, button }) => {
    fakeTasksService(ROLES, { plan: [] });
    await openTasks(stored);
    expect(await within(headerBar()).findByRole("button", { name: button })).toBeInTheDocument();
  });

  it("creates a task on a date from the header, then opens it in the editor once listed", async () => {
    const service = fakeTasksService(ROLES, { plan: [] });
    const { user } = await openTasks();
    await within(list()).findByRole("region", { name: dayName(TODAY, "Today") });
    await user.click(within(headerBar()).getByRole("button", { name: "Add" }));
    const dialog = await screen.findByRole("dialog", { name: "New task" });
    const field = within(dialog).getByRole("textbox", { name: "What needs to be done?" });
    expect(field).toHaveFocus();
    const add = within(dialog).getByRole("button", { name: "Add" });
    expect(add).toBeDisabled();
    await user.type(field, "   ");
    expect(add).toBeDisabled();
    await user.type(field, "Buy milk ");

    await user.click(within(dialog).getByRole("button", { name: "No date" }));
    const dayLabel = new Intl.DateTimeFormat("en", { weekday: "long", day: "numeric", month: "long", year: "numeric" }).format(parseDateKey(TODAY));
    await user.click(await screen.findByRole("button", { name: dayLabel }));
    await user.click(add);

    expect(await screen.findByRole("dialog", { name: "Buy milk" })).toBeInTheDocument();
    expect(screen.queryByRole("dialog", { name: "New task" })).toBeNull();
    const writes = service.writes();
    expect(writes[0]).toMatchObject({
      method: "POST",
      body: { roleIds: [], lifeRoleId: null, projectId: null, text: "Buy milk", priority: Priority.Normal },
    });
    expect(writes[0].path).toMatch(/^\/weeks\/\d{4}-\d{2}-\d{2}\/goals$/);
    expect(writes[1]).toEqual({
      method: "POST",
      path: "/weeks/goals/new-1/bindings",
      search: "",
      body: { date: TODAY, time: null, durationMinutes: 0 },
    });
  });

  it("a group's add button starts the new task in that role; a refused creation keeps the dialog and its text", async () => {
    const service = fakeTasksService(ROLES, { plan: planTasks() });
    service.refuse("POST");
    const { user } = await openTasks();
    const family = await within(list()).findByRole("region", { name: "Family" });
    await user.click(within(family).getByRole("button", { name: "New task: Family" }));
    const dialog = await screen.findByRole("dialog", { name: "New task" });
    expect(within(dialog).getByRole("button", { name: /Family$/ })).toBeInTheDocument();
    await user.type(within(dialog).getByRole("textbox"), "Plan the trip");
    await user.click(within(dialog).getByRole("button", { name: "Add" }));
    await waitFor(() => expect(service.writes()).toHaveLength(1));
    expect(service.writes()[0].body).toMatchObject({ roleIds: ["r1"], lifeRoleId: "r1", projectId: null });
    expect(screen.getByRole("dialog", { name: "New task" })).toBeInTheDocument();
    expect(within(dialog).getByRole("textbox")).toHaveValue("Plan the trip");
    await user.click(within(dialog).getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("dialog", { name: "New task" })).toBeNull();
  });

  it("the header's Add starts with the priority filter's priority", async () => {
    fakeTasksService(ROLES, { plan: planTasks() });
    const { user } = await openTasks();
    await within(list()).findByText("Call mom");
    await user.click(screen.getByRole("button", { name: "Any priority" }));
    await user.click(await screen.findByRole("menuitemradio", { name: "Not important" }));
    expect(groups().flatMap(([, rows]) => rows)).toEqual([expect.stringMatching(/Stretch$/)]);
    // The trigger now shows the mark and the label, named once.
    expect(screen.getByRole("button", { name: "Not important" })).toBeInTheDocument();
    await user.click(within(headerBar()).getByRole("button", { name: "Add" }));
    const dialog = await screen.findByRole("dialog", { name: "New task" });
    expect(within(dialog).getByRole("combobox")).toHaveTextContent("Not important");
  });

  it("search narrows the rows; Escape clears it", async () => {
    fakeTasksService(ROLES, { plan: planTasks() });
    const { user } = await openTasks();
    await within(list()).findByText("Call mom");
    const search = screen.getByRole("searchbox", { name: "Search tasks..." });
    await user.type(search, "MOM");
    expect(groups().flatMap(([, rows]) => rows)).toEqual([expect.stringMatching(/Call mom$/)]);
    await user.keyboard("{Escape}");
    expect(search).toHaveValue("");
    expect(search).not.toHaveFocus();
    expect(within(list()).getByText("Read book")).toBeInTheDocument();
  });

  it("a row opens the editor for its task", async () => {
    fakeTasksService(ROLES, { plan: planTasks() });
    const { user } = await openTasks();
    await user.click(await within(list()).findByRole("button", { name: /Read book/ }));
    expect(await screen.findByRole("dialog", { name: "Read book" })).toBeInTheDocument();
  });

  it("narrowing to a role reads that role's lists", async () => {
    const service = fakeTasksService(ROLES, { plan: planTasks() });
    const { user } = await openTasks();
    await within(list()).findByText("Call mom");
    await user.click(screen.getByRole("button", { name: "Select role & project" }));
    await user.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Work" }));
    await waitFor(() => expect(within(list()).queryByText("Call mom")).toBeNull());
    expect(service.reads().some((r) => r.path === "/roles/r2/goals" && r.search === "?tab=plan")).toBe(true);
    expect(groups().map(([name]) => name)).toEqual(["Missed", dayName(TODAY, "Today"), dayName(TOMORROW, "Tomorrow"), "Work"]);
  });

  it("the paused tab shows postponed tasks first, and its empty state when nothing is paused", async () => {
    const postponed = aTask("later", {
      text: "Renew passport",
      roleIds: ["r1"],
      flags: TaskFlag.Postponed,
      startAt: NEXT_WEEK,
    });
    const service = fakeTasksService(ROLES, { plan: [], paused: [postponed] });
    const { user } = await openTasks();
    await user.click(screen.getByRole("tab", { name: "Paused" }));
    const group = await within(list()).findByRole("region", { name: "Postponed" });
    expect(within(group).getByRole("button", { name: /Renew passport/ })).toBeInTheDocument();
    expect(within(headerBar()).queryByRole("button", { name: "By roles" })).toBeNull();

    service.state.lists.paused = [];
    await user.click(screen.getByRole("tab", { name: "Closed" }));
    await user.click(screen.getByRole("tab", { name: "Paused" }));
    expect(await screen.findByText("Nothing paused")).toBeInTheDocument();
  });

  it("the recurring tab shows trackers with their week and ruled tasks", async () => {
    const tracker = aTask("walk", { text: "Walk", flags: TaskFlag.RegularTarget, targetCount: 3, calendarBindings: [aBinding(TODAY, { completed: true })] });
    const weekly = aTask("gym", {
      text: "Gym",
      bindingRepeats: [
        { id: "w", kind: 0, days: 21, dayOfMonth: null, timeOfDay: "07:00", durationMinutes: 60, reminderMinutes: null, untilDate: null, showMissed: false, showInPlan: true },
      ],
    });
    fakeTasksService(ROLES, { plan: [weekly], regular: [tracker] });
    const { user } = await openTasks();
    await user.click(screen.getByRole("tab", { name: "Recurring" }));
    const trackers = await within(list()).findByRole("region", { name: "Tracker" });
    expect(within(trackers).getAllByRole("img", { name: /Ticks: / })).toHaveLength(7);
    expect(within(trackers).getAllByRole("img", { name: /Ticks: 1$/ })).toHaveLength(1);
    const weeklySection = within(list()).getByRole("region", { name: "Weekly" });
    expect(within(weeklySection).getByText(/Mon, Wed, Fri/)).toBeInTheDocument();
  });

  it("the recurring tab says so when there are no trackers and no rules", async () => {
    fakeTasksService(ROLES, { plan: planTasks(), regular: [] });
    const { user } = await openTasks();
    await user.click(screen.getByRole("tab", { name: "Recurring" }));
    expect(await screen.findByText("No recurring tasks")).toBeInTheDocument();
  });

  it("the closed tab lists the closed tasks struck through", async () => {
    fakeTasksService(ROLES, { plan: [], closed: [aTask("done", { text: "Filed taxes", done: true, closedAt: TODAY })] });
    const { user } = await openTasks();
    await user.click(screen.getByRole("tab", { name: "Closed" }));
    const text = await within(list()).findByText("Filed taxes");
    expect(text).toHaveClass("line-through");
  });

  it("shows the dates to come among the days, narrowed by role and search, each opening its preview", async () => {
    const inTwoDays = addDays(NOW, 2);
    const service = fakeTasksService(ROLES, { plan: planTasks() });
    const aDate = (id: string, title: string, on: Date, extra: object = {}) => ({
      ...{ id, title, month: on.getMonth() + 1, day: on.getDate(), year: null, kind: 0, note: null },
      ...{ sortOrder: 0, lifeRoleId: null, tasks: [], hiddenYears: [] },
      ...extra,
    });
    service.state.anniversaries = [
      aDate("anna", "Anna", inTwoDays, { year: birthYear(inTwoDays), lifeRoleId: "r1" }),
      aDate("wedding", "Wedding", NOW, { kind: 1, lifeRoleId: "r2" }),
      aDate("hidden", "Hidden one", NOW, { hiddenYears: [NOW.getFullYear()] }),
      aDate("far", "Far away", addDays(NOW, 40)),
    ];
    const { user } = await openTasks();
    const twoDays = await within(list()).findByRole("region", { name: dayName(dateKeyOf(inTwoDays)) });
    const age = inTwoDays.getFullYear() - birthYear(inTwoDays);
    expect(within(twoDays).getByRole("button", { name: new RegExp(`Anna.*${age} years`) })).toBeInTheDocument();
    const today = within(list()).getByRole("region", { name: dayName(TODAY, "Today") });
    // The date comes first in its day, before the day's tasks.
    expect(within(today).getAllByRole("listitem")[0]).toHaveTextContent("Wedding");
    expect(within(list()).queryByText("Hidden one")).toBeNull();
    expect(within(list()).queryByText("Far away")).toBeNull();

    await user.type(screen.getByPlaceholderText("Search tasks..."), "ann");
    await waitFor(() => expect(within(list()).queryByText("Wedding")).toBeNull());
    await user.click(within(list()).getByRole("button", { name: /Anna/ }));
    const preview = await screen.findByRole("dialog", { name: "Anna" });
    expect(within(preview).getByText("No reminder tasks")).toBeInTheDocument();
    expect(within(preview).getByRole("button", { name: "Hide this year" })).toBeEnabled();
  });
});
