import { describe, expect, it } from "vitest";
import { apiJson } from "./support/api";
import { axeSummary } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { dateKey, plusDays } from "./support/dates";
import type { Account } from "./support/service";

const { page, service, openAsNewAccount } = useBrowserSession();

interface ApiAmbition {
  id: string;
  title: string;
  stage: number;
  deadline: string | null;
  outcome: string | null;
  plan: string | null;
  completedAt: string | null;
}

const api = <T>(account: Account, path: string, method = "GET", body?: unknown) =>
  apiJson<T>(service().api, account, path, { method, body, clientDate: dateKey(new Date()) });

async function addAmbition(account: Account, fields: Partial<ApiAmbition> & { lifeRoleId?: string | null }): Promise<ApiAmbition> {
  const body = { title: "", description: null, stage: 1, deadline: null, outcome: null, obstacle: null, plan: null, lifeRoleId: null, ...fields };
  return api<ApiAmbition>(account, "/ambitions", "POST", body);
}

const stored = async (account: Account) => api<ApiAmbition[]>(account, "/ambitions");
const main = () => page().getByRole("main");
const goalsSection = () => main().getByRole("region", { name: "Goals" });
const dreamsSection = () => main().getByRole("region", { name: "Dreams" });

async function addFromMenu(item: "New goal" | "New dream", title: string): Promise<void> {
  await page().getByRole("banner").getByRole("button", { name: "Add" }).click();
  await page().getByRole("menuitem", { name: item }).click();
  const dialog = page().getByRole("dialog", { name: item });
  await dialog.getByRole("textbox").fill(title);
  await dialog.getByRole("button", { name: "Add" }).click();
  await page().getByRole("dialog", { name: title }).waitFor();
}

async function chooseFromMore(dialogName: string, item: string): Promise<void> {
  await page().getByRole("dialog", { name: dialogName }).getByRole("button", { name: "More" }).click();
  await page().getByRole("menuitem", { name: item }).click();
}

async function answerWoop(dialogName: string, label: string, text: string): Promise<void> {
  const block = page().getByRole("dialog", { name: dialogName }).getByRole("region", { name: label });
  await block.getByRole("button", { name: "Edit" }).click();
  const editor = page().getByRole("textbox", { name: label });
  await editor.click();
  await page().keyboard.type(text);
  await page().keyboard.press("Control+Enter");
  await block.getByText(text).waitFor();
}

const shortDay = (date: Date) => new Intl.DateTimeFormat("en-US", { day: "numeric", month: "short" }).format(date);

/** The deadlines the page sent in its goal updates, in order. */
function sentDeadlines(): unknown[] {
  const sent: unknown[] = [];
  page().on("request", (request) => {
    if (request.method() === "PUT" && /\/api\/ambitions\/[^/]+$/.test(new URL(request.url()).pathname)) {
      sent.push((request.postDataJSON() as { deadline: unknown }).deadline);
    }
  });
  return sent;
}

/**
 * The page, its main area and any dialog when wider than the window lets them be, with both widths. Polled:
 * the layout follows a new window width a moment later (the sidebar folds away).
 */
const sidewaysScrollers = () =>
  page().evaluate(() =>
    [document.documentElement, ...document.querySelectorAll("main, [role=dialog]")]
      .filter((el) => el.scrollWidth > el.clientWidth)
      .map((el) => `${el.tagName.toLowerCase()} ${el.scrollWidth}>${el.clientWidth}`),
  );

describe("goals and dreams", () => {
  it("a goal with a deadline and WOOP answers is kept, completed into the archive with its date, and reopened", async () => {
    const account = await openAsNewAccount("/goals", { prefix: "goals" });
    await main().getByText("No goals yet. A goal is born from a dream — or add one yourself.").waitFor();
    expect(await page().title()).toBe("Goals & dreams — Orbela");

    await addFromMenu("New goal", "Run a marathon");
    const dialog = page().getByRole("dialog", { name: "Run a marathon" });
    await dialog.getByLabel("Deadline").fill("2030-03-01");
    await answerWoop("Run a marathon", "Outcome", "Finish under four hours");
    await answerWoop("Run a marathon", "Plan", "If it rains, then I run the treadmill");
    await expect
      .poll(async () => (await stored(account)).map(({ title, stage, deadline, outcome, plan }) => ({ title, stage, deadline, outcome, plan })))
      .toEqual([{ title: "Run a marathon", stage: 1, deadline: "2030-03-01", outcome: "Finish under four hours", plan: "If it rains, then I run the treadmill" }]);

    await page().keyboard.press("Escape");
    await page().waitForURL(`${service().origin}/goals`);
    await page().reload();
    const card = goalsSection().getByRole("button", { name: /Run a marathon/ });
    await card.waitFor();
    expect(await card.textContent()).toContain("Mar 1, 2030");
    // The WOOP line is written by the Markdown reader, which arrives when the first card shows it.
    await card.getByText("Finish under four hours").waitFor();
    await card.click();
    await goalsSection().getByText("If it rains, then I run the treadmill").waitFor();
    await goalsSection().getByRole("button", { name: "Edit" }).click();

    await chooseFromMore("Run a marathon", "Complete");
    await expect.poll(async () => (await stored(account))[0].stage).toBe(2);
    await page().keyboard.press("Escape");
    await goalsSection().getByText("No goals yet. A goal is born from a dream — or add one yourself.").waitFor();
    const archive = goalsSection().locator("summary");
    expect(await archive.textContent()).toBe("Archive1");
    await archive.click();
    const row = goalsSection().getByRole("button", { name: /Run a marathon/ });
    expect(await row.textContent()).toBe(`Run a marathon${shortDay(new Date())}`);

    await row.click();
    await chooseFromMore("Run a marathon", "Reopen");
    await expect.poll(async () => (await stored(account)).map((a) => [a.stage, a.completedAt])).toEqual([[1, null]]);
    await page().keyboard.press("Escape");
    await goalsSection().getByRole("button", { name: /Run a marathon/ }).waitFor();
    expect(await goalsSection().locator("summary").count()).toBe(0);
  });

  it("a dream is captured and turned into a goal", async () => {
    const account = await openAsNewAccount("/goals", { prefix: "goals" });
    await dreamsSection().getByText("No dreams yet — add the first one.").waitFor();
    await addFromMenu("New dream", "See Japan");
    await expect.poll(async () => (await stored(account)).map((a) => [a.title, a.stage])).toEqual([["See Japan", 0]]);
    const dialog = page().getByRole("dialog", { name: "See Japan" });
    expect(await dialog.getByLabel("Deadline").count()).toBe(0);
    await dialog.getByRole("button", { name: "Make it a goal" }).click();
    await dialog.getByLabel("Deadline").waitFor();
    await expect.poll(async () => (await stored(account))[0].stage).toBe(1);
    await page().keyboard.press("Escape");
    await goalsSection().getByRole("button", { name: /See Japan/ }).waitFor();
    await dreamsSection().getByText("No dreams yet — add the first one.").waitFor();
  });

  it("a stage change the service refuses is rolled back and reported by the failure toast", async () => {
    let goalId = "";
    const account = await openAsNewAccount("/goals", {
      prefix: "goals",
      seed: async (a) => void (goalId = (await addAmbition(a, { title: "Learn the harp" })).id),
    });
    await page().route("**/api/ambitions/*", (route) =>
      route.request().method() === "PUT" ? route.fulfill({ status: 500, body: "{}" }) : route.continue(),
    );
    await page().goto(`${service().origin}/goals?goal=${goalId}`);
    await chooseFromMore("Learn the harp", "Let go");
    const toast = page().getByRole("alert").filter({ hasText: "Could not save" });
    await toast.waitFor();
    await page().keyboard.press("Escape");
    await goalsSection().getByRole("button", { name: /Learn the harp/ }).waitFor();
    expect(await goalsSection().locator("summary").count()).toBe(0);
    expect((await stored(account))[0].stage).toBe(1);
  });

  it("a deadline typed with the keyboard is stored as typed, never as the partial dates on the way", async () => {
    let goalId = "";
    const account = await openAsNewAccount("/goals", {
      prefix: "goals",
      seed: async (a) => void (goalId = (await addAmbition(a, { title: "Run a marathon" })).id),
    });
    await goalsSection().getByRole("button", { name: /Run a marathon/ }).waitFor();
    const sent = sentDeadlines();
    await page().goto(`${service().origin}/goals?goal=${goalId}`);
    const field = page().getByRole("dialog", { name: "Run a marathon" }).getByLabel("Deadline");
    await field.click({ position: { x: 12, y: 10 } });
    // Month, day and year, as the English date field orders them.
    await page().keyboard.type("03152026");
    await page().keyboard.press("Tab");
    await expect.poll(async () => (await stored(account))[0].deadline).toBe("2026-03-15");
    expect(await field.inputValue()).toBe("2026-03-15");
    expect(sent).toEqual(["2026-03-15"]);
  });

  it("Escape in the title, a text editor or its link field leaves only that field, and the saved text stays", async () => {
    let goalId = "";
    const account = await openAsNewAccount("/goals", {
      prefix: "goals",
      seed: async (a) => void (goalId = (await addAmbition(a, { title: "Run a marathon", outcome: "Finish **strong**" })).id),
    });
    await goalsSection().getByRole("button", { name: /Run a marathon/ }).waitFor();
    await page().goto(`${service().origin}/goals?goal=${goalId}`);
    const dialog = page().getByRole("dialog", { name: "Run a marathon" });
    const outcome = dialog.getByRole("region", { name: "Outcome" });

    await outcome.getByRole("button", { name: "Edit" }).click();
    await page().getByRole("textbox", { name: "Outcome" }).click();
    await page().keyboard.type(" and smiling");
    await page().keyboard.press("Escape");
    await outcome.getByRole("button", { name: "Edit" }).waitFor();
    expect(await dialog.isVisible()).toBe(true);
    expect(await outcome.locator("strong").textContent()).toBe("strong");

    // The link field of the description's editor.
    await dialog.getByRole("button", { name: "Edit" }).first().click();
    const description = page().getByRole("textbox", { name: "Add a description..." });
    await description.click();
    await page().keyboard.type("Train four times a week");
    await dialog.getByRole("button", { name: "Link" }).click();
    const link = dialog.getByRole("textbox", { name: "Link" });
    await link.fill("https://example.org");
    await link.press("Escape");
    await link.waitFor({ state: "detached" });
    expect(await description.textContent()).toBe("Train four times a week");
    await page().keyboard.press("Control+Enter");
    await expect.poll(async () => (await stored(account))[0]).toMatchObject({ description: "Train four times a week", outcome: "Finish **strong**" });

    await dialog.getByRole("button", { name: "Run a marathon" }).click();
    await page().keyboard.type(" in Rome");
    await page().keyboard.press("Escape");
    await dialog.getByRole("button", { name: "Run a marathon" }).waitFor();
    expect(await dialog.isVisible()).toBe(true);

    // With no field being edited, Escape closes the dialog.
    await page().keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    expect((await stored(account))[0].title).toBe("Run a marathon");
    await goalsSection().getByRole("button", { name: /Run a marathon/ }).click();
    expect(await goalsSection().locator("strong").textContent()).toBe("strong");
  });

  it("a long unbroken title is cut with an ellipsis and no view of the screen scrolls sideways", async () => {
    const long = "Unbroken".repeat(40);
    let goalId = "";
    await openAsNewAccount("/goals", {
      prefix: "goals",
      seed: async (a) => {
        goalId = (await addAmbition(a, { title: long, outcome: long })).id;
        await addAmbition(a, { title: long, stage: 0 });
        await addAmbition(a, { title: long, stage: 2 });
      },
    });
    const card = goalsSection().getByRole("button", { name: new RegExp(long) }).first();
    await card.waitFor();
    await goalsSection().locator("summary").click();
    await card.click();
    for (const width of [420, 900, 1280]) {
      await page().setViewportSize({ width, height: 800 });
      const title = card.getByText(long, { exact: true });
      await expect.poll(() => title.evaluate((el) => [getComputedStyle(el).textOverflow, el.scrollWidth > el.clientWidth])).toEqual(["ellipsis", true]);
      await expect.poll(sidewaysScrollers).toEqual([]);
    }
    await page().goto(`${service().origin}/goals?goal=${goalId}`);
    await page().getByRole("dialog").getByRole("region", { name: "Outcome" }).waitFor();
    for (const width of [420, 900, 1280]) {
      await page().setViewportSize({ width, height: 800 });
      await expect.poll(sidewaysScrollers).toEqual([]);
    }
  });

  it.each(["light", "dark"])("the screen, its archive and the goal dialog in the %s theme have no accessibility violations", async (theme) => {
    let goalId = "";
    await openAsNewAccount("/goals", {
      prefix: "goals",
      storage: { theme },
      seed: async (a) => {
        const role = await api<{ id: string }>(a, "/roles", "POST", { name: "Health", iconName: "heart", color: "#fecaca", description: null, projects: [] });
        goalId = (await addAmbition(a, { title: "Run 10k", lifeRoleId: role.id, deadline: dateKey(plusDays(new Date(), -1)), outcome: "Feel **strong**" })).id;
        await addAmbition(a, { title: "" });
        const done = await addAmbition(a, { title: "Ship the book" });
        await api(a, `/ambitions/${done.id}`, "PUT", { title: "Ship the book", description: null, stage: 2, deadline: null, outcome: null, obstacle: null, plan: null, lifeRoleId: null });
        await addAmbition(a, { title: "See Japan", stage: 0, lifeRoleId: role.id });
      },
    });
    await dreamsSection().getByRole("button", { name: "See Japan" }).waitFor();
    await goalsSection().locator("summary").click();
    await goalsSection().getByRole("button", { name: /Run 10k/ }).click();
    expect(await axeSummary(page())).toEqual([]);
    await page().goto(`${service().origin}/goals?goal=${goalId}`);
    await page().getByRole("dialog", { name: "Run 10k" }).getByRole("region", { name: "Outcome" }).getByText("strong").waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });
});
