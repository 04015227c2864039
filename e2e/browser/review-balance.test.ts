import { describe, expect, it } from "vitest";
import { apiJson, type ApiRequest } from "./support/api";
import { axeSummary } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import type { Account } from "./support/service";

const { page, openAsNewAccount, service } = useBrowserSession();

/** The page's clock stands on Wednesday 17 June 2026; the review is of the week before, begun on 8 June. */
const NOW = new Date(2026, 5, 17, 12, 0);
const REVIEWED = "2026-06-08";
const WEEK_BEFORE = "2026-06-01";
const SLOW = { timeout: 20_000 };

function api<T>(account: Account, path: string, request: ApiRequest = {}): Promise<T> {
  return apiJson<T>(service().api, account, path, { clientDate: "2026-03-02", ...request });
}

async function addRole(account: Account, name: string, color: string): Promise<string> {
  return (await api<{ id: string }>(account, "/roles", { method: "POST", body: { name, iconName: "house", color, description: null, projects: [] } })).id;
}

type Block = { date: string; time: string | null; durationMinutes: number; completed?: boolean };

async function addTask(account: Account, weekKey: string, text: string, roleIds: string[], blocks: Block[]): Promise<void> {
  const task = await api<{ id: string }>(account, `/weeks/${weekKey}/goals`, {
    method: "POST",
    clientDate: weekKey,
    body: { roleIds, lifeRoleId: roleIds[0] ?? null, projectId: null, text, priority: 0 },
  });
  for (const block of blocks) {
    await api(account, `/weeks/goals/${task.id}/bindings`, { method: "POST", clientDate: weekKey, body: block });
  }
}

/**
 * Worked out by hand for the week of 8 June:
 * Work — Mon 09:00–11:00 (done) and 10:00–11:00 overlapping it: 2 h; Tue 14:00 with no length: 0.5 h;
 *        Wed 09:00–10:30 shared with Home (done): 1.5 h. Planned 4 h, completed 3.5 h.
 * Home — the shared 1.5 h (done) and Sun 23:30 for an hour; an all-day binding takes no time. Planned 2.5 h,
 *        completed 1.5 h.
 * The week of 1 June: Work 1 h. Every other of the twelve weeks: nothing.
 */
async function seed(account: Account): Promise<void> {
  const work = await addRole(account, "Work", "#bfdbfe");
  const home = await addRole(account, "Home", "#fecaca");
  await addTask(account, REVIEWED, "Write the report", [work], [
    { date: "2026-06-08", time: "09:00", durationMinutes: 120, completed: true },
    { date: "2026-06-08", time: "10:00", durationMinutes: 60 },
    { date: "2026-06-09", time: "14:00", durationMinutes: 0 },
  ]);
  await addTask(account, REVIEWED, "Plan the move", [work, home], [{ date: "2026-06-10", time: "09:00", durationMinutes: 90, completed: true }]);
  await addTask(account, REVIEWED, "Fix the sink", [home], [
    { date: "2026-06-11", time: null, durationMinutes: 0 },
    { date: "2026-06-14", time: "23:30", durationMinutes: 60 },
  ]);
  await addTask(account, WEEK_BEFORE, "Old sprint", [work], [{ date: "2026-06-02", time: "10:00", durationMinutes: 60 }]);
}

const balance = () => page().getByTestId("role-balance");
const rowsOf = (testId: string) =>
  balance()
    .getByTestId(testId)
    .locator("tbody tr")
    .evaluateAll((rows) => rows.map((row) => [...row.children].map((cell) => cell.textContent?.trim())));

describe("the review's hours per role", () => {
  it("shows the week's planned and completed hours per role and twelve weeks of them as a chart and a table", async () => {
    await page().clock.install({ time: NOW });
    await openAsNewAccount(`/review/${REVIEWED}`, { prefix: "balance", seed });
    await expect.poll(() => rowsOf("role-hours"), SLOW).toEqual([
      ["Work", "4 h", "3.5 h"],
      ["Home", "2.5 h", "1.5 h"],
    ]);

    const weeks = await rowsOf("balance-table");
    expect(weeks).toHaveLength(12);
    expect(weeks[0]).toEqual(["Mar 23", "0 h", "0 h"]);
    expect(weeks.slice(-2)).toEqual([
      ["Jun 1", "1 h", "0 h"],
      ["Jun 8", "4 h", "2.5 h"],
    ]);

    // The bars stack the same numbers: Work's part of the reviewed week is 4 / 2.5 times Home's.
    const bar = (week: string, role: string) =>
      balance().locator(`[data-testid=balance-chart] g[data-week="${week}"] rect[data-role="${role}"]`).getAttribute("height");
    const roleIds = await balance().locator("[data-testid=balance-chart] rect").evaluateAll((rects) => [...new Set(rects.map((r) => r.getAttribute("data-role")))]);
    expect(roleIds).toHaveLength(2);
    const [work, home] = roleIds as string[];
    const workHeight = Number(await bar(REVIEWED, work));
    const homeHeight = Number(await bar(REVIEWED, home));
    expect(workHeight / homeHeight).toBeCloseTo(4 / 2.5, 5);
    expect(Number(await bar(WEEK_BEFORE, work)) / workHeight).toBeCloseTo(1 / 4, 5);
    expect(await balance().locator(`[data-testid=balance-chart] g[data-week="${WEEK_BEFORE}"] rect`).count()).toBe(1);

    const toggle = balance().getByRole("button", { name: "Show as table" });
    await toggle.focus();
    await page().keyboard.press("Enter");
    await expect.poll(() => balance().getByTestId("balance-chart").count()).toBe(0);
    expect(await balance().getByRole("table", { name: "Planned hours per role, last 12 weeks" }).isVisible()).toBe(true);
    await balance().getByRole("button", { name: "Show as chart" }).click();
    await balance().getByTestId("balance-chart").waitFor();
  });

  it.each(["light", "dark"])("the hours and the chart have no accessibility violations in the %s theme", async (theme) => {
    await page().clock.install({ time: NOW });
    await openAsNewAccount(`/review/${REVIEWED}`, { prefix: "balance", storage: { theme }, seed });
    await balance().getByTestId("balance-chart").waitFor(SLOW);
    expect(await axeSummary(page(), "[data-testid=role-balance]")).toEqual([]);
    await balance().getByRole("button", { name: "Show as table" }).click();
    await balance().getByRole("table", { name: "Planned hours per role, last 12 weeks" }).waitFor();
    expect(await axeSummary(page(), "[data-testid=role-balance]")).toEqual([]);
  });
});
