import { describe, expect, it } from "vitest";
import { apiJson, type ApiRequest } from "./support/api";
import { axeSummary } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { dateKey, daysFromNow, mondayKey, plusDays } from "./support/dates";
import type { Account } from "./support/service";

const { page, service, openAsNewAccount } = useBrowserSession();

const TODAY = dateKey(new Date());
const THIS_WEEK = mondayKey(new Date());
const LAST_WEEK = mondayKey(daysFromNow(-7));
const LAST_WEDNESDAY = dateKey(plusDays(new Date(`${LAST_WEEK}T12:00:00`), 2));

function api<T>(account: Account, path: string, request: ApiRequest = {}): Promise<T> {
  return apiJson<T>(service().api, account, path, { clientDate: TODAY, ...request });
}

/** A role made last week, so it counts among last week's roles. */
async function addRole(account: Account, name: string, color: string): Promise<string> {
  const role = await api<{ id: string }>(account, "/roles", {
    method: "POST",
    clientDate: LAST_WEDNESDAY,
    body: { name, iconName: "house", color, description: null, projects: [] },
  });
  return role.id;
}

/** A task of last week in one role, closed on last week's Wednesday when `done`. */
async function addLastWeekTask(account: Account, text: string, roleId: string, done = false): Promise<void> {
  const task = await api<Record<string, unknown> & { id: string }>(account, `/weeks/${LAST_WEEK}/goals`, {
    method: "POST",
    clientDate: LAST_WEDNESDAY,
    body: { roleIds: [roleId], lifeRoleId: roleId, projectId: null, text, priority: 0 },
  });
  if (done) {
    await api(account, `/weeks/goals/${task.id}`, { method: "PUT", clientDate: LAST_WEDNESDAY, body: { ...task, closedAt: LAST_WEDNESDAY } });
  }
}

async function storedText(account: Account, weekKey: string): Promise<string> {
  return (await api<{ text: string }>(account, `/reviews/${weekKey}`)).text;
}

/** Two roles and last week's three tasks: Work 1 of 2 achieved, Home 0 of 1. */
async function seedLastWeek(account: Account): Promise<void> {
  const work = await addRole(account, "Work", "#bfdbfe");
  const home = await addRole(account, "Home", "#fecaca");
  await addLastWeekTask(account, "Ship the report", work, true);
  await addLastWeekTask(account, "Plan the sprint", work);
  await addLastWeekTask(account, "Fix the sink", home);
}

const main = () => page().getByRole("main");
/** A page that loads its screen on a loaded machine may take more than the default second. */
const SLOW = { timeout: 20_000 };
const progressRows = () =>
  main()
    .getByTestId("role-progress")
    .locator("li")
    .evaluateAll((rows) => rows.map((row) => row.textContent?.trim()));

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

describe("weekly review", () => {
  it("last week's review is written, kept by the service, and listed with the week's progress per role", async () => {
    const account = await openAsNewAccount(`/review/${LAST_WEEK}`, { prefix: "review", seed: seedLastWeek });
    await expect.poll(progressRows, SLOW).toEqual(["Work1/2", "Home0/1"]);
    // A week without text opens ready for writing.
    const box = main().getByRole("textbox", { name: "How was your week?" });
    await box.waitFor();
    await box.pressSequentially("Shipped it, the sink waits");
    await main().getByRole("button", { name: "Save" }).click();
    await expect.poll(() => storedText(account, LAST_WEEK), SLOW).toBe("Shipped it, the sink waits");

    await page().reload();
    await main().getByText("Shipped it, the sink waits").waitFor();
    await expect.poll(progressRows, SLOW).toEqual(["Work1/2", "Home0/1"]);
    await main().getByRole("tab", { name: "Tasks" }).click();
    await main().getByRole("heading", { name: /No project\s*1\/3/ }).waitFor();

    await page().getByRole("banner").getByRole("link", { name: "Back" }).click();
    await page().waitForURL(/\/review\/?$/);
    const card = main().getByRole("link").filter({ hasText: "Shipped it, the sink waits" });
    await card.waitFor();
    // The list starts at this week, which has no text yet, and ends at the earliest review.
    expect(await main().getByRole("link").count()).toBe(2);
    await expect.poll(() => main().getByRole("link").first().textContent(), SLOW).toContain("Write it down →");
    await card.press("Enter");
    await page().waitForURL(new RegExp(`/review/${LAST_WEEK}$`));
  });

  it("text typed and left without saving reaches the service", async () => {
    const account = await openAsNewAccount(`/review/${THIS_WEEK}`, { prefix: "review" });
    const box = main().getByRole("textbox", { name: "How was your week?" });
    await box.waitFor();
    // The current week's page has no button to the current week.
    expect(await page().getByRole("banner").getByRole("link", { name: "This week" }).count()).toBe(0);
    await box.pressSequentially("Half a thought");
    await page().getByRole("banner").getByRole("link", { name: "Back" }).click();
    await expect.poll(() => storedText(account, THIS_WEEK), SLOW).toBe("Half a thought");
    await main().getByText("Half a thought").waitFor();
  });

  it("a day inside a week opens that week under its Monday, and a key that names no day shows there is no such week", async () => {
    const asked: string[] = [];
    page().on("request", (request) => {
      const path = new URL(request.url()).pathname;
      if (path.includes("/reviews/") || path.includes("/weeks/")) asked.push(path);
    });
    await openAsNewAccount(`/review/${LAST_WEDNESDAY}`, { prefix: "review" });
    await page().waitForURL(new RegExp(`/review/${LAST_WEEK}$`), SLOW);
    await main().getByRole("textbox", { name: "How was your week?" }).waitFor(SLOW);
    // The Wednesday's key never reaches the service.
    expect(asked.filter((path) => path.includes(LAST_WEDNESDAY))).toEqual([]);

    for (const key of ["not-a-week", "2026-02-30"]) {
      await page().goto(`${service().origin}/review/${key}`);
      await main().getByText("There is no such week").waitFor(SLOW);
      expect(page().url()).toMatch(new RegExp(`/review/${key}$`));
      await page().getByRole("banner").getByRole("link", { name: "Back" }).waitFor();
    }
  });

  it("long unbroken texts scroll neither the review list nor a review week sideways", async () => {
    const long = "Unbroken".repeat(40);
    const account = await openAsNewAccount(`/review/${LAST_WEEK}`, {
      prefix: "review",
      seed: async (a) => {
        const role = await addRole(a, long, "#bfdbfe");
        await addLastWeekTask(a, long, role, true);
      },
    });
    await api(account, `/reviews/${LAST_WEEK}`, { method: "PUT", body: { text: long, roleRatings: [] } });
    await page().reload();
    await main().getByTestId("role-progress").waitFor(SLOW);
    await main().getByText(long).first().waitFor(SLOW);
    const views = [
      async () => undefined,
      async () => {
        await main().getByRole("tab", { name: "Tasks" }).click();
        await main().getByRole("heading", { name: /No project/ }).waitFor();
      },
      async () => {
        await page().goto(`${service().origin}/review`);
        await main().getByText(long).waitFor(SLOW);
      },
    ];
    for (const show of views) {
      await show();
      for (const width of [420, 900, 1280]) {
        await page().setViewportSize({ width, height: 800 });
        await expect.poll(sidewaysScrollers).toEqual([]);
      }
    }
  });

  it.each(["light", "dark"])("the review list and a review week in the %s theme have no accessibility violations", async (theme) => {
    const account = await openAsNewAccount(`/review/${LAST_WEEK}`, { prefix: "review", storage: { theme }, seed: seedLastWeek });
    await api(account, `/reviews/${LAST_WEEK}`, { method: "PUT", body: { text: "- [x] shipped\n- [ ] **sink**", roleRatings: [] } });
    await page().reload();
    await main().getByTestId("role-progress").waitFor();
    await main().getByRole("checkbox", { name: "shipped" }).waitFor();
    expect(await axeSummary(page())).toEqual([]);
    await main().getByRole("tab", { name: "Tasks" }).click();
    await main().getByText("Fix the sink").waitFor();
    expect(await axeSummary(page())).toEqual([]);

    await page().goto(`${service().origin}/review`);
    await main().getByText("sink").waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });
});
