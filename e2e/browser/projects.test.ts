import type { Locator } from "playwright-core";
import { describe, expect, it } from "vitest";
import { apiJson } from "./support/api";
import { axeSummary, networkQuiet } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { dateKey } from "./support/dates";
import type { Account } from "./support/service";

const { page, service, openAsNewAccount } = useBrowserSession();

interface StoredProject {
  id: string;
  name: string;
  isPaused: boolean;
  completedAt: string | null;
  sortOrder: number;
}

const main = () => page().getByRole("main");
const banner = () => page().getByRole("banner");

function signedIn(path: string, options: { storage?: Record<string, string>; seed?: (account: Account) => Promise<void> } = {}) {
  return openAsNewAccount(path, { prefix: "projects", ...options });
}

function addProject(account: Account, name: string, fields: Partial<StoredProject> = {}): Promise<StoredProject> {
  return apiJson<StoredProject>(service().api, account, "/projects", {
    method: "POST",
    body: { name, description: null, roleIds: [], isPaused: false, startedAt: dateKey(new Date()), completedAt: null, ...fields },
  });
}

const storedProjects = (account: Account) => apiJson<StoredProject[]>(service().api, account, "/projects");

/** The names of the stored active projects by their positions. */
async function storedOrder(account: Account): Promise<string[]> {
  return (await storedProjects(account)).sort((a, b) => a.sortOrder - b.sortOrder).map((p) => p.name);
}

/** The names of the rows on the screen, top to bottom. */
function shownOrder(): Promise<string[]> {
  return main()
    .locator("tr[data-project-id]")
    .evaluateAll((rows) => rows.map((row) => row.getAttribute("aria-label") ?? ""));
}

async function centre(locator: Locator): Promise<{ x: number; y: number }> {
  const box = await locator.boundingBox();
  if (!box) throw new Error("not on screen");
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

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

describe("projects", () => {
  it("two new projects are reordered from the keyboard and with the mouse, and the order outlives a reload", async () => {
    const account = await signedIn("/projects");
    await main().getByText("No projects yet").waitFor();
    await main().getByRole("button", { name: "New Project" }).click();
    let dialog = page().getByRole("dialog", { name: "New Project" });
    await dialog.getByRole("textbox", { name: "Project name" }).fill("  Alpha ");
    await dialog.getByRole("button", { name: "Create" }).click();
    await main().getByRole("row", { name: "Alpha" }).waitFor();

    await banner().getByRole("button", { name: "Add" }).click();
    dialog = page().getByRole("dialog", { name: "New Project" });
    // The dialog opens empty again.
    await expect.poll(() => dialog.getByRole("textbox", { name: "Project name" }).inputValue()).toBe("");
    await dialog.getByRole("textbox", { name: "Project name" }).fill("Beta");
    await dialog.getByRole("button", { name: "Create" }).click();
    await main().getByRole("row", { name: "Beta" }).waitFor();
    await expect.poll(shownOrder).toEqual(["Alpha", "Beta"]);

    await banner().getByRole("button", { name: "Drag to reorder", exact: true }).click();
    // Keyboard: pick Beta up, move it up one row, drop it.
    await networkQuiet(page());
    const betaHandle = main().getByRole("button", { name: "Drag to reorder: Beta" });
    await betaHandle.focus();
    // The drag library measures the rows once a drag starts: each key waits for the one before to be taken.
    await page().keyboard.press("Space");
    await page().waitForTimeout(300);
    await page().keyboard.press("ArrowUp");
    await page().waitForTimeout(300);
    await page().keyboard.press("Space");
    await expect.poll(shownOrder).toEqual(["Beta", "Alpha"]);
    await expect.poll(() => storedOrder(account)).toEqual(["Beta", "Alpha"]);

    // Mouse: drag Alpha by its handle above Beta.
    await networkQuiet(page());
    const from = await centre(main().getByRole("button", { name: "Drag to reorder: Alpha" }));
    const to = await centre(main().getByRole("row", { name: "Beta" }));
    await page().mouse.move(from.x, from.y);
    await page().mouse.down();
    await page().mouse.move(from.x, from.y - 10, { steps: 4 });
    await page().mouse.move(from.x, to.y - 8, { steps: 12 });
    await page().mouse.up();
    await expect.poll(shownOrder).toEqual(["Alpha", "Beta"]);
    await expect.poll(() => storedOrder(account)).toEqual(["Alpha", "Beta"]);

    await page().reload();
    await main().getByRole("row", { name: "Beta" }).waitFor();
    expect(await shownOrder()).toEqual(["Alpha", "Beta"]);
  });

  it("a project page adds a task to the project, then pauses and completes the project", async () => {
    let garden: StoredProject | undefined;
    const account = await signedIn("/projects", {
      seed: async (a) => {
        garden = await addProject(a, "Garden");
      },
    });
    await main().getByRole("row", { name: "Garden" }).click();
    await page().waitForURL(/\/projects\/[^/]+$/);
    await expect.poll(() => page().title()).toBe("Garden — Orbela");

    await banner().getByRole("button", { name: "Add" }).click();
    const dialog = page().getByRole("dialog", { name: "New task" });
    await dialog.getByRole("textbox", { name: "What needs to be done?" }).fill("Buy seeds");
    await dialog.getByRole("button", { name: "Add" }).click();
    await dialog.waitFor({ state: "detached" });
    await main().getByRole("button", { name: /Buy seeds/ }).first().waitFor();
    const open = await apiJson<{ goals: { text: string; projectId: string | null }[] }>(service().api, account, "/roles/goals?closed=false");
    expect(open.goals.filter((task) => task.text === "Buy seeds").map((task) => task.projectId)).toEqual([garden?.id]);

    await main().getByRole("button", { name: "More" }).click();
    await page().getByRole("menuitem", { name: "Pause project" }).click();
    await expect.poll(async () => (await storedProjects(account))[0].isPaused).toBe(true);

    await main().getByRole("button", { name: "More" }).click();
    await page().getByRole("menuitem", { name: "Resume project" }).waitFor();
    await page().getByRole("menuitem", { name: "Complete project" }).click();
    await expect.poll(async () => (await storedProjects(account))[0].completedAt).toBe(dateKey(new Date()));
    await main().getByText(/Completed: /).waitFor();

    await main().getByRole("button", { name: "More" }).click();
    await page().getByRole("menuitem", { name: "Reopen project" }).waitFor();
    await page().keyboard.press("Escape");
  });

  it("a row dropped on a row of another status stays where it was; the paused mark stands before the name", async () => {
    const account = await signedIn("/projects", {
      seed: async (a) => {
        await addProject(a, "Garden");
        await addProject(a, "Kitchen");
        await addProject(a, "Tax return", { isPaused: true });
      },
    });
    await main().getByRole("row", { name: "Tax return" }).waitFor();
    expect(await main().getByRole("searchbox").or(main().getByRole("textbox")).first().getAttribute("placeholder")).toBe("Search projects…");
    const before = await storedOrder(account);
    await expect.poll(shownOrder).toEqual(["Garden", "Kitchen", "Tax return"]);

    const paused = main().getByRole("row", { name: "Tax return" });
    const [mark, name] = await Promise.all([paused.locator("svg").first().boundingBox(), paused.getByText("Tax return").boundingBox()]);
    expect(mark && name && mark.x + mark.width <= name.x && mark.y < name.y + name.height && mark.y + mark.height > name.y).toBe(true);

    await banner().getByRole("button", { name: "Drag to reorder", exact: true }).click();
    await networkQuiet(page());
    const reorders: string[] = [];
    page().on("request", (request) => {
      if (new URL(request.url()).pathname.endsWith("/projects/reorder")) reorders.push(request.postData() ?? "");
    });
    const from = await centre(main().getByRole("button", { name: "Drag to reorder: Garden" }));
    const to = await centre(paused);
    await page().mouse.move(from.x, from.y);
    await page().mouse.down();
    await page().mouse.move(from.x, from.y + 10, { steps: 4 });
    await page().mouse.move(from.x, to.y, { steps: 12 });
    await page().mouse.up();
    await networkQuiet(page());
    expect(reorders).toEqual([]);
    expect(await shownOrder()).toEqual(["Garden", "Kitchen", "Tax return"]);
    expect(await storedOrder(account)).toEqual(before);
  });

  it("a long unbroken name scrolls neither the projects screen nor its page sideways", async () => {
    const long = "Unbroken".repeat(40);
    let project: StoredProject | undefined;
    await signedIn("/projects", {
      seed: async (a) => {
        project = await addProject(a, long, { isPaused: true });
        await addProject(a, `${long}!`);
      },
    });
    await main().getByRole("row", { name: long, exact: true }).waitFor();
    for (const path of ["/projects", `/projects/${project?.id}`]) {
      if (path !== "/projects") {
        await page().goto(`${service().origin}${path}`);
        await main().getByRole("tab", { name: "Tasks" }).waitFor();
      }
      for (const width of [420, 900, 1280]) {
        await page().setViewportSize({ width, height: 800 });
        await expect.poll(sidewaysScrollers).toEqual([]);
      }
    }
  });

  it.each(["light", "dark"])("the projects screen and a project page in the %s theme have no accessibility violations", async (theme) => {
    let first: StoredProject | undefined;
    await signedIn("/projects", {
      storage: { theme },
      seed: async (account) => {
        first = await addProject(account, "Garden");
        await addProject(account, "Tax return", { isPaused: true });
        await addProject(account, "Old kitchen", { completedAt: dateKey(new Date()) });
      },
    });
    await main().getByRole("row", { name: "Old kitchen" }).waitFor();
    await banner().getByRole("button", { name: "Drag to reorder", exact: true }).click();
    await main().getByRole("button", { name: "Drag to reorder: Garden" }).waitFor();
    expect(await axeSummary(page())).toEqual([]);

    await page().goto(`${service().origin}/projects/${first?.id}`);
    await main().getByRole("tab", { name: "Tasks" }).waitFor();
    await main().getByText(/Started: /).waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });
});
