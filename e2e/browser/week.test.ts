import type { Locator } from "playwright-core";
import { describe, expect, it } from "vitest";
import { apiJson, type ApiRequest } from "./support/api";
import { axeSummary } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { dateKey, mondayOf, plusDays } from "./support/dates";
import { createAccount, type Account } from "./support/service";

const { page, context, service, reopen, openSignedIn, openAsNewAccount } = useBrowserSession();

// ---- dates ----

const TODAY = dateKey(new Date());
const THIS_MONDAY = mondayOf(new Date());
/** The drag tests work in next week: every day of it lies ahead, and none is today. */
const NEXT_MONDAY = plusDays(THIS_MONDAY, 7);
const next = (day: number) => plusDays(NEXT_MONDAY, day);

/** "jan 5 – 11" and its other shapes, as the header shows a week in English. */
function weekLabel(monday: Date): string {
  const sunday = plusDays(monday, 6);
  const month = (d: Date) => new Intl.DateTimeFormat("en", { month: "short" }).format(d).slice(0, 3).toLowerCase();
  const sep = "\u2009\u2013\u2009";
  const year = new Date().getFullYear();
  if (monday.getFullYear() !== sunday.getFullYear()) {
    return `${month(monday)} ${monday.getDate()}, ${monday.getFullYear()}${sep}${month(sunday)} ${sunday.getDate()}, ${sunday.getFullYear()}`;
  }
  const tail = monday.getFullYear() === year ? "" : `, ${monday.getFullYear()}`;
  if (monday.getMonth() === sunday.getMonth()) return `${month(monday)} ${monday.getDate()}${sep}${sunday.getDate()}${tail}`;
  return `${month(monday)} ${monday.getDate()}${sep}${month(sunday)} ${sunday.getDate()}${tail}`;
}

/** "Wed Dec 16", as the day headers read in English. */
function dayName(date: Date): string {
  const weekday = new Intl.DateTimeFormat("en", { weekday: "short" }).format(date);
  return `${weekday} ${new Intl.DateTimeFormat("en", { day: "numeric", month: "short" }).format(date)}`;
}
function clock(hour: number, minute = 0): string {
  return new Intl.DateTimeFormat("en", { hour: "2-digit", minute: "2-digit" }).format(new Date(2000, 0, 1, hour, minute));
}

// ---- the service ----

interface ApiBinding {
  id: string;
  date: string;
  time: string | null;
  durationMinutes: number;
  isVirtual: boolean;
  repeatId: string | null;
}
interface ApiTask {
  id: string;
  text: string;
  calendarBindings: ApiBinding[];
}

function api<T>(account: Account, path: string, request: ApiRequest = {}): Promise<T> {
  return apiJson<T>(service().api, account, path, { clientDate: TODAY, ...request });
}

async function addRole(account: Account, name: string, color: string): Promise<string> {
  return (await api<{ id: string }>(account, "/roles", { method: "POST", body: { name, iconName: "house", color, description: null, projects: [] } })).id;
}

async function addTask(account: Account, text: string, roleId: string | null, at?: { date: string; time: string | null; durationMinutes: number }): Promise<string> {
  const task = await api<{ id: string }>(account, `/weeks/${dateKey(THIS_MONDAY)}/goals`, {
    method: "POST",
    body: { roleIds: roleId ? [roleId] : [], lifeRoleId: roleId, projectId: null, text },
  });
  if (at) await api(account, `/weeks/goals/${task.id}/bindings`, { method: "POST", body: at });
  return task.id;
}

async function calendar(account: Account, monday: Date): Promise<ApiTask[]> {
  return api<ApiTask[]>(account, `/weeks/${dateKey(monday)}/calendar`);
}

async function bindingsOf(account: Account, monday: Date, text: string) {
  const task = (await calendar(account, monday)).find((t) => t.text === text);
  return (task?.calendarBindings ?? []).map((b) => ({ date: b.date, time: b.time || null, durationMinutes: b.durationMinutes, virtual: b.isVirtual }));
}

async function signedIn(path: string, seed?: (account: Account) => Promise<void>): Promise<Account> {
  const account = await openAsNewAccount(path, { prefix: "week", seed });
  await page().locator("[data-week-grid]").waitFor();
  return account;
}

// ---- the screen ----

const header = () => page().getByRole("banner");
const slot = (date: Date, hour: number, minute = 0) => page().getByRole("button", { name: `${dayName(date)}, ${clock(hour, minute)}`, exact: true });
const allDayCell = (date: Date) => page().getByRole("group", { name: `${dayName(date)}, All day`, exact: true });
const block = (text: string) => page().getByRole("button", { name: new RegExp(`^${text}, `) });

async function box(locator: Locator) {
  const b = await locator.boundingBox();
  if (!b) throw new Error("not on screen");
  return b;
}

/**
 * Drags `what` with the mouse, held `grab` px below its top, so that the pointer ends `atY` inside the
 * target's box (its top by default): the block's top then lies on the target's top.
 */
async function drag(what: Locator, target: Locator, { grab = 6, atY }: { grab?: number; atY?: (b: { y: number; height: number }) => number } = {}) {
  const from = await box(what);
  await page().mouse.move(from.x + from.width / 2, from.y + grab);
  await page().mouse.down();
  await page().mouse.move(from.x + from.width / 2, from.y + grab + 12, { steps: 3 });
  const aim = async (steps: number) => {
    const to = await box(target);
    await page().mouse.move(to.x + to.width / 2, atY ? atY(to) : to.y + grab, { steps });
  };
  await aim(12);
  // Aim again, should the grid have scrolled under the pointer on the way.
  await aim(2);
  await page().mouse.up();
}

describe("week planner", () => {
  it("the start page is the current week, opened at 08:00, with no accessibility violations", async () => {
    await signedIn("/", async (account) => {
      const work = await addRole(account, "Work", "#bfdbfe");
      await addTask(account, "Standup", work, { date: TODAY, time: "09:00", durationMinutes: 60 });
      await addTask(account, "Holiday shopping", null, { date: TODAY, time: null, durationMinutes: 0 });
    });
    expect(new URL(page().url()).pathname).toBe("/week");
    await header().getByRole("heading", { name: weekLabel(THIS_MONDAY) }).waitFor();
    expect(await header().getByRole("button", { name: "Current week" }).count()).toBe(0);
    await block("Standup").waitFor();
    await allDayCell(new Date()).getByRole("button", { name: "Holiday shopping, All day" }).waitFor();
    expect(await page().locator("[data-week-grid]").evaluate((el) => el.scrollTop)).toBe(60);
    // 08:00 is the first line under the all-day row.
    const grid = await box(page().locator("[data-week-grid]"));
    expect(Math.abs((await box(slot(new Date(), 8))).y - grid.y)).toBeLessThan(2);
    // Its hour's label is read whole, not half hidden under the all-day row.
    expect((await box(page().locator("[data-week-grid]").getByText("8 AM", { exact: true }))).y).toBeGreaterThanOrEqual(grid.y);

    expect(await axeSummary(page())).toEqual([]);
  });

  it("adds a new task from a slot and an existing one from a day header", async () => {
    const today = new Date();
    const account = await signedIn("/week", async (account) => {
      await addTask(account, "Read a book", null);
      await addRole(account, "Family", "#fecaca");
    });

    await slot(today, 10, 30).click();
    await page().getByRole("menuitem", { name: "New task" }).click();
    const dialog = page().getByRole("dialog", { name: "New Action" });
    await dialog.getByRole("textbox", { name: "What needs to be done?" }).fill("Call the bank");
    await dialog.getByRole("button", { name: "Select role & project" }).click();
    await page().getByRole("button", { name: "Family", exact: true }).click();
    await dialog.getByRole("button", { name: "Add" }).click();
    await block("Call the bank").waitFor();
    await expect.poll(() => bindingsOf(account, THIS_MONDAY, "Call the bank")).toEqual([
      { date: TODAY, time: "10:30", durationMinutes: 30, virtual: false },
    ]);

    // The week's task list offers the tasks planned for this week.
    await page().getByRole("button", { name: `${dayName(today)}, Add an all-day task` }).click();
    await page().getByRole("menuitem", { name: "From list" }).click();
    const pick = page().getByRole("dialog", { name: "Add existing task" });
    await pick.getByRole("searchbox", { name: "Search tasks..." }).fill("book");
    await pick.getByRole("button", { name: "Read a book" }).click();
    await allDayCell(today).getByRole("button", { name: "Read a book, All day" }).waitFor();
    await expect.poll(() => bindingsOf(account, THIS_MONDAY, "Read a book")).toEqual([
      { date: TODAY, time: null, durationMinutes: 0, virtual: false },
    ]);
  });

  it("drags a block to another day and hour, to the all-day row and back", async () => {
    const account = await signedIn(`/week?date=${dateKey(next(1))}`, async (account) => {
      await addTask(account, "Write report", null, { date: dateKey(next(1)), time: "09:00", durationMinutes: 60 });
    });
    await drag(block("Write report"), slot(next(3), 14));
    await page().getByRole("button", { name: `Write report, ${clock(14)}–${clock(15)}` }).waitFor();
    await expect.poll(() => bindingsOf(account, NEXT_MONDAY, "Write report")).toEqual([
      { date: dateKey(next(3)), time: "14:00", durationMinutes: 60, virtual: false },
    ]);

    // Held near its bottom, the block goes wholly above the grid into the all-day cell.
    const height = (await box(block("Write report"))).height;
    await drag(block("Write report"), allDayCell(next(5)), { grab: height - 4, atY: (b) => b.y + b.height - 6 });
    await allDayCell(next(5)).getByRole("button", { name: "Write report, All day" }).waitFor();
    await expect.poll(() => bindingsOf(account, NEXT_MONDAY, "Write report")).toEqual([
      { date: dateKey(next(5)), time: null, durationMinutes: 0, virtual: false },
    ]);

    await drag(block("Write report"), slot(next(5), 11));
    await page().getByRole("button", { name: `Write report, ${clock(11)}–${clock(11, 30)}` }).waitFor();
    await expect.poll(() => bindingsOf(account, NEXT_MONDAY, "Write report")).toEqual([
      { date: dateKey(next(5)), time: "11:00", durationMinutes: 30, virtual: false },
    ]);
  });

  it("drags a generated occurrence: the dashed block is replaced at once, the saving pill shows while it is on its way", async () => {
    let account!: Account;
    await signedIn(`/week?date=${dateKey(next(0))}`, async (a) => {
      account = a;
      const id = await addTask(account, "Water plants", null);
      await api(account, `/weeks/goals/${id}/repeats`, {
        method: "POST",
        body: { kind: 0, days: 127, dayOfMonth: null, timeOfDay: "09:00", durationMinutes: 30, reminderMinutes: null, untilDate: null, showMissed: false, showInPlan: false },
      });
    });
    await expect.poll(() => page().locator("[data-virtual]").count()).toBe(7);
    // Hold the new binding back a while on its way to the service.
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    await page().route("**/api/weeks/goals/*/bindings", async (route) => {
      await held;
      await route.continue();
    });

    const tuesday = page().getByRole("button", { name: `Water plants, ${clock(9)}–${clock(9, 30)}` }).nth(1);
    expect(await tuesday.getAttribute("data-virtual")).toBe("true");
    await drag(tuesday, slot(next(1), 13));
    const moved = page().getByRole("button", { name: `Water plants, ${clock(13)}–${clock(13, 30)}` });
    await moved.waitFor();
    expect(await moved.getAttribute("data-virtual")).toBeNull();
    expect(await moved.getAttribute("data-pending")).toBe("true");
    expect(await page().locator("[data-virtual]").count()).toBe(6);
    await page().getByText("Saving…").waitFor();

    release();
    await page().getByText("Saving…").waitFor({ state: "detached" });
    await expect.poll(() => bindingsOf(account, NEXT_MONDAY, "Water plants").then((list) => list.filter((b) => !b.virtual))).toEqual([
      { date: dateKey(next(1)), time: "13:00", durationMinutes: 30, virtual: false },
    ]);
    // The block turns solid once the week's list, read again after the write, holds the stored binding.
    await expect.poll(() => moved.getAttribute("data-pending")).toBeNull();
  });

  it("moves a block with the keyboard: Space, arrows, Space", async () => {
    const account = await signedIn(`/week?date=${dateKey(next(1))}`, async (account) => {
      await addTask(account, "Plan trip", null, { date: dateKey(next(1)), time: "10:00", durationMinutes: 30 });
    });
    // Each key waits for the screen reader's word on where the block is now.
    const said = (text: string) => page().getByRole("status").filter({ hasText: text }).waitFor({ state: "attached" });
    await block("Plan trip").focus();
    await page().keyboard.press("Space");
    await said(`Plan trip: ${dayName(next(1))}, ${clock(10)}`);
    await page().keyboard.press("ArrowRight");
    await said(`Plan trip: ${dayName(next(2))}, ${clock(10)}`);
    await page().keyboard.press("ArrowDown");
    await said(`Plan trip: ${dayName(next(2))}, ${clock(10, 30)}`);
    await page().keyboard.press("ArrowDown");
    await said(`Plan trip: ${dayName(next(2))}, ${clock(11)}`);
    await page().keyboard.press("Space");
    await page().getByRole("button", { name: `Plan trip, ${clock(11)}–${clock(11, 30)}` }).waitFor();
    await expect.poll(() => bindingsOf(account, NEXT_MONDAY, "Plan trip")).toEqual([
      { date: dateKey(next(2)), time: "11:00", durationMinutes: 30, virtual: false },
    ]);
    // The focus stays on the block, drawn anew in its new day.
    await expect.poll(() => page().evaluate(() => document.activeElement?.getAttribute("aria-label") ?? "")).toMatch(/^Plan trip, /);
  });

  it("on a touch screen: a long touch on a slot opens the add menu, a held block drags to another slot", async () => {
    await reopen({ hasTouch: true });
    const account = await signedIn(`/week?date=${dateKey(next(1))}`, async (account) => {
      await addTask(account, "Yoga", null, { date: dateKey(next(1)), time: "09:00", durationMinutes: 60 });
    });
    const errors: string[] = [];
    page().on("pageerror", (error) => errors.push(error.message));
    const cdp = await context().newCDPSession(page());
    const touch = (type: "touchStart" | "touchMove" | "touchEnd", x = 0, y = 0) =>
      cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y }] });
    const rest = (ms: number) => new Promise((r) => setTimeout(r, ms));

    // Resting a finger on an empty slot opens the add menu; a finger that moves on does not.
    const empty = await box(slot(next(3), 11));
    await touch("touchStart", empty.x + 20, empty.y + 10);
    await touch("touchMove", empty.x + 20, empty.y + 40);
    await rest(700);
    expect(await page().getByRole("menu").count()).toBe(0);
    await touch("touchEnd");
    await touch("touchStart", empty.x + 20, empty.y + 10);
    await page().getByRole("menuitem", { name: "New task" }).waitFor();
    await touch("touchEnd");
    await page().keyboard.press("Escape");
    await page().getByRole("menu").waitFor({ state: "detached" });

    // A block held for a moment follows the finger.
    const from = await box(block("Yoga"));
    await touch("touchStart", from.x + from.width / 2, from.y + 6);
    await rest(450);
    const to = await box(slot(next(4), 13));
    for (let i = 1; i <= 10; i++) {
      await touch("touchMove", from.x + from.width / 2 + ((to.x + to.width / 2 - from.x - from.width / 2) * i) / 10, from.y + 6 + ((to.y - from.y) * i) / 10);
    }
    await touch("touchEnd");
    await page().getByRole("button", { name: `Yoga, ${clock(13)}–${clock(14)}` }).waitFor();
    await expect.poll(() => bindingsOf(account, NEXT_MONDAY, "Yoga")).toEqual([
      { date: dateKey(next(4)), time: "13:00", durationMinutes: 60, virtual: false },
    ]);
    await rest(300);
    expect(errors).toEqual([]);
  });

  it("a late block shows its text at its top; past midnight it is cut and goes on at the top of the next day", async () => {
    await signedIn(`/week?date=${dateKey(next(1))}`, async (account) => {
      await addTask(account, "Night shift", null, { date: dateKey(next(1)), time: "22:00", durationMinutes: 480 });
    });
    const pieces = block("Night shift");
    await expect.poll(() => pieces.count()).toBe(2);
    const grid = page().locator("[data-week-grid]");
    await grid.evaluate((el) => el.scrollTo(0, el.scrollHeight));
    const [late, rest] = [await box(pieces.nth(0)), await box(pieces.nth(1))];
    // The first part ends at midnight; the rest starts at the top of the next day's column.
    expect(Math.abs(late.y + late.height - ((await box(slot(next(1), 23, 30))).y + 30))).toBeLessThan(3);
    expect(rest.x).toBeGreaterThan(late.x);
    await grid.evaluate((el) => el.scrollTo(0, 0));
    expect(Math.abs((await box(pieces.nth(1))).y - (await box(slot(next(2), 0))).y)).toBeLessThan(3);
    // Each part's text starts at its top.
    for (const piece of [pieces.nth(0), pieces.nth(1)]) {
      await piece.scrollIntoViewIfNeeded();
      const text = await box(piece.getByText("Night shift"));
      expect(text.y - (await box(piece)).y).toBeLessThan(8);
    }
    // Both open the same binding.
    await pieces.nth(1).click();
    await page().getByRole("dialog", { name: "Night shift" }).waitFor();
  });

  it("blocks of every state read well in the dark theme", async () => {
    const account = await openAsNewAccount(`/week?date=${dateKey(next(1))}`, {
      prefix: "week",
      storage: { theme: "dark" },
      seed: async (account) => {
        const colors = ["#fecaca", "#fed7aa", "#fef08a", "#bbf7d0", "#99f6e4", "#bfdbfe", "#ddd6fe", "#fbcfe8"];
        for (const [i, color] of colors.entries()) {
          const role = await addRole(account, `Role ${i}`, color);
          await addTask(account, `Plain ${i}`, role, { date: dateKey(next(i % 7)), time: `${String(9 + (i % 3) * 3).padStart(2, "0")}:00`, durationMinutes: 60 });
          await addTask(account, `All day ${i}`, role, { date: dateKey(next(i % 7)), time: null, durationMinutes: 0 });
          const done = await addTask(account, `Done ${i}`, role);
          await api(account, `/weeks/goals/${done}/bindings`, { method: "POST", body: { date: dateKey(next(i % 7)), time: "16:00", durationMinutes: 60, completed: true } });
        }
        const repeating = await addTask(account, "Every day", await addRole(account, "Health", "#bbf7d0"));
        await api(account, `/weeks/goals/${repeating}/repeats`, {
          method: "POST",
          body: { kind: 0, days: 127, dayOfMonth: null, timeOfDay: "18:00", durationMinutes: 60, reminderMinutes: null, untilDate: null, showMissed: false, showInPlan: true },
        });
      },
    });
    expect(account).toBeTruthy();
    await page().locator("[data-week-grid]").waitFor();
    await block("Every day").first().waitFor();
    await block("Done 0").waitFor();
    await page().locator("[data-week-grid]").evaluate((el) => el.scrollTo(0, 9 * 60));
    expect(await axeSummary(page())).toEqual([]);
  });

  it("the user menu open leaves no content outside the landmarks", async () => {
    await signedIn("/week");
    await page().getByRole("navigation").getByRole("button", { name: /@/ }).click();
    await page().getByRole("menuitem", { name: "Settings" }).waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });

  it("places a task from /tasks through To calendar", async () => {
    const account = await createAccount(service().api, "week");
    await addTask(account, "Renew passport", null);
    await openSignedIn(account, "/tasks");
    await page().getByRole("main").getByRole("button", { name: /Renew passport/ }).click();
    const editor = page().getByRole("dialog", { name: "Renew passport" });
    await editor.getByRole("button", { name: "Add..." }).click();
    await page().getByRole("menuitem", { name: "To calendar" }).click();
    await page().waitForURL(/\/week\?/);
    await page().getByText("Click a time slot to place: Renew passport").waitFor();
    const day = new Date();
    await slot(day, 15).click();
    await block("Renew passport").waitFor();
    expect(await page().getByText(/Click a time slot to place/).count()).toBe(0);
    expect(new URL(page().url()).searchParams.get("placeGoalId")).not.toBeNull();
    await expect.poll(() => bindingsOf(account, THIS_MONDAY, "Renew passport")).toEqual([
      { date: dateKey(day), time: "15:00", durationMinutes: 30, virtual: false },
    ]);
  });

  it("moves between weeks with the buttons without touching the address; a date in another week opens there", async () => {
    await signedIn("/week");
    const before = page().url();
    await header().getByRole("button", { name: "Next week" }).click();
    await header().getByRole("heading", { name: weekLabel(NEXT_MONDAY) }).waitFor();
    await header().getByRole("button", { name: "Previous week" }).click();
    await header().getByRole("button", { name: "Previous week" }).click();
    await header().getByRole("heading", { name: weekLabel(plusDays(THIS_MONDAY, -7)) }).waitFor();
    expect(page().url()).toBe(before);
    await header().getByRole("button", { name: "Current week" }).click();
    await header().getByRole("heading", { name: weekLabel(THIS_MONDAY) }).waitFor();

    // On a narrow window the grid scrolls sideways: the day of `date` starts at the left edge.
    await page().setViewportSize({ width: 900, height: 700 });
    const later = plusDays(THIS_MONDAY, 14 + 3);
    await page().goto(`${service().origin}/week?date=${dateKey(later)}`);
    await header().getByRole("heading", { name: weekLabel(mondayOf(later)) }).waitFor();
    await page().locator("[data-week-grid]").waitFor();
    const column = await box(page().getByRole("group", { name: dayName(later), exact: true }));
    const grid = await box(page().locator("[data-week-grid]"));
    expect(Math.abs(column.x - (grid.x + 56))).toBeLessThan(2);
  });
});
