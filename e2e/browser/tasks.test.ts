import type { Locator } from "playwright-core";
import { describe, expect, it } from "vitest";
import { apiJson, type ApiRequest } from "./support/api";
import { axeSummary, readLocalStorage } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { dateKey, daysFromNow, mondayKey } from "./support/dates";
import type { Account } from "./support/service";

const { page, service, openAsNewAccount, reopen } = useBrowserSession();

const TODAY = dateKey(new Date());
const TOMORROW = dateKey(daysFromNow(1));

/** The heading a day's group carries ("We, Mar 11 Today"), as the list formats it in English. */
function dayGroupName(date: Date, word?: string): string {
  const weekday = new Intl.DateTimeFormat("en", { weekday: "short" }).format(date).replace(/\.$/, "").slice(0, 2);
  const label = `${weekday}, ${new Intl.DateTimeFormat("en", { day: "numeric", month: "short" }).format(date)}`;
  return word ? `${label} ${word}` : label;
}

interface ApiTask {
  id: string;
  text: string;
  done: boolean;
  flags: number;
  startAt: string;
  calendarBindings: { id: string; date: string; time: string | null }[];
}

function api<T>(account: Account, path: string, request: ApiRequest = {}): Promise<T> {
  return apiJson<T>(service().api, account, path, { clientDate: TODAY, ...request });
}

async function addRole(account: Account, name: string, color: string): Promise<string> {
  const role = await api<{ id: string }>(account, "/roles", {
    method: "POST",
    body: { name, iconName: "house", color, description: null, projects: [] },
  });
  return role.id;
}

async function addTask(account: Account, text: string, roleId: string | null, date?: string): Promise<string> {
  const task = await api<{ id: string }>(account, `/weeks/${mondayKey(new Date())}/goals`, {
    method: "POST",
    body: { roleIds: roleId ? [roleId] : [], lifeRoleId: roleId, projectId: null, text, priority: 0 },
  });
  if (date) await api(account, `/weeks/goals/${task.id}/bindings`, { method: "POST", body: { date, time: null, durationMinutes: 0 } });
  return task.id;
}

async function allTasks(account: Account, query: string): Promise<ApiTask[]> {
  return (await api<{ goals: ApiTask[] }>(account, `/roles/goals?${query}`)).goals;
}

function signedIn(path: string, storage: Record<string, string> = {}): Promise<Account> {
  return openAsNewAccount(path, { prefix: "tasks", storage });
}

const main = () => page().getByRole("main");
const header = () => page().getByRole("banner");
const group = (name: string) => main().getByRole("region", { name, exact: true });
const row = (scope: Locator, text: string) => scope.getByRole("button", { name: new RegExp(text) });

async function closeEditor(text: string) {
  const editor = page().getByRole("dialog", { name: text });
  await editor.waitFor();
  await page().keyboard.press("Escape");
  await editor.waitFor({ state: "detached" });
}

describe("tasks screen", () => {
  it("tasks created from /tasks are grouped by day and by role, and by importance once chosen", async () => {
    const account = await signedIn("/tasks");
    await addRole(account, "Family", "#fecaca");
    await addRole(account, "Work", "#bfdbfe");
    await page().reload();
    await group(dayGroupName(new Date(), "Today")).waitFor();

    // A task for Family today.
    await header().getByRole("button", { name: "Add" }).click();
    let dialog = page().getByRole("dialog", { name: "New task" });
    await dialog.getByRole("textbox", { name: "What needs to be done?" }).fill("Call mom");
    await dialog.getByRole("button", { name: /Select role & project/ }).click();
    await page().getByRole("dialog").filter({ has: page().getByRole("searchbox", { name: "Search roles or projects..." }) }).getByRole("button", { name: "Family" }).click();
    await dialog.getByRole("button", { name: "No date" }).click();
    const todayLong = new Intl.DateTimeFormat("en", { weekday: "long", day: "numeric", month: "long", year: "numeric" }).format(new Date());
    await page().getByRole("button", { name: todayLong }).click();
    await dialog.getByRole("button", { name: "Add" }).click();
    await closeEditor("Call mom");

    // A task for Work without a date, from the Work group's add button once it exists: first from the header.
    await header().getByRole("button", { name: "Add" }).click();
    dialog = page().getByRole("dialog", { name: "New task" });
    await dialog.getByRole("textbox", { name: "What needs to be done?" }).fill("Write report");
    await dialog.getByRole("button", { name: /Select role & project/ }).click();
    await page().getByRole("button", { name: "Work", exact: true }).click();
    await dialog.getByRole("button", { name: "Add" }).click();
    await closeEditor("Write report");

    const today = group(dayGroupName(new Date(), "Today"));
    await row(today, "Call mom").waitFor();
    await row(group("Work"), "Write report").waitFor();
    expect(await row(today, "Call mom").textContent()).toContain("Family");

    // The Work group's own add button starts in Work.
    await group("Work").getByRole("button", { name: "New task: Work" }).click();
    dialog = page().getByRole("dialog", { name: "New task" });
    await dialog.getByRole("button", { name: "Select role & project: Work" }).waitFor();
    await dialog.getByRole("textbox").fill("Plan the offsite");
    await dialog.getByRole("button", { name: "Add" }).click();
    await closeEditor("Plan the offsite");
    await row(group("Work"), "Plan the offsite").waitFor();

    const stored = await allTasks(account, "tab=plan");
    expect(stored.map((t) => t.text).sort()).toEqual(["Call mom", "Plan the offsite", "Write report"]);
    expect(stored.find((t) => t.text === "Call mom")?.calendarBindings.map((b) => b.date)).toEqual([TODAY]);

    // By importance: the undated tasks move under No date; the choice survives a reload.
    await header().getByRole("button", { name: "By roles" }).click();
    await page().getByRole("menuitemradio", { name: "By importance" }).click();
    await row(group("No date"), "Write report").waitFor();
    expect(await group("Work").count()).toBe(0);
    expect((await readLocalStorage(page())).tasks_grouping).toBe("priority");
    await page().reload();
    await row(group("No date"), "Plan the offsite").waitFor();
    await header().getByRole("button", { name: "By importance" }).waitFor();
  });

  it.each([
    ["at 1280 px in English", 1280, "en"],
    ["at 390 px in Russian", 390, "ru"],
  ])("the time column stays on one line and every tab of the strip can be reached %s", async (_, width, locale) => {
    await reopen({ viewport: { width, height: 844 } });
    const account = await openAsNewAccount("/tasks", {
      prefix: "tasks",
      storage: { locale },
      seed: async (account) => {
        const id = await addTask(account, "Dentist", null);
        await api(account, `/weeks/goals/${id}/bindings`, { method: "POST", body: { date: TOMORROW, time: "11:00", durationMinutes: 30 } });
      },
    });
    expect(account).toBeTruthy();
    const time = main().getByText(/^11:00/);
    await time.waitFor();
    const { height, lineHeight } = await time.evaluate((el) => ({ height: el.getBoundingClientRect().height, lineHeight: parseFloat(getComputedStyle(el).lineHeight) }));
    expect(height).toBeLessThan(lineHeight * 1.5);
    // The strip starts at its first tab, and scrolls to its last.
    const strip = main().getByRole("tablist");
    const tabs = strip.getByRole("tab");
    const [stripBox, firstBox] = [await strip.boundingBox(), await tabs.first().boundingBox()];
    expect(firstBox!.x).toBeGreaterThanOrEqual(stripBox!.x - 1);
    await tabs.last().scrollIntoViewIfNeeded();
    const [after, lastBox] = [await strip.boundingBox(), await tabs.last().boundingBox()];
    expect(lastBox!.x + lastBox!.width).toBeLessThanOrEqual(after!.x + after!.width + 1);
  });

  it("a task completed in the editor leaves the plan for the closed tab; a postponed one waits on the paused tab", async () => {
    const account = await signedIn("/tasks");
    const work = await addRole(account, "Work", "#bfdbfe");
    await addTask(account, "Write report", work);
    await addTask(account, "Renew passport", work);
    await page().reload();
    await row(group("Work"), "Renew passport").waitFor();

    await row(group("Work"), "Write report").click();
    let editor = page().getByRole("dialog", { name: "Write report" });
    await editor.getByRole("button", { name: "Complete task" }).click();
    await editor.getByRole("button", { name: "Reopen task" }).waitFor();
    await page().keyboard.press("Escape");
    await expect.poll(async () => (await allTasks(account, "closed=true")).map((t) => t.text)).toEqual(["Write report"]);
    await main().getByRole("tab", { name: "Closed" }).click();
    const closedRow = main().getByRole("tabpanel").getByRole("button", { name: /Write report/ });
    await closedRow.waitFor();
    expect(await closedRow.getByText("Write report").evaluate((el) => getComputedStyle(el).textDecorationLine)).toContain("line-through");

    await main().getByRole("tab", { name: "Tasks" }).click();
    await row(group("Work"), "Renew passport").click();
    editor = page().getByRole("dialog", { name: "Renew passport" });
    await editor.getByRole("button", { name: "Add..." }).click();
    await page().getByRole("menuitem", { name: "Postpone" }).click();
    const postpone = page().getByRole("dialog", { name: "Postpone" });
    await postpone.getByRole("button", { name: "Save" }).click();
    await postpone.waitFor({ state: "detached" });
    await editor.getByText(/Postponed until/).waitFor();
    await page().keyboard.press("Escape");
    await editor.waitFor({ state: "detached" });
    await expect.poll(async () => (await main().getByRole("button", { name: /Renew passport/ }).count())).toBe(0);

    await main().getByRole("tab", { name: "Paused" }).click();
    await row(group("Postponed"), "Renew passport").waitFor();
    const [waiting] = await allTasks(account, "tab=paused");
    expect(waiting.text).toBe("Renew passport");
    expect(waiting.startAt.slice(0, 10)).toBe(TOMORROW);
  });

  it("a row dragged onto Tomorrow gets a binding tomorrow and moves to that day", async () => {
    const account = await signedIn("/tasks");
    const family = await addRole(account, "Family", "#fecaca");
    const id = await addTask(account, "Buy flowers", family);
    await addTask(account, "Water plants", family, TODAY);
    await page().reload();
    const source = row(group("Family"), "Buy flowers");
    await source.waitFor();

    const box = await source.boundingBox();
    if (!box) throw new Error("row not laid out");
    await page().mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page().mouse.down();
    await page().mouse.move(box.x + box.width / 2 + 20, box.y + box.height / 2 + 10, { steps: 5 });
    const zone = page().locator("[data-zone=tomorrow]");
    await zone.waitFor();
    const target = await zone.boundingBox();
    if (!target) throw new Error("drop zone not laid out");
    await page().mouse.move(target.x + target.width / 2, target.y + target.height / 2, { steps: 10 });
    await page().locator("[data-zone=tomorrow][data-over]").waitFor();
    await page().mouse.up();

    await row(group(dayGroupName(daysFromNow(1), "Tomorrow")), "Buy flowers").waitFor();
    await expect
      .poll(async () => (await allTasks(account, "tab=plan")).find((t) => t.id === id)?.calendarBindings.map((b) => [b.date, b.time]))
      .toEqual([[TOMORROW, null]]);
    // The click that ended the drag opened no editor.
    expect(await page().getByRole("dialog").count()).toBe(0);
  });

  it("from the keyboard a row is picked up with Space, moved between the zones with the arrows and dropped on Pick a date", async () => {
    const account = await signedIn("/tasks");
    const family = await addRole(account, "Family", "#fecaca");
    const id = await addTask(account, "Call the plumber", family, TODAY);
    await page().reload();
    const source = row(group(dayGroupName(new Date(), "Today")), "Call the plumber");
    await source.focus();
    await page().keyboard.press("Space");
    await page().locator("[data-zone=today]").waitFor();
    // Today first: dropping there changes nothing, the row is already today.
    await page().keyboard.press("ArrowRight");
    await page().locator("[data-zone=today][data-over]").waitFor();
    await page().keyboard.press("ArrowRight");
    await page().keyboard.press("ArrowRight");
    await page().locator("[data-zone=pick][data-over]").waitFor();
    await page().keyboard.press("Space");

    const picker = page().getByRole("dialog", { name: "Pick a date" });
    await picker.waitFor();
    expect(await axeSummary(page())).toEqual([]);
    const inThreeDays = daysFromNow(3);
    const label = new Intl.DateTimeFormat("en", { weekday: "long", day: "numeric", month: "long", year: "numeric" }).format(inThreeDays);
    let day = picker.getByRole("button", { name: label });
    if ((await day.count()) === 0) {
      await picker.getByRole("button", { name: new Intl.DateTimeFormat("en", { month: "long", year: "numeric" }).format(inThreeDays) }).click();
      day = picker.getByRole("button", { name: label });
    }
    await day.click();
    await picker.waitFor({ state: "detached" });
    await row(group(dayGroupName(inThreeDays)), "Call the plumber").waitFor();
    await expect
      .poll(async () => (await allTasks(account, "tab=plan")).find((t) => t.id === id)?.calendarBindings.map((b) => b.date))
      .toEqual([dateKey(inThreeDays)]);
  });

  it.each(["light", "dark"])("/tasks in the %s theme has no accessibility violations", async (theme) => {
    const account = await signedIn("/tasks", { theme });
    const family = await addRole(account, "Family", "#fecaca");
    await addTask(account, "Call mom", family, TODAY);
    await addTask(account, "Read a book", family);
    await addTask(account, "Old errand", null, dateKey(daysFromNow(-3)));
    await page().reload();
    await row(group("Family"), "Read a book").waitFor();
    await row(group("Missed"), "Old errand").waitFor();
    expect(await axeSummary(page())).toEqual([]);

    await header().getByRole("button", { name: "Add" }).click();
    await page().getByRole("dialog", { name: "New task" }).waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });
});
