import type { Locator } from "playwright-core";
import { beforeEach, describe, expect, it } from "vitest";
import { apiJson, type ApiRequest } from "./support/api";
import { axeSummary } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { clock, dateKey, dayName, mondayOf, plusDays } from "./support/dates";
import { createAccount, type Account } from "./support/service";
import { box, gridSlot, type Placed } from "./support/week-grid";

const session = useBrowserSession();
const { page, context, service, openSignedIn, openAsNewAccount } = session;

// ---- dates ----

/**
 * The page's clock and the service's "today" (sent by the page and by these tests) start at a Wednesday noon,
 * whatever day the suite runs on: the week is whole within its month and year, and today has neighbours both ways.
 */
const NOW = new Date(2026, 5, 17, 12, 0);
const TODAY = dateKey(NOW);
const THIS_MONDAY = mondayOf(NOW);

/** Starts the page's clock at `NOW`; it runs on from there. */
const fixClock = () => page().clock.install({ time: NOW });
beforeEach(fixClock);
/** Another device (context options), its clock started at `NOW` too. */
async function reopen(options: Parameters<typeof session.reopen>[0]) {
  await session.reopen(options);
  await fixClock();
}
/** The drag tests work in next week: every day of it lies ahead, and none is today. */
const NEXT_MONDAY = plusDays(THIS_MONDAY, 7);
const next = (day: number) => plusDays(NEXT_MONDAY, day);

/** "jan 5 – 11" and its other shapes, as the header shows a week in English. */
function weekLabel(monday: Date): string {
  const sunday = plusDays(monday, 6);
  const month = (d: Date) => new Intl.DateTimeFormat("en", { month: "short" }).format(d).slice(0, 3).toLowerCase();
  const sep = "\u2009\u2013\u2009";
  const year = NOW.getFullYear();
  if (monday.getFullYear() !== sunday.getFullYear()) {
    return `${month(monday)} ${monday.getDate()}, ${monday.getFullYear()}${sep}${month(sunday)} ${sunday.getDate()}, ${sunday.getFullYear()}`;
  }
  const tail = monday.getFullYear() === year ? "" : `, ${monday.getFullYear()}`;
  if (monday.getMonth() === sunday.getMonth()) return `${month(monday)} ${monday.getDate()}${sep}${sunday.getDate()}${tail}`;
  return `${month(monday)} ${monday.getDate()}${sep}${month(sunday)} ${sunday.getDate()}${tail}`;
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
const allDayCell = (date: Date) => page().getByRole("group", { name: `${dayName(date)}, All day`, exact: true });
const block = (text: string) => page().getByRole("button", { name: new RegExp(`^${text}, `) });

const slot = (date: Date, hour: number, minute = 0) => gridSlot(page(), date, hour, minute);

/**
 * Drags `what` with the mouse, held `grab` px below its top, so that the pointer ends `atY` inside the
 * target's box (its top by default): the block's top then lies on the target's top.
 */
async function drag(what: Locator, target: Placed, { grab = 6, atY }: { grab?: number; atY?: (b: { y: number; height: number }) => number } = {}) {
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
    await allDayCell(NOW).getByRole("button", { name: "Holiday shopping, All day" }).waitFor();
    expect(await page().locator("[data-week-grid]").evaluate((el) => el.scrollTop)).toBe(60);
    // 08:00 is the first line under the all-day row.
    const grid = await box(page().locator("[data-week-grid]"));
    expect(Math.abs((await box(slot(NOW, 8))).y - grid.y)).toBeLessThan(2);
    // Its hour's label is read whole, not half hidden under the all-day row.
    expect((await box(page().locator("[data-week-grid]").getByText("8 AM", { exact: true }))).y).toBeGreaterThanOrEqual(grid.y);

    expect(await axeSummary(page())).toEqual([]);
  });

  it("a signed-in start runs under the page's security policy: the calendar's chunks are preloaded before the entry and nothing is refused", async () => {
    const refused: string[] = [];
    page().on("console", (message) => {
      if (message.text().includes("Content Security Policy")) refused.push(message.text());
    });
    await page().addInitScript(() => {
      const seen: string[] = [];
      (window as unknown as { refusedByPolicy: string[] }).refusedByPolicy = seen;
      document.addEventListener("securitypolicyviolation", (e) => seen.push(`${e.violatedDirective} ${e.blockedURI}`));
    });
    await signedIn("/");
    await header().getByRole("heading", { name: weekLabel(THIS_MONDAY) }).waitFor();
    const policy = await page().evaluate(async () => (await fetch(location.pathname)).headers.get("content-security-policy"));
    expect(policy).toContain("frame-ancestors 'none'");
    expect(policy).toContain("script-src 'self';");
    // The preload script's links stand in the head before the entry's module script.
    const order = await page().evaluate(() => {
      const head = [...document.head.children];
      const entry = head.findIndex((e) => e.matches('script[type="module"]'));
      return head.slice(0, entry).filter((e) => e.matches('link[rel="modulepreload"]')).length;
    });
    expect(order).toBeGreaterThan(0);
    expect(await page().evaluate(() => (window as unknown as { refusedByPolicy: string[] }).refusedByPolicy)).toEqual([]);
    expect(refused).toEqual([]);
  });

  it("adds a new task from a slot and an existing one from a day header", async () => {
    const today = NOW;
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
    await drag(block("Write report"), allDayCell(next(5)), { grab: height - 10, atY: (b) => b.y + b.height - 14 });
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

  it("a long block dragged by its top onto the all-day row goes all day", async () => {
    const account = await signedIn(`/week?date=${dateKey(next(1))}`, async (account) => {
      await addTask(account, "Offsite", null, { date: dateKey(next(2)), time: "09:00", durationMinutes: 180 });
    });
    // Held by its top, most of the block still lies over the grid when the pointer is in the cell.
    await drag(block("Offsite"), allDayCell(next(2)), { atY: (b) => b.y + b.height / 2 });
    await allDayCell(next(2)).getByRole("button", { name: "Offsite, All day" }).waitFor();
    await expect.poll(() => bindingsOf(account, NEXT_MONDAY, "Offsite")).toEqual([
      { date: dateKey(next(2)), time: null, durationMinutes: 0, virtual: false },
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
        // A busy hour: more blocks side by side than can be read, behind a "+N".
        for (let k = 0; k < 4; k++) await addTask(account, `Busy ${k}`, null, { date: dateKey(next(2)), time: "10:00", durationMinutes: 60 });
      },
    });
    expect(account).toBeTruthy();
    await page().locator("[data-week-grid]").waitFor();
    await block("Every day").first().waitFor();
    await block("Done 0").waitFor();
    await page().getByRole("button", { name: /more at/ }).first().waitFor();
    await page().locator("[data-week-grid]").evaluate((el) => el.scrollTo(0, 9 * 60));
    // A stored block is filled with its role's colour mixed half into the dark page, as in the light theme.
    const fill = await block("Plain 0").evaluate((el) => getComputedStyle(el).backgroundColor);
    const channels = (fill.match(/[\d.]+/g) ?? []).map(Number);
    const rgb = fill.startsWith("color(") ? channels.slice(0, 3).map((c) => c * 255) : channels.slice(0, 3);
    const page0 = 0x0a;
    [0xfe, 0xca, 0xca].forEach((c, i) => expect(Math.abs(rgb[i] - (c + page0) / 2)).toBeLessThan(2));
    expect(await axeSummary(page())).toEqual([]);
    // A block's check target shown by hovering, a completion and the toast that can take it back.
    await block("Plain 1").hover();
    await page().getByRole("button", { name: "Done: Plain 1" }).click();
    await page().getByRole("status").filter({ hasText: "“Plain 1” done" }).waitFor();
    await block("Plain 2").hover();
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
    const day = NOW;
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

  // ---- what time-blockers take for granted ----

  /** The frame around a block (its check target and lower edge sit in it). */
  const frameOf = (text: string) => block(text).locator("xpath=..");
  const edgeOf = (text: string) => frameOf(text).locator("[data-resize-edge]");

  /** Drags a block's lower edge `dy` px with the mouse. */
  async function pullEdge(text: string, dy: number) {
    const edge = await box(edgeOf(text));
    await page().mouse.move(edge.x + edge.width / 2, edge.y + edge.height / 2);
    await page().mouse.down();
    await page().mouse.move(edge.x + edge.width / 2, edge.y + edge.height / 2 + dy, { steps: 6 });
    await page().mouse.up();
  }

  it("resizes a block by its lower edge in quarter hours; a refused change goes back; Undo takes the last one back", async () => {
    const account = await signedIn(`/week?date=${dateKey(next(1))}`, async (account) => {
      await addTask(account, "Deep work", null, { date: dateKey(next(1)), time: "09:00", durationMinutes: 60 });
    });
    await pullEdge("Deep work", 47);
    await page().getByRole("button", { name: `Deep work, ${clock(9)}–${clock(10, 45)}` }).waitFor();
    await expect.poll(() => bindingsOf(account, NEXT_MONDAY, "Deep work")).toEqual([
      { date: dateKey(next(1)), time: "09:00", durationMinutes: 105, virtual: false },
    ]);
    // The editor was not opened by the click that ends the pull.
    expect(await page().getByRole("dialog").count()).toBe(0);

    // The service refuses the next change, slowly: the saving pill shows, then the block goes back.
    await page().route("**/api/weeks/goals/*/bindings/*", async (route) => {
      await new Promise((r) => setTimeout(r, 900));
      await route.fulfill({ status: 500, contentType: "application/json", body: JSON.stringify({ error: "down" }) });
    });
    await pullEdge("Deep work", -60);
    await page().getByRole("button", { name: `Deep work, ${clock(9)}–${clock(9, 45)}` }).waitFor();
    await page().getByText("Saving…").waitFor();
    await page().getByRole("button", { name: `Deep work, ${clock(9)}–${clock(10, 45)}` }).waitFor();
    // Nothing changed, so there is nothing to take back.
    await expect.poll(() => page().getByRole("button", { name: "Undo" }).count()).toBe(0);
    await page().unroute("**/api/weeks/goals/*/bindings/*");
    await page().getByRole("alert").getByRole("button", { name: "Close" }).click();

    // Pulled once more, and taken back with the toast's Undo.
    await pullEdge("Deep work", 30);
    await page().getByRole("button", { name: `Deep work, ${clock(9)}–${clock(11, 15)}` }).waitFor();
    await page().getByRole("status").filter({ hasText: "Length of “Deep work” changed" }).getByRole("button", { name: "Undo" }).click();
    await page().getByRole("button", { name: `Deep work, ${clock(9)}–${clock(10, 45)}` }).waitFor();
    await expect.poll(() => bindingsOf(account, NEXT_MONDAY, "Deep work")).toEqual([
      { date: dateKey(next(1)), time: "09:00", durationMinutes: 105, virtual: false },
    ]);
  });

  it("resizes from the keyboard with Shift and the arrows, and Ctrl+Z takes the whole change back", async () => {
    const account = await signedIn(`/week?date=${dateKey(next(1))}`, async (account) => {
      await addTask(account, "Read", null, { date: dateKey(next(1)), time: "20:00", durationMinutes: 30 });
    });
    await block("Read").focus();
    for (let i = 0; i < 3; i++) await page().keyboard.press("Shift+ArrowDown");
    await page().getByRole("button", { name: `Read, ${clock(20)}–${clock(21, 15)}` }).waitFor();
    await expect.poll(() => bindingsOf(account, NEXT_MONDAY, "Read")).toEqual([
      { date: dateKey(next(1)), time: "20:00", durationMinutes: 75, virtual: false },
    ]);
    // The focus stays on the block, so that Ctrl+Z reaches the page; the three steps go back at once.
    expect(await block("Read").evaluate((el) => el === document.activeElement)).toBe(true);
    await page().keyboard.press("Control+z");
    await page().getByRole("button", { name: `Read, ${clock(20)}–${clock(20, 30)}` }).waitFor();
    await expect.poll(() => bindingsOf(account, NEXT_MONDAY, "Read")).toEqual([
      { date: dateKey(next(1)), time: "20:00", durationMinutes: 30, virtual: false },
    ]);
    // Shift with the up arrow shortens it, never below a quarter hour.
    await block("Read").focus();
    await page().keyboard.press("Shift+ArrowUp");
    await page().keyboard.press("Shift+ArrowUp");
    await page().getByRole("button", { name: `Read, ${clock(20)}–${clock(20, 15)}` }).waitFor();
    await expect.poll(() => bindingsOf(account, NEXT_MONDAY, "Read")).toEqual([
      { date: dateKey(next(1)), time: "20:00", durationMinutes: 15, virtual: false },
    ]);
  });

  it("resizing a generated occurrence stores it, like a move", async () => {
    let account!: Account;
    await signedIn(`/week?date=${dateKey(next(0))}`, async (a) => {
      account = a;
      const id = await addTask(account, "Stretch", null);
      await api(account, `/weeks/goals/${id}/repeats`, {
        method: "POST",
        body: { kind: 0, days: 127, dayOfMonth: null, timeOfDay: "07:30", durationMinutes: 30, reminderMinutes: null, untilDate: null, showMissed: false, showInPlan: false },
      });
    });
    await expect.poll(() => page().locator("[data-virtual]").count()).toBe(7);
    const wednesday = block("Stretch").nth(2);
    await wednesday.scrollIntoViewIfNeeded();
    const edge = await box(wednesday.locator("xpath=..").locator("[data-resize-edge]"));
    await page().mouse.move(edge.x + edge.width / 2, edge.y + edge.height / 2);
    await page().mouse.down();
    await page().mouse.move(edge.x + edge.width / 2, edge.y + edge.height / 2 + 30, { steps: 5 });
    await page().mouse.up();
    await page().getByRole("button", { name: `Stretch, ${clock(7, 30)}–${clock(8, 30)}` }).waitFor();
    expect(await page().locator("[data-virtual]").count()).toBe(6);
    await expect.poll(() => bindingsOf(account, NEXT_MONDAY, "Stretch").then((list) => list.filter((b) => !b.virtual))).toEqual([
      { date: dateKey(next(2)), time: "07:30", durationMinutes: 60, virtual: false },
    ]);
  });

  it("completes a block from its check target, shown on hover and focus, without opening the editor; Ctrl+Z reopens it", async () => {
    let account!: Account;
    await signedIn(`/week?date=${dateKey(next(1))}`, async (a) => {
      account = a;
      await addTask(account, "Call mom", null, { date: dateKey(next(1)), time: "11:00", durationMinutes: 30 });
      const id = await addTask(account, "Run", null);
      await api(account, `/weeks/goals/${id}/repeats`, {
        method: "POST",
        body: { kind: 0, days: 127, dayOfMonth: null, timeOfDay: "06:30", durationMinutes: 30, reminderMinutes: null, untilDate: null, showMissed: false, showInPlan: false },
      });
    });
    const check = page().getByRole("button", { name: "Done: Call mom" });
    const opacity = () => check.evaluate((el) => getComputedStyle(el).opacity);
    expect(await opacity()).toBe("0");
    await block("Call mom").hover();
    await expect.poll(opacity).toBe("1");
    await check.click();
    await page().getByRole("button", { name: new RegExp(`^Call mom, .*, done$`) }).waitFor();
    expect(await page().getByRole("dialog").count()).toBe(0);
    expect(await check.getAttribute("aria-pressed")).toBe("true");
    await expect.poll(async () => (await calendar(account, NEXT_MONDAY)).find((t) => t.text === "Call mom")).toMatchObject({ done: true });

    // A repeating task's occurrence is completed by itself; reached by Tab from its block.
    await page().mouse.move(0, 0);
    const tuesdayRun = block("Run").nth(1);
    await tuesdayRun.focus();
    await page().keyboard.press("Tab");
    const runCheck = page().getByRole("button", { name: "Done: Run" }).nth(1);
    expect(await runCheck.evaluate((el) => el === document.activeElement)).toBe(true);
    await expect.poll(() => runCheck.evaluate((el) => getComputedStyle(el).opacity)).toBe("1");
    await page().keyboard.press("Enter");
    await page().getByRole("status").filter({ hasText: "“Run” done" }).waitFor();
    const stored = () =>
      calendar(account, NEXT_MONDAY).then((list) =>
        (list.find((t) => t.text === "Run")?.calendarBindings ?? []).filter((b) => !b.isVirtual).map((b) => ({ date: b.date, completed: (b as { completed?: boolean }).completed })),
      );
    await expect.poll(stored).toEqual([{ date: dateKey(next(1)), completed: true }]);
    await page().keyboard.press("Control+z");
    await expect.poll(stored).toEqual([{ date: dateKey(next(1)), completed: false }]);
  });

  it("a block dragged out of today's double-width column lands under the pointer, and takes the width of the column it is over", async () => {
    const today = NOW;
    const todayIndex = (today.getDay() + 6) % 7;
    // The neighbour away from the week's edge, and the block's side nearer to it.
    const step = todayIndex === 6 ? -1 : 1;
    const neighbour = plusDays(today, step);
    const account = await signedIn("/week", async (account) => {
      await addTask(account, "Focus block", null, { date: TODAY, time: "10:00", durationMinutes: 60 });
    });
    const from = await box(block("Focus block"));
    const target = await box(slot(neighbour, 15));
    // Grabbed below the check target in its corner.
    const grabX = step > 0 ? from.x + from.width - 8 : from.x + 8;
    await page().mouse.move(grabX, from.y + 26);
    await page().mouse.down();
    await page().mouse.move(grabX, from.y + 40, { steps: 3 });
    await page().mouse.move(target.x + target.width / 2, target.y + 26, { steps: 12 });
    await page().mouse.move(target.x + target.width / 2, target.y + 26, { steps: 2 });
    // The dragged copy is as wide as the neighbour's column (1 px in, 3 px narrower), under the pointer.
    await expect.poll(async () => Math.abs((await box(page().locator("[data-drag-copy]"))).width - (target.width - 3))).toBeLessThanOrEqual(2);
    const copy = await box(page().locator("[data-drag-copy]"));
    expect(copy.x).toBeLessThanOrEqual(target.x + target.width / 2);
    expect(copy.x + copy.width).toBeGreaterThanOrEqual(target.x + target.width / 2);
    await page().mouse.up();
    await page().getByRole("button", { name: `Focus block, ${clock(15)}–${clock(16)}` }).waitFor();
    await expect.poll(() => bindingsOf(account, THIS_MONDAY, "Focus block")).toEqual([
      { date: dateKey(neighbour), time: "15:00", durationMinutes: 60, virtual: false },
    ]);
    // Undo puts it back on today.
    await page().getByRole("status").filter({ hasText: "“Focus block” moved" }).getByRole("button", { name: "Undo" }).click();
    await expect.poll(() => bindingsOf(account, THIS_MONDAY, "Focus block")).toEqual([
      { date: TODAY, time: "10:00", durationMinutes: 60, virtual: false },
    ]);
  });

  it("a busy hour stays readable: a +N opens the hour's list, and a container keeps a strip to be grabbed by", async () => {
    const account = await signedIn(`/week?date=${dateKey(next(3))}`, async (account) => {
      for (const name of ["Meet A", "Meet B", "Meet C", "Meet D"]) {
        await addTask(account, name, null, { date: dateKey(next(3)), time: "09:00", durationMinutes: 60 });
      }
      await addTask(account, "Workshop", null, { date: dateKey(next(4)), time: "13:00", durationMinutes: 120 });
      await addTask(account, "Coffee", null, { date: dateKey(next(4)), time: "13:30", durationMinutes: 30 });
    });
    const more = page().getByRole("button", { name: new RegExp(`^\\d more at ${clock(9)}$`) });
    await more.waitFor();
    // Every block drawn is readable; the ones not drawn are counted by the "+N".
    const hidden = Number((await more.textContent())?.replace("+", ""));
    const shown = page().getByRole("button", { name: /^Meet [A-D], / });
    expect(hidden).toBeGreaterThan(0);
    expect((await shown.count()) + hidden).toBe(4);
    for (const drawn of await shown.all()) expect((await box(drawn)).width).toBeGreaterThanOrEqual(44);
    await more.click();
    const list = page().getByRole("dialog");
    for (const name of ["Meet A", "Meet B", "Meet C", "Meet D"]) await list.getByRole("button", { name: new RegExp(`^${name}, `) }).waitFor();
    await list.getByRole("button", { name: /^Meet D, / }).click();
    await page().getByRole("dialog").getByText("Meet D").first().waitFor();
    await page().keyboard.press("Escape");
    await page().getByRole("dialog").waitFor({ state: "detached" });

    // The workshop's strip, left of the nested coffee, opens the workshop and drags it.
    const workshop = await box(block("Workshop"));
    const coffee = await box(block("Coffee"));
    expect(coffee.x - workshop.x).toBeGreaterThanOrEqual(14);
    await page().mouse.click(workshop.x + 6, coffee.y + coffee.height / 2);
    await page().getByRole("dialog").getByText("Workshop").first().waitFor();
    await page().keyboard.press("Escape");
    await page().getByRole("dialog").waitFor({ state: "detached" });
    const target = await box(slot(next(5), 10));
    await page().mouse.move(workshop.x + 6, coffee.y + 4);
    await page().mouse.down();
    await page().mouse.move(workshop.x + 6, coffee.y + 20, { steps: 3 });
    await page().mouse.move(target.x + 6, target.y + (coffee.y - workshop.y) + 4, { steps: 12 });
    await page().mouse.up();
    await expect.poll(() => bindingsOf(account, NEXT_MONDAY, "Workshop")).toEqual([
      { date: dateKey(next(5)), time: "10:00", durationMinutes: 120, virtual: false },
    ]);
  });

  it("a narrow block wraps its text between words only, and a nested block leaves its container's title in view", async () => {
    await signedIn(`/week?date=${dateKey(next(4))}`, async (account) => {
      await addTask(account, "Housekeeping checklist", null, { date: dateKey(next(4)), time: "09:00", durationMinutes: 60 });
      await addTask(account, "Neighbourhood meeting", null, { date: dateKey(next(4)), time: "09:00", durationMinutes: 60 });
      await addTask(account, "Conference", null, { date: dateKey(next(5)), time: "09:00", durationMinutes: 120 });
      await addTask(account, "Keynote", null, { date: dateKey(next(5)), time: "09:10", durationMinutes: 30 });
    });
    for (const text of ["Housekeeping checklist", "Neighbourhood meeting"]) {
      // Each word is laid out in one piece: a word broken over two lines would have two boxes.
      const pieces = await block(text).getByText(text).evaluate((el) => {
        const node = [...el.childNodes].find((child) => child.nodeType === Node.TEXT_NODE) as Text;
        let at = 0;
        return (node.data.split(" ")).map((word) => {
          const range = document.createRange();
          range.setStart(node, at);
          range.setEnd(node, at + word.length);
          at += word.length + 1;
          return range.getClientRects().length;
        });
      });
      expect(pieces).toEqual([1, 1]);
    }
    const title = await box(block("Conference").getByText("Conference"));
    expect((await box(block("Keynote"))).y).toBeGreaterThanOrEqual(title.y + 15 - 0.5);
  });

  it("on a touch screen: the lower edge resizes under a finger and the check target completes", async () => {
    await reopen({ hasTouch: true });
    const account = await signedIn(`/week?date=${dateKey(next(1))}`, async (account) => {
      await addTask(account, "Piano", null, { date: dateKey(next(1)), time: "17:00", durationMinutes: 60 });
    });
    const cdp = await context().newCDPSession(page());
    const touch = (type: "touchStart" | "touchMove" | "touchEnd", x = 0, y = 0) =>
      cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y }] });
    const edge = await box(edgeOf("Piano"));
    const x = edge.x + edge.width / 2;
    const y = edge.y + edge.height / 2;
    await touch("touchStart", x, y);
    for (let i = 1; i <= 6; i++) await touch("touchMove", x, y + i * 5);
    // The finger rests before it lifts: lifted while moving, it would fling, and the browser takes the
    // next tap as the one that stops the fling.
    await new Promise((r) => setTimeout(r, 150));
    await touch("touchEnd");
    await page().getByRole("button", { name: `Piano, ${clock(17)}–${clock(18, 30)}` }).waitFor();
    await expect.poll(() => bindingsOf(account, NEXT_MONDAY, "Piano")).toEqual([
      { date: dateKey(next(1)), time: "17:00", durationMinutes: 90, virtual: false },
    ]);
    expect(await page().getByRole("dialog").count()).toBe(0);

    const check = await box(page().getByRole("button", { name: "Done: Piano" }));
    await touch("touchStart", check.x + check.width / 2, check.y + check.height / 2);
    await touch("touchEnd");
    await page().getByRole("button", { name: /^Piano, .*, done$/ }).waitFor();
    expect(await page().getByRole("dialog").count()).toBe(0);
  });

  it("a task deleted in the editor comes back with Undo", async () => {
    const account = await signedIn(`/week?date=${dateKey(next(1))}`, async (account) => {
      await addTask(account, "Dentist", null, { date: dateKey(next(1)), time: "08:30", durationMinutes: 60 });
    });
    await block("Dentist").click();
    const editor = page().getByRole("dialog");
    await editor.getByRole("button", { name: "More" }).first().click();
    await page().getByRole("menuitem", { name: "Delete" }).click();
    await block("Dentist").waitFor({ state: "detached" });
    await expect.poll(async () => (await calendar(account, NEXT_MONDAY)).some((t) => t.text === "Dentist")).toBe(false);
    await page().getByRole("status").filter({ hasText: "“Dentist” deleted" }).getByRole("button", { name: "Undo" }).click();
    await block("Dentist").waitFor();
    await expect.poll(() => bindingsOf(account, NEXT_MONDAY, "Dentist")).toEqual([
      { date: dateKey(next(1)), time: "08:30", durationMinutes: 60, virtual: false },
    ]);
  });
});
