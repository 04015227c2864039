import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { fireEvent, render, screen, waitFor, waitForElementToBeRemoved, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { resetConnectionStateForTests } from "@/core/api";
import { setOnline } from "@/core/online";
import { createQueryClient } from "@/core/query-client";
import { createAppRouter } from "@/core/router";
import {
  addDays,
  clockLabel,
  dateKeyOf,
  dayHeaderDate,
  dayHeaderWeekday,
  dayOffset,
  mondayOf,
  shiftWeek,
  weekKeyOf,
  weekRangeLabel,
} from "@/planning/calendar";
import { Priority, TaskFlag } from "@/planning/tasks";
import { clockStoppedAt } from "@/test/clock";
import { tokenExpiringIn, setupMockServer } from "@/test/msw";
import { aBinding, aRole, aTask, fakeWeekService } from "./week-fixtures";

setupMockServer();

afterEach(() => {
  resetConnectionStateForTests();
  setOnline(true);
});

const NOW = new Date();
// The expectations are read from NOW: the clock stays there, also when midnight passes during the run.
clockStoppedAt(NOW);
const MONDAY = mondayOf(NOW);
const WEEK = weekKeyOf(NOW);
const TODAY = dayOffset(MONDAY, NOW);
/** A day of this week that is not today. */
const OTHER = TODAY === 2 ? 3 : 2;
const dayKey = (i: number) => dateKeyOf(addDays(MONDAY, i));
const dayName = (i: number, monday = MONDAY) => {
  const date = addDays(monday, i);
  return `${dayHeaderWeekday(date, "en")} ${dayHeaderDate(date, "en")}`;
};
const slotName = (i: number, hour: number, minute = 0) => `${dayName(i)}, ${clockLabel(new Date(2000, 0, 1, hour, minute), "en")}`;

const ROLES = [aRole("r1", { name: "Family", color: "#fecaca" }), aRole("r2", { name: "Work" })];

async function openWeek(path = "/week") {
  localStorage.setItem("auth_token", tokenExpiringIn(3600));
  localStorage.setItem("auth_refresh_token", "refresh");
  localStorage.setItem("auth_username", "ada@example.com");
  localStorage.setItem("auth_onboarded", "1");
  localStorage.setItem("locale", "en");
  const queryClient = createQueryClient();
  const router = createAppRouter({ queryClient, restored: Promise.resolve() }, createMemoryHistory({ initialEntries: [path] }));
  render(<RouterProvider router={router} />);
  await screen.findByRole("button", { name: "Toggle Sidebar" }, { timeout: 10_000 });
  await screen.findAllByRole("button", { name: /Add an all-day task/ }, { timeout: 10_000 });
  return { router, user: userEvent.setup() };
}

function header(): HTMLElement {
  return screen.getByRole("button", { name: "Toggle Sidebar" }).closest("header") as HTMLElement;
}

/** The placing banner's text, or null without one. */
function bannerText(): string | null {
  return screen.queryByText(/^Click a time slot to place/)?.textContent ?? null;
}

function grid(): HTMLElement {
  return document.querySelector("[data-week-grid]") as HTMLElement;
}

/** A day's column of the time grid. */
function column(i: number): HTMLElement {
  return screen.getByRole("group", { name: dayName(i) });
}

/**
 * Clicks a day column's empty space at a slot. The grid's top is at 0 here (no layout), and it starts
 * at 7:00 in these weeks (no block before it): a time lies its minutes after 7:00 down the column.
 */
async function clickSlot(user: ReturnType<typeof userEvent.setup>, i: number, hour: number, minute = 0) {
  await user.pointer({ keys: "[MouseLeft]", target: column(i), coords: { clientX: 10, clientY: (hour - 7) * 60 + minute + 1 } });
}

/** The grid's slot cursor, its one Tab stop. */
function slotCursor(): HTMLElement {
  return grid().querySelector("[data-slot-cursor]") as HTMLElement;
}

/** Focuses the slot cursor and takes it to a slot with the arrow keys. */
async function focusSlot(user: ReturnType<typeof userEvent.setup>, i: number, hour: number, minute = 0) {
  slotCursor().focus();
  const slot = hour * 2 + minute / 30;
  for (let guard = 0; guard < 60; guard++) {
    const at = { day: Number(slotCursor().dataset.day), slot: Number(slotCursor().dataset.slot) };
    if (at.day === i && at.slot === slot) break;
    if (at.day !== i) await user.keyboard(at.day < i ? "{ArrowRight}" : "{ArrowLeft}");
    else await user.keyboard(at.slot < slot ? "{ArrowDown}" : "{ArrowUp}");
  }
  expect(slotCursor()).toHaveAccessibleName(slotName(i, hour, minute));
  expect(slotCursor()).toHaveFocus();
}

function dayHeader(i: number, monday = MONDAY) {
  return screen.getByRole("button", { name: `${dayName(i, monday)}, Add an all-day task` });
}

function weekTasks() {
  return [
    aTask("standup", { text: "Standup", roleIds: ["r1"], calendarBindings: [aBinding(dayKey(OTHER), "09:00", 60, { id: "b-standup" })] }),
    aTask("gym", { text: "Gym", roleIds: ["r2"], calendarBindings: [aBinding(dayKey(OTHER), null, 0, { id: "b-gym" })] }),
    aTask("review", { text: "Review", priority: Priority.Important, calendarBindings: [aBinding(dayKey(OTHER), "10:00", 30)] }),
    aTask("stretch", {
      text: "Stretch",
      flags: TaskFlag.RegularTarget,
      targetCount: 3,
      calendarBindings: [aBinding(dayKey(OTHER), "12:00", 15, { completed: true })],
    }),
    aTask("water", {
      text: "Water plants",
      calendarBindings: [aBinding(dayKey(OTHER), "18:00", 30, { id: "virtual-w1", isVirtual: true, repeatId: "rule-1" })],
    }),
    aTask("closed", { text: "Closed one", done: true, closedAt: dayKey(0), calendarBindings: [aBinding(dayKey(OTHER), "14:00", 30)] }),
  ];
}

describe("week planner", { timeout: 30_000 }, () => {
  it("opens on the current week from the start page, with its blocks in the all-day row and the grid", async () => {
    const service = fakeWeekService(ROLES, weekTasks());
    const { router } = await openWeek("/");
    expect(router.state.location.pathname).toBe("/week");
    expect(within(header()).getByRole("heading", { name: weekRangeLabel(WEEK, "en") })).toBeInTheDocument();
    expect(within(header()).queryByRole("button", { name: "Current week" })).toBeNull();
    expect(dayHeader(TODAY)).toHaveAttribute("aria-current", "date");

    const standup = await screen.findByRole("button", { name: /^Standup, 09:00/ });
    expect(within(screen.getByRole("group", { name: `${dayName(OTHER)}, All day` })).getByRole("button", { name: /^Gym, All day/ })).toBeInTheDocument();
    expect(standup.parentElement).toHaveStyle({ height: "58px", top: `${2 * 60 + 1}px` }); // from 07:00
    // A completed occurrence of an open task carries the mark; a done task is struck through.
    expect(screen.getByRole("button", { name: /^Stretch/ })).toHaveTextContent("✓ Stretch");
    expect(within(screen.getByRole("button", { name: /^Closed one/ })).getByText("Closed one")).toHaveClass("line-through");
    expect(within(screen.getByRole("button", { name: /^Review/ })).getByRole("img", { name: "Important" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: /^Water plants/ })).toHaveStyle({ borderStyle: "dashed" });
    expect(screen.getByRole("button", { name: /^Stretch/ })).toHaveStyle({ height: "18px" });

    // The grid starts at 7 and opens at 08:00; today's column is twice as wide as the others.
    expect(screen.getByText("7 AM")).toBeInTheDocument();
    expect(screen.queryByText("6 AM")).toBeNull();
    expect(grid().scrollTop).toBe(60);
    expect(dayHeader(TODAY).style.width).toBe("25%");
    expect(dayHeader(OTHER).style.width).toBe("12.5%");
    expect(document.querySelector("[data-now-line]") !== null).toBe(NOW.getHours() >= 7);
    expect(service.reads().map((r) => r.path)).toEqual(expect.arrayContaining([`/weeks/${WEEK}/calendar`, `/roles?activeFor=${WEEK}`]));
  });

  it("names each block with its time, its day, and whether it is done and repeats", async () => {
    fakeWeekService(ROLES, weekTasks());
    await openWeek();
    const day = dayName(OTHER);
    await screen.findByRole("button", { name: /^Standup/ });
    expect.soft(screen.getByRole("button", { name: new RegExp(`^Standup, [^,]+, ${day}$`) })).toBeInTheDocument();
    expect.soft(screen.getByRole("button", { name: `Gym, All day, ${day}` })).toBeInTheDocument();
    expect.soft(screen.getByRole("button", { name: new RegExp(`^Stretch, [^,]+, ${day}, done$`) })).toBeInTheDocument();
    expect.soft(screen.getByRole("button", { name: new RegExp(`^Closed one, [^,]+, ${day}, done$`) })).toBeInTheDocument();
    expect.soft(screen.getByRole("button", { name: new RegExp(`^Water plants, [^,]+, ${day}, repeats$`) })).toBeInTheDocument();
  });

  it("starts the grid at 5 for a binding at 05:30 and still opens at 08:00", async () => {
    fakeWeekService(ROLES, [aTask("early", { calendarBindings: [aBinding(dayKey(OTHER), "05:30", 30)] })]);
    await openWeek();
    await screen.findByRole("button", { name: /^early/ });
    expect(screen.getByText("5 AM")).toBeInTheDocument();
    expect(screen.queryByText("4 AM")).toBeNull();
    expect(grid().scrollTop).toBe(180);
  });

  it("moves between weeks with the buttons without changing the address, and back to this week", async () => {
    const service = fakeWeekService(ROLES, weekTasks());
    const { router, user } = await openWeek();
    const next = shiftWeek(WEEK, 1);
    await user.click(within(header()).getByRole("button", { name: "Next week" }));
    expect(await within(header()).findByRole("heading", { name: weekRangeLabel(next, "en") })).toBeInTheDocument();
    await waitFor(() => expect(service.reads().map((r) => r.path)).toContain(`/weeks/${next}/calendar`));
    expect(router.state.location.href).toBe("/week");
    // A week without today: no now line, all columns equally wide.
    await screen.findAllByRole("button", { name: /Add an all-day task/ });
    expect(document.querySelector("[data-now-line]")).toBeNull();
    expect(new Set(screen.getAllByRole("button", { name: /Add an all-day task/ }).map((b) => b.style.width)).size).toBe(1);

    await user.click(within(header()).getByRole("button", { name: "Current week" }));
    expect(await within(header()).findByRole("heading", { name: weekRangeLabel(WEEK, "en") })).toBeInTheDocument();
    expect(within(header()).queryByRole("button", { name: "Current week" })).toBeNull();
  });

  it("opens the week of a date in another week", async () => {
    fakeWeekService(ROLES, []);
    const later = addDays(MONDAY, 16);
    await openWeek(`/week?date=${dateKeyOf(later)}`);
    expect(within(header()).getByRole("heading", { name: weekRangeLabel(weekKeyOf(later), "en") })).toBeInTheDocument();
    expect(dayHeader(2, mondayOf(later))).toBeInTheDocument();
  });

  it("ignores a date no week can hold, opening on the current week", async () => {
    fakeWeekService(ROLES, []);
    await openWeek("/week?date=0000-00-00");
    expect(within(header()).getByRole("heading", { name: weekRangeLabel(WEEK, "en") })).toBeInTheDocument();
    expect(dayHeader(OTHER)).toBeInTheDocument();
  });

  it.each([
    ["plain", "placeGoalId=42&placeGoalText=Plan+date+night"],
    ["quoted", "placeGoalId=%2242%22&placeGoalText=Plan+date+night"],
  ])("starts placing mode for a task id given %s", async (_, query) => {
    const service = fakeWeekService(ROLES, []);
    const { user } = await openWeek(`/week?${query}`);
    expect(bannerText()).toBe("Click a time slot to place: Plan date night");
    await clickSlot(user, OTHER, 14);
    await waitFor(() => expect(service.writes().map(({ path }) => path)).toEqual(["/weeks/goals/42/bindings"]));
  });

  it("Enter on a slot opens the add menu with its first item focused, so a second Enter chooses it", async () => {
    fakeWeekService(ROLES, []);
    const { user } = await openWeek();
    await focusSlot(user, OTHER, 9, 30);
    await user.keyboard("{Enter}");
    const first = await screen.findByRole("menuitem", { name: "New task" });
    await waitFor(() => expect(first).toHaveFocus());
    await user.keyboard("{Enter}");
    expect(await screen.findByRole("dialog", { name: "New Action" })).toBeInTheDocument();
  });

  it("gives the focus back to the block when the editor closes with Escape", async () => {
    fakeWeekService(ROLES, weekTasks());
    const { user } = await openWeek();
    const standup = await screen.findByRole("button", { name: /^Standup/ });
    standup.focus();
    await user.keyboard("{Enter}");
    await screen.findByRole("dialog", { name: "Standup" });
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(screen.getByRole("button", { name: /^Standup/ })).toHaveFocus());
  });

  it("adds a new task at a slot through the add menu", async () => {
    const service = fakeWeekService(ROLES, []);
    const { user } = await openWeek();
    await clickSlot(user, OTHER, 9, 30);
    await user.click(await screen.findByRole("menuitem", { name: "New task" }));
    const dialog = await screen.findByRole("dialog", { name: "New Action" });
    const add = within(dialog).getByRole("button", { name: "Add" });
    expect(add).toBeDisabled();
    await waitFor(() => expect(within(dialog).getByRole("textbox", { name: "What needs to be done?" })).toHaveFocus());
    await user.type(within(dialog).getByRole("textbox", { name: "What needs to be done?" }), "  Buy milk ");
    await user.click(within(dialog).getByRole("button", { name: "Select role & project" }));
    await user.click(await screen.findByRole("button", { name: /Family/ }));
    expect(within(dialog).getByRole("button", { name: "Select role & project: Family" })).toBeInTheDocument();
    await user.click(add);
    expect(screen.queryByRole("dialog", { name: "New Action" })).toBeNull();

    // The new block takes the focus once it is drawn.
    await waitFor(() => expect(screen.getByRole("button", { name: /^Buy milk, 09:30/ })).toHaveFocus());
    expect(service.writes().map(({ method, path, body }) => [method, path, body])).toEqual([
      ["POST", `/weeks/${WEEK}/goals`, { roleIds: ["r1"], lifeRoleId: "r1", projectId: null, text: "Buy milk" }],
      ["POST", "/weeks/goals/new-1/bindings", { date: dayKey(OTHER), time: "09:30", durationMinutes: 30 }],
    ]);
  });

  it("keeps the role picker open when it is opened before the text field has taken the focus", async () => {
    fakeWeekService(ROLES, []);
    const { user } = await openWeek();
    await clickSlot(user, OTHER, 9, 30);
    await user.click(await screen.findByRole("menuitem", { name: "New task" }));
    const dialog = await screen.findByRole("dialog", { name: "New Action" });
    fireEvent.click(within(dialog).getByRole("button", { name: "Select role & project" }));
    const family = await screen.findByRole("button", { name: /Family/ });
    await new Promise((r) => setTimeout(r, 250));
    expect(family).toBeInTheDocument();
    await user.click(family);
    expect(within(dialog).getByRole("button", { name: "Select role & project: Family" })).toBeInTheDocument();
  });

  it("offers to take back a change of a block until the service refuses it", async () => {
    const service = fakeWeekService(ROLES, weekTasks());
    service.state.refused = true;
    service.state.slowMs = 300;
    const { user } = await openWeek();
    const standup = await screen.findByRole("button", { name: /^Standup, 09:00/ });
    standup.focus();
    await user.keyboard("{Shift>}{ArrowDown}{/Shift}");
    expect(await screen.findByRole("button", { name: "Undo" })).toBeInTheDocument();
    await screen.findByRole("alert", {}, { timeout: 5000 });
    await waitFor(() => expect(screen.queryByRole("button", { name: "Undo" })).toBeNull());
    expect(await screen.findByRole("button", { name: /^Standup, 09:00/ })).toHaveAccessibleName(expect.stringMatching(/^Standup, 09:00 AM–10:00 AM/));
  });

  it("lengthens a block by a quarter hour for every Shift+Down, however fast the keys come", async () => {
    const service = fakeWeekService(ROLES, weekTasks());
    await openWeek();
    const standup = await screen.findByRole("button", { name: /^Standup, 09:00/ });
    for (let i = 0; i < 3; i++) fireEvent.keyDown(standup, { key: "ArrowDown", shiftKey: true });
    await waitFor(() =>
      expect(service.writes().map(({ body }) => (body as { durationMinutes?: number }).durationMinutes)).toEqual([75, 90, 105]),
    );
    expect(await screen.findByRole("button", { name: /^Standup, 09:00 AM–10:45 AM/ })).toBeInTheDocument();
    // Taken back to its hour, the next press goes on from there.
    fireEvent.keyDown(document.body, { key: "z", ctrlKey: true });
    expect(await screen.findByRole("button", { name: /^Standup, 09:00 AM–10:00 AM/ })).toBeInTheDocument();
    fireEvent.keyDown(screen.getByRole("button", { name: /^Standup, 09:00/ }), { key: "ArrowUp", shiftKey: true });
    await waitFor(() => expect(service.writes().map(({ body }) => (body as { durationMinutes?: number }).durationMinutes).slice(3)).toEqual([60, 45]));
  });

  it("adds an existing open task to a day from its header, all day, through the three tabs", async () => {
    const tracker = aTask("run", { text: "Run", flags: TaskFlag.RegularTarget, targetCount: 3 });
    const listed = [
      aTask("book", { text: "Read a book", roleIds: ["r1"] }),
      aTask("report", { text: "Write report", roleIds: ["r2"] }),
      aTask("finished", { text: "Finished thing", done: true, closedAt: dayKey(0), roleIds: ["r1"] }),
      tracker,
    ];
    const service = fakeWeekService(ROLES, [], listed);
    const { user } = await openWeek();

    await user.click(dayHeader(OTHER));
    await user.click(await screen.findByRole("menuitem", { name: "From list" }));
    const dialog = await screen.findByRole("dialog", { name: "Add existing task" });
    const search = within(dialog).getByRole("searchbox", { name: "Search tasks..." });
    expect(search).toHaveFocus();
    await within(dialog).findByRole("button", { name: "Read a book" });
    expect(within(dialog).queryByRole("button", { name: "Finished thing" })).toBeNull();
    expect(within(dialog).queryByRole("button", { name: "Run" })).toBeNull();
    await user.click(within(dialog).getByRole("tab", { name: "Tracker" }));
    expect(within(dialog).getByRole("button", { name: "Run" })).toBeInTheDocument();
    await user.click(within(dialog).getByRole("tab", { name: "Weekly" }));
    expect(within(dialog).getByText("Nothing here")).toBeInTheDocument();
    await user.click(within(dialog).getByRole("tab", { name: "Tasks" }));
    await user.type(search, "REPORT");
    expect(within(dialog).queryByRole("button", { name: "Read a book" })).toBeNull();
    await user.click(within(dialog).getByRole("button", { name: "Write report" }));
    expect(screen.queryByRole("dialog", { name: "Add existing task" })).toBeNull();
    await waitFor(() =>
      expect(service.writes().map(({ path, body }) => [path, body])).toEqual([
        ["/weeks/goals/report/bindings", { date: dayKey(OTHER), time: null, durationMinutes: 0 }],
      ]),
    );

    // Opened again: the chosen tab stays, the search is cleared.
    await clickSlot(user, OTHER, 11);
    await user.click(await screen.findByRole("menuitem", { name: "From list" }));
    const again = await screen.findByRole("dialog", { name: "Add existing task" });
    expect(within(again).getByRole("tab", { name: "Tasks" })).toHaveAttribute("aria-selected", "true");
    expect(within(again).getByRole("searchbox", { name: "Search tasks..." })).toHaveValue("");
  });

  it("places a task sent by the address with one click on a slot, keeping the address", async () => {
    const service = fakeWeekService(ROLES, []);
    const { router, user } = await openWeek("/week?placeGoalId=t9&placeGoalText=Call%20the%20bank");
    expect(bannerText()).toBe("Click a time slot to place: Call the bank");
    await clickSlot(user, OTHER, 14);
    await waitFor(() =>
      expect(service.writes().map(({ path, body }) => [path, body])).toEqual([
        ["/weeks/goals/t9/bindings", { date: dayKey(OTHER), time: "14:00", durationMinutes: 30 }],
      ]),
    );
    expect(screen.queryByText(/Click a time slot to place/)).toBeNull();
    expect(router.state.location.search).toMatchObject({ placeGoalId: "t9", placeGoalText: "Call the bank" });
    // Out of placing mode a slot opens the add menu again.
    await clickSlot(user, OTHER, 15);
    expect(await screen.findByRole("menuitem", { name: "New task" })).toBeInTheDocument();
  });

  it("opens a block in the editor with its binding selected; To calendar places it on an all-day cell", async () => {
    const service = fakeWeekService(ROLES, weekTasks());
    const { user } = await openWeek();
    const allDayCell = screen.getByRole("group", { name: `${dayName(TODAY)}, All day` });
    // Outside placing mode the all-day row itself does nothing.
    await user.click(allDayCell);
    expect(screen.queryByRole("menu")).toBeNull();

    await user.click(await screen.findByRole("button", { name: /^Standup, 09:00/ }));
    const editor = await screen.findByRole("dialog", { name: "Standup" });
    expect(within(editor).getByRole("button", { name: "All dates" })).toBeInTheDocument();
    await user.click(within(editor).getByRole("button", { name: "Add..." }));
    await user.click(await screen.findByRole("menuitem", { name: "To calendar" }));
    expect(screen.queryByRole("dialog", { name: "Standup" })).toBeNull();
    expect(bannerText()).toBe("Click a time slot to place: Standup");

    await user.click(allDayCell);
    await waitFor(() =>
      expect(service.writes().map(({ path, body }) => [path, body])).toEqual([
        ["/weeks/goals/standup/bindings", { date: dayKey(TODAY), time: null, durationMinutes: 0 }],
      ]),
    );
    expect(await within(allDayCell).findByRole("button", { name: /^Standup, All day/ })).toBeInTheDocument();
  });

  it("shows the saving pill only once a change has been on its way for a while, and drops it when it is done", async () => {
    const service = fakeWeekService(ROLES, []);
    service.state.slowMs = 1200;
    const { user } = await openWeek("/week?placeGoalId=standup&placeGoalText=Standup");
    await clickSlot(user, OTHER, 10);
    expect(screen.queryByText("Saving…")).toBeNull();
    const pill = await screen.findByText("Saving…", {}, { timeout: 3000 });
    await waitForElementToBeRemoved(pill, { timeout: 5000 });
  });

  it("opens the add menu on a long touch of a slot; moving the finger cancels it", async () => {
    fakeWeekService(ROLES, []);
    await openWeek();
    const slot = column(OTHER);
    fireEvent.touchStart(slot, { touches: [{ clientX: 100, clientY: 100 }] });
    fireEvent.touchMove(slot, { touches: [{ clientX: 100, clientY: 130 }] });
    await new Promise((r) => setTimeout(r, 650));
    expect(screen.queryByRole("menu")).toBeNull();
    fireEvent.touchEnd(slot);

    fireEvent.touchStart(slot, { touches: [{ clientX: 100, clientY: 100 }] });
    expect(await screen.findByRole("menuitem", { name: "New task" }, { timeout: 2000 })).toBeInTheDocument();
  });

  it("a finger resting on a block starts no add menu (the block is dragged instead)", async () => {
    fakeWeekService(ROLES, weekTasks());
    await openWeek();
    const standup = screen.getByRole("button", { name: /^Standup/ });
    fireEvent.touchStart(standup, { touches: [{ clientX: 100, clientY: 100 }] });
    await new Promise((r) => setTimeout(r, 650));
    fireEvent.touchEnd(standup);
    expect(screen.queryByRole("menu")).toBeNull();
  });
});
