import { randomUUID } from "node:crypto";
import { describe, expect, it } from "vitest";
import { apiJson, type ApiRequest } from "./support/api";
import { axeSummary } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import type { Account } from "./support/service";

const { page, openAsNewAccount, service } = useBrowserSession();

// The page's clock stands on Wednesday 10 March 2027 at 09:00, so "fri" is the 12th of the week on screen.
const NOW = new Date(2027, 2, 10, 9, 0);
const TODAY = "2027-03-10";
const MONDAY = "2027-03-08";

function api<T>(account: Account, path: string, request: ApiRequest = {}): Promise<T> {
  return apiJson<T>(service().api, account, path, { clientDate: TODAY, ...request });
}

interface StoredTask {
  id: string;
  text: string;
  roleIds: string[];
  calendarBindings: Array<{ date: string; time: string | null; durationMinutes: number }>;
}

async function seed(account: Account): Promise<void> {
  // Done through the first-run setup, so the account reads as onboarded whenever the page renews its session.
  await api(account, "/onboarding", {
    method: "POST",
    body: { profile: { locale: "en" }, roles: [{ name: "Family", iconName: "house", color: "#fecaca" }] },
  });
  const [role] = await api<Array<{ id: string }>>(account, "/roles");
  await api(account, `/weeks/${MONDAY}/goals`, {
    method: "POST",
    body: { roleIds: [role.id], lifeRoleId: role.id, projectId: null, text: "Book the dentist", priority: 0 },
  });
  await api(account, "/notes", {
    method: "POST",
    body: { id: randomUUID(), text: "Packing list for the trip", lifeRoleId: null, projectId: null, sortOrder: 0, tagIds: [] },
  });
}

async function openPalette(): Promise<void> {
  await page().keyboard.press("Control+K");
  await page().getByRole("combobox", { name: "Search and commands" }).waitFor();
}

async function choose(query: string, option: RegExp): Promise<void> {
  await openPalette();
  await page().keyboard.type(query);
  // the active option is the one Enter opens
  await expect
    .poll(async () => {
      const box = page().getByRole("combobox", { name: "Search and commands" });
      const id = await box.getAttribute("aria-activedescendant");
      return id ? page().locator(`[id="${id}"]`).textContent() : null;
    })
    .toMatch(option);
  await page().keyboard.press("Enter");
}

async function signIn(storage: Record<string, string> = {}): Promise<Account> {
  await page().clock.setFixedTime(NOW);
  const account = await openAsNewAccount("/week", { prefix: "palette", seed, storage });
  await page().getByRole("button", { name: "Search and commands" }).waitFor();
  return account;
}

describe("command palette", () => {
  it("opens a note, a role and a task, and runs an action, by keyboard alone", async () => {
    await signIn();

    await choose("packing", /^Packing list for the trip/);
    await page().getByRole("dialog").getByText("Packing list for the trip").waitFor();
    await page().keyboard.press("Escape");
    await page().getByRole("dialog").waitFor({ state: "detached" });

    await choose("family", /^FamilyRole$/);
    await expect.poll(() => new URL(page().url()).pathname).toMatch(/^\/roles\/[^/]+$/);

    await choose("dentist", /^Book the dentist/);
    const editor = page().getByRole("dialog");
    await editor.getByText("Book the dentist").first().waitFor();
    await page().keyboard.press("Escape");
    await editor.waitFor({ state: "detached" });

    await choose("dark", /^Switch to the dark theme/);
    await expect.poll(() => page().evaluate(() => document.documentElement.classList.contains("dark"))).toBe(true);
    // the action chosen last comes first on an empty query, now offering the way back
    await openPalette();
    await expect.poll(() => page().getByRole("option").first().textContent()).toMatch(/^Switch to the light theme/);
  });

  it("quick add makes a task of the line at its day, time and length, for its role", async () => {
    const account = await signIn();
    await openPalette();
    await page().keyboard.type("+Call the bank fri 10:00 45m #fam");
    await page().getByRole("button", { name: "Remove Role Family" }).waitFor();
    await page().keyboard.press("Enter");

    await page().getByRole("button", { name: /^Call the bank, / }).waitFor();
    await expect
      .poll(async () => {
        const tasks = await api<StoredTask[]>(account, `/weeks/${MONDAY}/calendar`);
        const task = tasks.find((t) => t.text === "Call the bank");
        return task ? { roles: task.roleIds.length, bindings: task.calendarBindings.map(({ date, time, durationMinutes }) => ({ date, time, durationMinutes })) } : null;
      })
      .toEqual({ roles: 1, bindings: [{ date: "2027-03-12", time: "10:00", durationMinutes: 45 }] });
  });

  it("keeps what is typed right after Ctrl+K while the palette's code is still on its way", async () => {
    let release!: () => void;
    const held = new Promise<void>((r) => (release = r));
    await page().route("**/assets/palette-layer-*.js", async (route) => {
      await held;
      await route.continue();
    });
    await signIn();
    await page().keyboard.press("Control+K");
    await page().keyboard.type("+Call mom fri 10:00");
    release();
    const box = page().getByRole("combobox", { name: "Search and commands" });
    await expect.poll(() => box.inputValue()).toBe("+Call mom fri 10:00");
    await page().getByRole("button", { name: "Add “Call mom”" }).waitFor();
  });

  it("the task list's quick-add button opens the line with + typed, and the task joins the list", async () => {
    const account = await signIn();
    await page().goto(`${service().origin}/tasks`);
    await page().getByRole("button", { name: "Quick task" }).click();
    const box = page().getByRole("combobox", { name: "Search and commands" });
    await expect.poll(() => box.inputValue()).toBe("+");
    await page().keyboard.type("Water the plants tomorrow !high");
    await page().keyboard.press("Enter");
    await page().getByRole("main").getByText("Water the plants").waitFor();
    const tasks = await api<StoredTask[]>(account, `/weeks/${MONDAY}/calendar`);
    const task = tasks.find((t) => t.text === "Water the plants");
    expect(task?.calendarBindings.map(({ date, time }) => ({ date, time }))).toEqual([{ date: "2027-03-11", time: null }]);
  });

  it("lists the keyboard shortcuts on ?, but not while typing in a field", async () => {
    await signIn();
    await openPalette();
    await page().keyboard.type("?");
    expect(await page().getByRole("dialog", { name: "Keyboard shortcuts" }).count()).toBe(0);
    await page().keyboard.press("Escape");
    await page().getByRole("combobox", { name: "Search and commands" }).waitFor({ state: "detached" });
    await page().keyboard.press("Shift+Slash");
    const help = page().getByRole("dialog", { name: "Keyboard shortcuts" });
    await help.getByRole("cell", { name: "Search and commands" }).waitFor();
    expect(await help.getByText("Ctrl+K", { exact: true }).count()).toBeGreaterThan(0);
    expect(await axeSummary(page())).toEqual([]);
  });

  it.each(["light", "dark"])("has no accessibility violations while open, in the %s theme", async (theme) => {
    await signIn({ theme });
    await openPalette();
    await page().keyboard.type("fam");
    await page().getByRole("option").first().waitFor();
    expect(await axeSummary(page())).toEqual([]);
    await page().keyboard.press("Control+A");
    await page().keyboard.type("+Call the bank fri 10:00 #fam");
    await page().getByRole("button", { name: "Remove Role Family" }).waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });
});
