import type { Locator } from "playwright-core";
import { beforeEach, describe, expect, it } from "vitest";
import { apiJson, type ApiRequest } from "./support/api";
import { axeSummary } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { clock, dateKey, dayName, mondayOf, plusDays } from "./support/dates";
import type { Account } from "./support/service";
import { box, gridSlot, type Placed } from "./support/week-grid";

const session = useBrowserSession();
const { page, context, service, openAsNewAccount } = session;

// The page's clock and the service's "today" start at a Wednesday noon, whatever day the suite runs on; the
// tests plan next week, every day of which lies ahead.
const NOW = new Date(2026, 5, 17, 12, 0);
const TODAY = dateKey(NOW);
const NEXT_MONDAY = plusDays(mondayOf(NOW), 7);
const next = (day: number) => plusDays(NEXT_MONDAY, day);
beforeEach(() => page().clock.install({ time: NOW }));


// ---- the service ----

interface ApiTask {
  text: string;
  calendarBindings: { date: string; time: string | null; durationMinutes: number; isVirtual: boolean }[];
}

function api<T>(account: Account, path: string, request: ApiRequest = {}): Promise<T> {
  return apiJson<T>(service().api, account, path, { clientDate: TODAY, ...request });
}

async function addRole(account: Account, name: string, color: string): Promise<string> {
  return (await api<{ id: string }>(account, "/roles", { method: "POST", body: { name, iconName: "house", color, description: null, projects: [] } })).id;
}

async function addTask(account: Account, text: string, roleId: string | null, at?: { date: Date; time: string | null; durationMinutes: number }) {
  const task = await api<{ id: string }>(account, `/weeks/${dateKey(mondayOf(NOW))}/goals`, {
    method: "POST",
    body: { roleIds: roleId ? [roleId] : [], lifeRoleId: roleId, projectId: null, text },
  });
  if (at) await api(account, `/weeks/goals/${task.id}/bindings`, { method: "POST", body: { ...at, date: dateKey(at.date) } });
}

async function bindingsOf(account: Account, text: string) {
  const tasks = await api<ApiTask[]>(account, `/weeks/${dateKey(NEXT_MONDAY)}/calendar`);
  const task = tasks.find((t) => t.text === text);
  return (task?.calendarBindings ?? []).map((b) => ({ date: b.date, time: b.time || null, durationMinutes: b.durationMinutes }));
}

// ---- the screen ----

const backlogToggle = () => page().getByRole("banner").getByRole("button", { name: "Backlog" });
const panel = () => page().getByRole("region", { name: "Backlog" });
const row = (text: string) => panel().getByRole("button", { name: `Place “${text}” on the calendar` });
const allDayCell = (date: Date) => page().getByRole("group", { name: `${dayName(date)}, All day`, exact: true });
const block = (text: string) => page().locator("[data-week-grid]").getByRole("button", { name: new RegExp(`^${text}, `) });
const said = (text: string) => page().getByRole("status").filter({ hasText: text }).waitFor({ state: "attached" });

const slot = (date: Date, hour: number, minute = 0) => gridSlot(page(), date, hour, minute);

/** Drags `what` with the mouse, held `grab` px below its top, until the pointer is `grab` px below the target's top (or at its centre). */
async function drag(what: Locator, target: Placed, { grab = 6, centre = false } = {}) {
  const from = await box(what);
  await page().mouse.move(from.x + from.width / 2, from.y + grab);
  await page().mouse.down();
  await page().mouse.move(from.x + from.width / 2, from.y + grab + 12, { steps: 3 });
  const aim = async (steps: number) => {
    const to = await box(target);
    await page().mouse.move(to.x + to.width / 2, centre ? to.y + to.height / 2 : to.y + grab, { steps });
  };
  await aim(12);
  await aim(2);
  await page().mouse.up();
}

/** Opens next week with the backlog open, after `seed` has filled a new account. */
async function openWeek(seed: (account: Account) => Promise<void>, storage: Record<string, string> = {}) {
  const account = await openAsNewAccount(`/week?date=${dateKey(next(1))}`, { prefix: "backlog", seed, storage: { week_backlog_open: "1", ...storage } });
  await page().locator("[data-week-grid]").waitFor();
  await panel().waitFor();
  return account;
}

describe("the week's backlog", () => {
  it("is opened from the header and stays open on the device", async () => {
    await openAsNewAccount(`/week?date=${dateKey(next(1))}`, { prefix: "backlog" });
    await page().locator("[data-week-grid]").waitFor();
    expect(await backlogToggle().getAttribute("aria-pressed")).toBe("false");
    expect(await panel().count()).toBe(0);
    await backlogToggle().click();
    await panel().waitFor();
    expect(await backlogToggle().getAttribute("aria-pressed")).toBe("true");
    await page().reload();
    await panel().waitFor();
    // A narrow window neither shows it nor offers it.
    await page().setViewportSize({ width: 900, height: 800 });
    await panel().waitFor({ state: "detached" });
    expect(await backlogToggle().count()).toBe(0);
  });

  it("drags a task with the mouse onto a slot for half an hour, and its block back off the calendar", async () => {
    const account = await openWeek(async (account) => {
      const work = await addRole(account, "Work", "#bfdbfe");
      await addTask(account, "Plan trip", work);
      await addTask(account, "Pay rent", null);
      await addTask(account, "Standup", work, { date: next(1), time: "09:00", durationMinutes: 60 });
    });
    // Only what has nothing on the week is offered, under its role.
    expect(await row("Standup").count()).toBe(0);
    await panel().getByRole("group", { name: "Work" }).getByRole("button", { name: "Place “Plan trip” on the calendar" }).waitFor();
    await panel().getByRole("searchbox", { name: "Search the backlog" }).fill("stand");
    await panel().getByText("Nothing left to plan").waitFor();
    await panel().getByRole("searchbox", { name: "Search the backlog" }).fill("");

    await drag(row("Plan trip"), slot(next(2), 10));
    await page().getByRole("button", { name: `Plan trip, ${clock(10)}–${clock(10, 30)}` }).waitFor();
    await row("Plan trip").waitFor({ state: "detached" });
    await expect.poll(() => bindingsOf(account, "Plan trip")).toEqual([{ date: dateKey(next(2)), time: "10:00", durationMinutes: 30 }]);

    // Onto a day's all-day cell, it goes all day.
    await drag(row("Pay rent"), allDayCell(next(4)), { centre: true });
    await allDayCell(next(4)).getByRole("button", { name: "Pay rent, All day" }).waitFor();
    await expect.poll(() => bindingsOf(account, "Pay rent")).toEqual([{ date: dateKey(next(4)), time: null, durationMinutes: 0 }]);

    await drag(block("Plan trip"), panel(), { centre: true });
    await row("Plan trip").waitFor();
    await expect.poll(() => bindingsOf(account, "Plan trip")).toEqual([]);
    // Taken back, the block is on the calendar again.
    await page().getByRole("button", { name: "Undo" }).click();
    await block("Plan trip").waitFor();
    await expect.poll(() => bindingsOf(account, "Plan trip")).toEqual([{ date: dateKey(next(2)), time: "10:00", durationMinutes: 30 }]);
  });

  it("on a touch screen a task held for a moment follows the finger onto a slot", async () => {
    await session.reopen({ hasTouch: true });
    await page().clock.install({ time: NOW });
    const account = await openWeek(async (account) => {
      await addTask(account, "Yoga", null);
    });
    const cdp = await context().newCDPSession(page());
    const touch = (type: "touchStart" | "touchMove" | "touchEnd", x = 0, y = 0) =>
      cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y }] });
    const from = await box(row("Yoga"));
    const start = { x: from.x + 20, y: from.y + 6 };
    await touch("touchStart", start.x, start.y);
    await new Promise((resolve) => setTimeout(resolve, 450));
    const to = await box(slot(next(3), 13));
    const end = { x: to.x + to.width / 2, y: to.y + 6 };
    for (let i = 1; i <= 10; i++) await touch("touchMove", start.x + ((end.x - start.x) * i) / 10, start.y + ((end.y - start.y) * i) / 10);
    await touch("touchEnd");
    await page().getByRole("button", { name: `Yoga, ${clock(13)}–${clock(13, 30)}` }).waitFor();
    await expect.poll(() => bindingsOf(account, "Yoga")).toEqual([{ date: dateKey(next(3)), time: "13:00", durationMinutes: 30 }]);
    // The lifted finger's tap does not enter the placing mode.
    expect(await page().getByText(/^Click a time slot to place/).count()).toBe(0);
  });

  it("a generated occurrence dragged onto the backlog is hidden, the rule's other days kept", async () => {
    const account = await openWeek(async (account) => {
      const task = await api<{ id: string }>(account, `/weeks/${dateKey(mondayOf(NOW))}/goals`, {
        method: "POST",
        body: { roleIds: [], lifeRoleId: null, projectId: null, text: "Water plants" },
      });
      await api(account, `/weeks/goals/${task.id}/repeats`, {
        method: "POST",
        body: { kind: 0, days: 127, dayOfMonth: null, timeOfDay: "09:00", durationMinutes: 30, reminderMinutes: null, untilDate: null, showMissed: false, showInPlan: false },
      });
    });
    await expect.poll(() => page().locator("[data-virtual]").count()).toBe(7);
    await drag(page().getByRole("button", { name: `Water plants, ${clock(9)}–${clock(9, 30)}` }).nth(1), panel(), { centre: true });
    await expect.poll(() => page().locator("[data-virtual]").count()).toBe(6);
    await expect.poll(async () => (await bindingsOf(account, "Water plants")).map((b) => b.date)).toEqual(
      [0, 2, 3, 4, 5, 6].map((day) => dateKey(next(day))),
    );
    expect(await row("Water plants").count()).toBe(0);
  });

  it("moves a task onto the grid and its block back with the keyboard alone", async () => {
    const account = await openWeek(async (account) => {
      await addTask(account, "Call the bank", null);
    });
    await row("Call the bank").focus();
    await page().keyboard.press("Space");
    await said("Picked up Call the bank");
    // It comes in over the all-day row; down is the first slot in view, 08:00.
    await page().keyboard.press("ArrowDown");
    await said(`Call the bank: ${dayName(next(1))}, ${clock(8)}`);
    await page().keyboard.press("ArrowDown");
    await said(`Call the bank: ${dayName(next(1))}, ${clock(8, 30)}`);
    await page().keyboard.press("Enter");
    await page().getByRole("button", { name: `Call the bank, ${clock(8, 30)}–${clock(9)}` }).waitFor();
    await expect.poll(() => bindingsOf(account, "Call the bank")).toEqual([{ date: dateKey(next(1)), time: "08:30", durationMinutes: 30 }]);

    // Right of Sunday lies the backlog.
    await block("Call the bank").focus();
    await page().keyboard.press("Space");
    await said(`Call the bank: ${dayName(next(1))}, ${clock(8, 30)}`);
    for (let day = 2; day <= 6; day++) {
      await page().keyboard.press("ArrowRight");
      await said(`Call the bank: ${dayName(next(day))}, ${clock(8, 30)}`);
    }
    await page().keyboard.press("ArrowRight");
    await said("Drop here to take it off the calendar");
    await page().keyboard.press("Enter");
    await row("Call the bank").waitFor();
    await expect.poll(() => bindingsOf(account, "Call the bank")).toEqual([]);

    // Enter on a task places it by the placing mode: the next slot chosen takes it.
    await row("Call the bank").press("Enter");
    await page().getByText(/^Click a time slot to place/).waitFor();
    await slot(next(3), 9).focus();
    await page().keyboard.press("Enter");
    await expect.poll(() => bindingsOf(account, "Call the bank")).toEqual([{ date: dateKey(next(3)), time: "09:00", durationMinutes: 30 }]);
  });

  it("draws a 90-minute block with the mouse and with the keyboard; Escape lets a drawing go", async () => {
    const account = await openWeek(async (account) => {
      await addTask(account, "Stretch", null);
    });
    const dialog = page().getByRole("dialog", { name: "New Action" });
    const addNamed = async (text: string) => {
      await dialog.getByRole("textbox", { name: "What needs to be done?" }).fill(text);
      await dialog.getByRole("button", { name: "Add" }).click();
      await dialog.waitFor({ state: "detached" });
    };

    const start = await box(slot(next(2), 9));
    await page().mouse.move(start.x + start.width / 2, start.y + start.height / 2);
    await page().mouse.down();
    const end = await box(slot(next(2), 10, 30));
    await page().mouse.move(start.x + start.width / 2, end.y, { steps: 8 });
    const preview = page().locator("[data-preview]");
    expect((await box(preview)).height).toBeCloseTo(90, 0);
    await page().mouse.up();
    await addNamed("Deep work");
    await page().getByRole("button", { name: `Deep work, ${clock(9)}–${clock(10, 30)}` }).waitFor();
    await expect.poll(() => bindingsOf(account, "Deep work")).toEqual([{ date: dateKey(next(2)), time: "09:00", durationMinutes: 90 }]);

    await slot(next(3), 14).focus();
    for (let step = 0; step < 4; step++) await page().keyboard.press("Shift+ArrowDown");
    await said(`New block: ${dayName(next(3))}, ${clock(14)}–${clock(15, 30)}`);
    await page().keyboard.press("Enter");
    await addNamed("Reading");
    await expect.poll(() => bindingsOf(account, "Reading")).toEqual([{ date: dateKey(next(3)), time: "14:00", durationMinutes: 90 }]);

    // In placing mode, the block drawn places the task being placed with its length.
    await row("Stretch").press("Enter");
    await page().getByText(/^Click a time slot to place/).waitFor();
    await slot(next(1), 16).focus();
    for (let step = 0; step < 2; step++) await page().keyboard.press("Shift+ArrowDown");
    await said(`New block: ${dayName(next(1))}, ${clock(16)}–${clock(17)}`);
    await page().keyboard.press("Enter");
    await expect.poll(() => bindingsOf(account, "Stretch")).toEqual([{ date: dateKey(next(1)), time: "16:00", durationMinutes: 60 }]);
    expect(await dialog.count()).toBe(0);

    const other = await box(slot(next(4), 9));
    await page().mouse.move(other.x + other.width / 2, other.y + 5);
    await page().mouse.down();
    await page().mouse.move(other.x + other.width / 2, other.y + 80, { steps: 6 });
    await preview.waitFor();
    await page().keyboard.press("Escape");
    await preview.waitFor({ state: "detached" });
    await page().mouse.up();
    expect(await dialog.count()).toBe(0);
    expect(await page().getByRole("menu").count()).toBe(0);
  });

  it("shows the planned hours of two overlapping blocks once in their day's header, and per role in the panel", async () => {
    await openWeek(async (account) => {
      const work = await addRole(account, "Work", "#bfdbfe");
      await addTask(account, "Review", work, { date: next(2), time: "09:00", durationMinutes: 60 });
      await addTask(account, "Workshop", work, { date: next(2), time: "09:30", durationMinutes: 90 });
      await addTask(account, "Holiday", null, { date: next(2), time: null, durationMinutes: 0 });
    });
    const header = page().getByRole("button", { name: `${dayName(next(2))}, Add an all-day task`, exact: true });
    await header.getByText("2 h", { exact: true }).waitFor();
    const described = await header.getAttribute("aria-describedby");
    expect(await page().locator(`[id="${described}"]`).textContent()).toBe("Planned: 2 h");
    expect(await page().getByRole("button", { name: `${dayName(next(3))}, Add an all-day task`, exact: true }).getAttribute("aria-describedby")).toBeNull();
    await panel().getByText("Work: 2 h", { exact: true }).waitFor();
  });

  it.each(["light", "dark"])("has no accessibility violations with the panel open in the %s theme", async (theme) => {
    await openWeek(
      async (account) => {
        const work = await addRole(account, "Work", "#bfdbfe");
        await addTask(account, "Plan trip", work);
        await addTask(account, "Read", null);
        await addTask(account, "Standup", work, { date: next(1), time: "09:00", durationMinutes: 60 });
      },
      { theme },
    );
    await row("Plan trip").waitFor();
    await panel().getByText("Work: 1 h", { exact: true }).waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });
});
