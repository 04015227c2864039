import { randomUUID } from "node:crypto";
import { describe, expect, it } from "vitest";
import { apiJson, type ApiRequest } from "./support/api";
import { axeSummary } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { dateKey, mondayKey } from "./support/dates";
import type { Account } from "./support/service";

const { page, openAsNewAccount, service } = useBrowserSession();

const TODAY = dateKey(new Date());

function api<T>(account: Account, path: string, request: ApiRequest = {}): Promise<T> {
  return apiJson<T>(service().api, account, path, { clientDate: TODAY, ...request });
}

async function addTask(account: Account, text: string, projectId: string | null = null): Promise<string> {
  const task = await api<{ id: string }>(account, `/weeks/${mondayKey(new Date())}/goals`, {
    method: "POST",
    body: { roleIds: [], lifeRoleId: null, projectId, text, priority: 0 },
  });
  return task.id;
}

async function addProject(account: Account, name: string): Promise<string> {
  return (await api<{ id: string }>(account, "/projects", { method: "POST", body: { name } })).id;
}

async function addRole(account: Account, name: string): Promise<string> {
  const body = { name, iconName: "house", color: "#fecaca", description: null, projects: [] };
  return (await api<{ id: string }>(account, "/roles", { method: "POST", body })).id;
}

async function addNote(account: Account, text: string): Promise<string> {
  const id = randomUUID();
  await api(account, "/notes", { method: "POST", body: { id, text } });
  return id;
}

const remove = (account: Account, path: string) => api(account, path, { method: "DELETE" });
const trashTitles = async (account: Account) => (await api<{ title: string }[]>(account, "/trash")).map((i) => i.title);

const main = () => page().getByRole("main");
const group = (name: string) => main().getByRole("region", { name, exact: true });

/**
 * The page and its main area when wider than the window lets them be, with both widths. Polled: the layout
 * follows a new window width a moment later (the sidebar folds away).
 */
const sidewaysScrollers = () =>
  page().evaluate(() =>
    [document.documentElement, ...document.querySelectorAll("main")]
      .filter((el) => el.scrollWidth > el.clientWidth)
      .map((el) => `${el.tagName.toLowerCase()} ${el.scrollWidth}>${el.clientWidth}`),
  );

describe("trash", () => {
  it("a deleted project comes back with its tasks; the rest is deleted for good, then the trash emptied", async () => {
    const account = await openAsNewAccount("/trash", {
      prefix: "trash",
      seed: async (account) => {
        const project = await addProject(account, "Garden");
        await addTask(account, "Dig the beds", project);
        await addTask(account, "Sow the beans", project);
        const task = await addTask(account, "Call the plumber");
        const note = await addNote(account, "Seeds to order");
        const other = await addTask(account, "Renew the passport");
        await remove(account, `/weeks/goals/${task}`);
        await remove(account, `/projects/${project}`);
        await remove(account, `/notes/${note}`);
        await remove(account, `/weeks/goals/${other}`);
      },
    });
    await group("Projects").getByText("Garden").waitFor();
    expect(await main().getByRole("heading", { level: 2 }).allTextContents()).toEqual(["Tasks", "Notes", "Projects"]);
    // Newest first inside a group.
    expect(await group("Tasks").getByRole("listitem").allTextContents()).toEqual([
      expect.stringContaining("Renew the passport"),
      expect.stringContaining("Call the plumber"),
    ]);
    await group("Notes").getByText("Seeds to order").waitFor();
    expect(await api<unknown[]>(account, "/projects")).toEqual([]);

    await group("Projects").getByRole("listitem").filter({ hasText: "Garden" }).getByRole("button", { name: "Restore" }).click();
    await group("Projects").waitFor({ state: "detached" });
    expect((await api<{ name: string }[]>(account, "/projects")).map((p) => p.name)).toEqual(["Garden"]);
    const tasks = await api<{ goals: { text: string }[] }>(account, "/roles/goals?closed=false");
    expect(tasks.goals.map((t) => t.text).sort()).toEqual(["Dig the beds", "Sow the beans"]);

    await group("Tasks").getByRole("listitem").filter({ hasText: "Call the plumber" }).getByRole("button", { name: "Delete forever" }).click();
    const purge = page().getByRole("alertdialog", { name: "Delete forever?" });
    await purge.getByText("This one cannot be brought back.").waitFor();
    await purge.getByRole("button", { name: "Delete" }).click();
    await group("Tasks").getByText("Call the plumber").waitFor({ state: "detached" });
    expect(await trashTitles(account)).toEqual(["Renew the passport", "Seeds to order"]);

    await main().getByRole("button", { name: "Empty trash" }).click();
    const emptying = page().getByRole("alertdialog", { name: "Empty the trash?" });
    await emptying.getByRole("button", { name: "Delete" }).click();
    await main().getByText("The trash is empty").waitFor();
    expect(await trashTitles(account)).toEqual([]);
  });

  it("a role whose name is taken again stays in the trash with the conflict line, until another restore starts", async () => {
    const account = await openAsNewAccount("/trash", {
      prefix: "trash",
      seed: async (account) => {
        await remove(account, `/roles/${await addRole(account, "Work")}`);
        await remove(account, `/weeks/goals/${await addTask(account, "Water the plants")}`);
        await addRole(account, "Work");
      },
    });
    const role = group("Roles").getByRole("listitem").filter({ hasText: "Work" });
    await role.getByRole("button", { name: "Restore" }).click();
    await role.getByText("Something else has taken this name. Rename that one first.").waitFor();
    // Reported on the item only, never by the failure toast.
    expect(await page().getByText("Could not save").count()).toBe(0);

    await group("Tasks").getByRole("button", { name: "Restore" }).click();
    await group("Tasks").waitFor({ state: "detached" });
    expect(await role.getByText("Something else has taken this name.").count()).toBe(0);
    expect(await trashTitles(account)).toEqual(["Work"]);
  });

  it("a long title is cut with an ellipsis and the trash never scrolls sideways", async () => {
    const long = "Unbroken".repeat(40);
    await openAsNewAccount("/trash", {
      prefix: "trash",
      seed: async (account) => {
        await remove(account, `/weeks/goals/${await addTask(account, long)}`);
        await remove(account, `/notes/${await addNote(account, `${long} and words after it`)}`);
      },
    });
    // The service keeps the start of a long text as the title.
    const title = group("Tasks").getByText(/^(Unbroken)+$/);
    await title.waitFor();
    for (const width of [420, 900, 1280]) {
      await page().setViewportSize({ width, height: 800 });
      await expect.poll(() => title.evaluate((el) => [getComputedStyle(el).textOverflow, el.scrollWidth > el.clientWidth])).toEqual(["ellipsis", true]);
      await expect.poll(sidewaysScrollers).toEqual([]);
    }
  });

  it.each(["light", "dark"])("the trash in the %s theme has no accessibility violations, empty, full and confirming", async (theme) => {
    await openAsNewAccount("/trash", {
      prefix: "trash",
      storage: { theme },
      seed: async (account) => {
        await remove(account, `/roles/${await addRole(account, "Work")}`);
        await addRole(account, "Work");
        await remove(account, `/notes/${await addNote(account, "")}`);
        await remove(account, `/weeks/goals/${await addTask(account, "Call the plumber")}`);
      },
    });
    await group("Notes").getByText("Untitled").waitFor();
    expect(await axeSummary(page())).toEqual([]);

    await group("Roles").getByRole("button", { name: "Restore" }).click();
    await group("Roles").getByText("Something else has taken this name.", { exact: false }).waitFor();
    expect(await axeSummary(page())).toEqual([]);

    await group("Tasks").getByRole("button", { name: "Delete forever" }).click();
    const purge = page().getByRole("alertdialog", { name: "Delete forever?" });
    await purge.waitFor();
    expect(await axeSummary(page())).toEqual([]);
    await purge.getByRole("button", { name: "Cancel" }).click();

    await main().getByRole("button", { name: "Empty trash" }).click();
    await page().getByRole("alertdialog", { name: "Empty the trash?" }).getByRole("button", { name: "Delete" }).click();
    await main().getByText("The trash is empty").waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });
});
