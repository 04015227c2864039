import { describe, expect, it } from "vitest";
import { apiJson, type ApiRequest } from "./support/api";
import { axeSummary, readLocalStorage } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { dateKey, mondayKey } from "./support/dates";
import type { Account } from "./support/service";

const { page, openAsNewAccount, service } = useBrowserSession();

const TODAY = dateKey(new Date());

function api<T>(account: Account, path: string, request: ApiRequest = {}): Promise<T> {
  return apiJson<T>(service().api, account, path, { clientDate: TODAY, ...request });
}

async function addRole(account: Account, name: string, color: string): Promise<string> {
  const role = await api<{ id: string }>(account, "/roles", {
    method: "POST",
    body: { name, iconName: "briefcase", color, description: null, projects: [] },
  });
  return role.id;
}

async function addTask(account: Account, text: string, roleId: string): Promise<void> {
  const task = await api<{ id: string }>(account, `/weeks/${mondayKey(new Date())}/goals`, {
    method: "POST",
    body: { roleIds: [roleId], lifeRoleId: roleId, projectId: null, text, priority: 0 },
  });
  await api(account, `/weeks/goals/${task.id}/bindings`, { method: "POST", body: { date: TODAY, time: null, durationMinutes: 0 } });
}

async function seed(account: Account): Promise<void> {
  const work = await addRole(account, "Work", "#bfdbfe");
  const home = await addRole(account, "Home", "#fecaca");
  await addTask(account, "Write the report", work);
  await addTask(account, "Water the plants", home);
}

const main = () => page().getByRole("main");
const banner = () => page().getByTestId("focus-banner");

describe("focus", () => {
  it("a focus on a role narrows the lists, survives a reload and ends from the focus screen", async () => {
    await openAsNewAccount("/focus", { prefix: "focus", seed });
    await main().getByRole("button", { name: "Start focus" }).click();
    const chooser = page().getByRole("dialog", { name: "Focus on" });
    await chooser.getByRole("button", { name: "Work" }).click();
    await chooser.waitFor({ state: "detached" });
    await expect.poll(() => banner().textContent()).toBe("Focus:Work");
    await main().getByText("Running for 0 min").waitFor();
    const stored = JSON.parse((await readLocalStorage(page())).focus ?? "null");
    expect(stored.scope.type).toBe("role");

    await page().getByRole("link", { name: "Tasks" }).first().click();
    await page().waitForURL(/\/tasks$/);
    await main().getByText("Write the report").waitFor();
    expect(await main().getByText("Water the plants").count()).toBe(0);

    await page().reload();
    await main().getByText("Write the report").waitFor();
    expect(await main().getByText("Water the plants").count()).toBe(0);
    await expect.poll(() => banner().textContent()).toBe("Focus:Work");

    await banner().click();
    await page().waitForURL(/\/focus$/);
    await main().getByRole("button", { name: "Stop focus" }).click();
    await main().getByRole("button", { name: "Start focus" }).waitFor();
    expect(await banner().count()).toBe(0);
    expect((await readLocalStorage(page())).focus).toBeUndefined();
  });

  it.each(["light", "dark"])("the focus screen in the %s theme has no accessibility violations, idle, choosing and running", async (theme) => {
    await openAsNewAccount("/focus", { prefix: "focus", seed, storage: { theme } });
    await main().getByRole("button", { name: "Start focus" }).waitFor();
    expect(await axeSummary(page())).toEqual([]);
    await main().getByRole("button", { name: "Start focus" }).click();
    const chooser = page().getByRole("dialog", { name: "Focus on" });
    await chooser.getByRole("button", { name: "Home" }).waitFor();
    expect(await axeSummary(page())).toEqual([]);
    await chooser.getByRole("button", { name: "Home" }).click();
    await main().getByRole("button", { name: "Stop focus" }).waitFor();
    await expect.poll(() => banner().textContent()).toBe("Focus:Home");
    expect(await axeSummary(page())).toEqual([]);
  });
});
