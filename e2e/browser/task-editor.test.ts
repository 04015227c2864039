import type { Locator } from "playwright-core";
import { describe, expect, it } from "vitest";
import { callApi } from "./support/api";
import { axeSummary } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { dateKey, daysFromNow, mondayKey } from "./support/dates";
import { createAccount, type Account } from "./support/service";

const { page, service, reopen, openSignedIn } = useBrowserSession();

// ---------------------------------------------------------------------------
// The service, used directly as another session would
// ---------------------------------------------------------------------------

interface StoredTask {
  id: string;
  text: string;
  description: string | null;
  flags: number;
  targetCount: number;
  calendarBindings: { id: string; date: string; completed: boolean; repeatId: string | null }[];
  bindingRepeats: { id: string; days: number; showMissed: boolean; showInPlan: boolean }[];
}

function call(account: Account, method: string, path: string, body?: unknown, clientDate?: Date): Promise<Response> {
  return callApi(service().api, account, path, { method, body, clientDate: clientDate && dateKey(clientDate) });
}

async function createTask(account: Account, text: string, on: Date = new Date()): Promise<StoredTask> {
  const response = await call(account, "POST", `/weeks/${mondayKey(on)}/goals`, { text, roleIds: [], lifeRoleId: null, projectId: null }, on);
  expect(response.ok).toBe(true);
  return (await response.json()) as StoredTask;
}

async function addBinding(account: Account, taskId: string, date: Date): Promise<void> {
  const response = await call(account, "POST", `/weeks/goals/${taskId}/bindings`, { date: dateKey(date), time: null, durationMinutes: 0 });
  expect(response.ok).toBe(true);
}

/** The task as the service keeps it, found in the open tasks of all roles. */
async function storedTask(account: Account, id: string): Promise<StoredTask | undefined> {
  const response = await call(account, "GET", "/roles/goals?closed=false");
  expect(response.status).toBe(200);
  const body = (await response.json()) as { goals: StoredTask[] };
  return body.goals.find((task) => task.id === id);
}

// ---------------------------------------------------------------------------
// The screen
// ---------------------------------------------------------------------------

const main = () => page().getByRole("main");
const group = (name: string | RegExp) => main().getByRole("region", { name });
const editorOf = (title: string) => page().getByRole("dialog", { name: title });

/** Opens a task from the "/tasks" list by clicking its row in the given group. */
async function openFromList(groupName: string | RegExp, title: string): Promise<Locator> {
  await group(groupName).getByRole("button", { name: new RegExp(title) }).first().click();
  const editor = editorOf(title);
  await editor.waitFor();
  return editor;
}

async function addMenu(editor: Locator, command: string): Promise<void> {
  await editor.getByRole("button", { name: "Add..." }).click();
  await page().getByRole("menuitem", { name: command }).click();
}

describe("task editor", () => {
  it("a task opened from /tasks becomes a tracker, and its occurrences are ticked", async () => {
    const account = await createAccount(service().api, "editor");
    const task = await createTask(account, "Stretch");
    await addBinding(account, task.id, new Date());
    await addBinding(account, task.id, daysFromNow(1));
    await openSignedIn(account, "/tasks");

    const editor = await openFromList(/Today$/, "Stretch");
    await editor.getByRole("button", { name: "Complete task" }).waitFor();
    await addMenu(editor, "Tracker");
    const tracker = page().getByRole("dialog", { name: "Tracker" });
    await tracker.getByRole("button", { name: "Times per week +" }).click();
    await tracker.getByRole("button", { name: "Times per week +" }).click();
    await tracker.getByRole("button", { name: "Save" }).click();
    await editor.getByRole("button", { name: "Tracker: 3 times a week" }).waitFor();
    // A tracker is completed occurrence by occurrence: no done check any more.
    expect(await editor.getByRole("button", { name: "Complete task" }).count()).toBe(0);

    // The row opened the editor on today's binding: complete it there.
    const done = editor.getByRole("switch", { name: "Goal completed" });
    await done.click();
    await expect.poll(() => done.getAttribute("aria-checked")).toBe("true");
    // Back to all dates, latest first: tomorrow, then today with its check mark.
    await editor.getByRole("button", { name: "All dates" }).click();
    const rows = editor.getByRole("button", { name: /All day/ });
    expect(await rows.count()).toBe(2);
    expect(await rows.first().getByRole("img", { name: "Goal completed" }).count()).toBe(0);
    await rows.last().getByRole("img", { name: "Goal completed" }).waitFor();

    await expect
      .poll(async () => {
        const stored = await storedTask(account, task.id);
        return {
          flags: stored?.flags,
          targetCount: stored?.targetCount,
          completed: stored?.calendarBindings.map((b) => [b.date, b.completed]),
        };
      })
      .toEqual({
        flags: 1,
        targetCount: 3,
        completed: [
          [dateKey(new Date()), true],
          [dateKey(daysFromNow(1)), false],
        ],
      });
  });

  it("a weekly rule shows its occurrences among the days, and a past one under Missed", async () => {
    const account = await createAccount(service().api, "editor");
    // The rule is made on a device whose clock reads three days ago, so that it has occurrences in the past.
    const past = daysFromNow(-3);
    past.setHours(10, 0, 0, 0);
    await createTask(account, "Water the plants", past);
    await page().clock.setSystemTime(past);
    await openSignedIn(account, "/tasks");
    const editor = await openFromList("No Role", "Water the plants");
    await addMenu(editor, "Repeat");
    const rule = page().getByRole("dialog", { name: "Repeat" });
    for (const day of ["Mon", "Wed", "Fri"]) {
      expect(await rule.getByRole("button", { name: day, pressed: true }).count()).toBe(1);
    }
    for (const day of ["Tue", "Thu", "Sat", "Sun"]) await rule.getByRole("button", { name: day }).click();
    await rule.getByRole("switch", { name: "Show in today/tomorrow" }).click();
    await rule.getByRole("switch", { name: "Show in missed" }).click();
    const saved = page().waitForResponse((r) => r.url().includes("/repeats") && r.request().method() === "POST");
    await rule.getByRole("button", { name: "Save" }).click();
    expect((await saved).ok()).toBe(true);
    await editor.getByRole("button", { name: "Every day 09:00" }).waitFor();

    // Today, on a device with the right time.
    await reopen();
    await openSignedIn(account, "/tasks");
    await group(/Today$/).getByRole("button", { name: /Water the plants/ }).waitFor();
    await group(/Tomorrow$/).getByRole("button", { name: /Water the plants/ }).waitFor();
    const missed = group("Missed").getByRole("button", { name: /Water the plants/ });
    await missed.first().waitFor();
    expect(await missed.count()).toBe(3);

    // Opening the first missed occurrence selects it; completing it keeps the panel on that date.
    await missed.first().click();
    const opened = editorOf("Water the plants");
    await opened.getByRole("button", { name: "All dates" }).waitFor();
    await opened.getByRole("switch", { name: "Goal completed" }).click();
    await expect.poll(() => opened.getByRole("switch", { name: "Goal completed" }).getAttribute("aria-checked")).toBe("true");
    await opened.getByRole("button", { name: "All dates" }).waitFor();
    await page().keyboard.press("Escape");
    await expect.poll(() => missed.count()).toBe(2);
  });

  it("a description with a checklist is written in the editor and ticked in its rendered text", async () => {
    const account = await createAccount(service().api, "editor");
    const task = await createTask(account, "Shopping");
    await openSignedIn(account, "/tasks");
    const editor = await openFromList("No Role", "Shopping");
    await addMenu(editor, "Description");
    const box = editor.getByRole("textbox", { name: "Description" });
    await box.waitFor();
    await editor.getByRole("button", { name: "Checklist" }).click();
    await box.pressSequentially("milk");
    await editor.getByRole("button", { name: "Save" }).click();
    await expect.poll(async () => (await storedTask(account, task.id))?.description).toMatch(/^- \[ \] milk$/);

    await editor.getByRole("checkbox", { name: "milk" }).click();
    await expect.poll(async () => (await storedTask(account, task.id))?.description).toMatch(/^- \[x\] milk$/);
    await expect.poll(() => editor.getByRole("checkbox", { name: "milk" }).isChecked()).toBe(true);
  });

  it("a save the service refuses is rolled back and reported", async () => {
    const account = await createAccount(service().api, "editor");
    const task = await createTask(account, "Book the flights");
    await openSignedIn(account, "/tasks");
    const editor = await openFromList("No Role", "Book the flights");
    await editor.getByRole("button", { name: "Book the flights" }).click();
    // Longer than any title the service keeps.
    await editor.getByRole("textbox", { name: "What needs to be done?" }).fill("x".repeat(501));
    await page().keyboard.press("Enter");
    // The toast stands outside the modal editor, so it is looked up by its text.
    await page().getByText("Could not save").waitFor();
    await editor.getByRole("button", { name: "Book the flights" }).waitFor();
    await page().keyboard.press("Escape");
    await editor.waitFor({ state: "detached" });
    await group("No Role").getByRole("button", { name: /Book the flights/ }).waitFor();
    expect((await storedTask(account, task.id))?.text).toBe("Book the flights");
  });

  it("has no accessibility violations, with its lines, bindings and a sub-dialog open", async () => {
    const account = await createAccount(service().api, "editor");
    const task = await createTask(account, "Plan the trip");
    await addBinding(account, task.id, new Date());
    expect((await call(account, "PUT", `/weeks/goals/${task.id}`, { ...task, description: "- [ ] passports", deadlineAt: dateKey(daysFromNow(7)), flags: 8 })).ok).toBe(true);
    await openSignedIn(account, "/tasks");
    const editor = await openFromList(/Today$/, "Plan the trip");
    await editor.getByRole("checkbox", { name: "passports" }).waitFor();
    expect(await axeSummary(page(), '[role="dialog"]')).toEqual([]);

    await addMenu(editor, "Repeat");
    await page().getByRole("dialog", { name: "Repeat" }).waitFor();
    expect(await axeSummary(page(), '[role="dialog"]')).toEqual([]);
  });
});
