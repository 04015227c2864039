import { randomUUID } from "node:crypto";
import { describe, expect, it } from "vitest";
import { apiJson } from "./support/api";
import { axeSummary, networkQuiet } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { dateKey, mondayKey } from "./support/dates";
import type { Account } from "./support/service";

const { page, service, openAsNewAccount } = useBrowserSession();

interface StoredTag {
  id: string;
  name: string;
  kind: number;
  taskCount: number;
  noteCount: number;
}

const main = () => page().getByRole("main");

function signedIn(path: string, options: { storage?: Record<string, string>; seed?: (account: Account) => Promise<void> } = {}) {
  return openAsNewAccount(path, { prefix: "tags", ...options });
}

/** A task of this week; tags are given by an update, as the editor gives them. */
async function addTask(account: Account, text: string, tagIds: string[] = []): Promise<{ id: string }> {
  const clientDate = dateKey(new Date());
  const task = await apiJson<{ id: string }>(service().api, account, `/weeks/${mondayKey(new Date())}/goals`, {
    method: "POST",
    clientDate,
    body: { text, roleIds: [], lifeRoleId: null, projectId: null },
  });
  if (tagIds.length > 0) await apiJson(service().api, account, `/weeks/goals/${task.id}`, { method: "PUT", clientDate, body: { tagIds } });
  return task;
}

function addNote(account: Account, text: string, tagIds: string[]): Promise<unknown> {
  return apiJson(service().api, account, "/notes", {
    method: "POST",
    body: { id: randomUUID(), text, lifeRoleId: null, projectId: null, tagIds },
  });
}

function addTag(account: Account, name: string, kind: number): Promise<StoredTag> {
  return apiJson<StoredTag>(service().api, account, "/tags", { method: "POST", body: { name, kind } });
}

const storedTags = (account: Account) => apiJson<StoredTag[]>(service().api, account, "/tags");

/** The names of the tags held in the page's saved cache. */
function savedTagNames(): Promise<string[]> {
  return page().evaluate(
    () =>
      new Promise<string[]>((resolve) => {
        const open = indexedDB.open("orbela");
        open.onerror = () => resolve([]);
        open.onsuccess = () => {
          const get = open.result.transaction("cache").objectStore("cache").get("query-client");
          get.onsuccess = () => {
            const queries: { queryKey: unknown[]; state: { data?: unknown } }[] = get.result?.state?.queries ?? [];
            const list = queries.find((q) => q.queryKey.length === 1 && q.queryKey[0] === "tags");
            resolve(Array.isArray(list?.state.data) ? list.state.data.map((tag: { name: string }) => tag.name) : []);
            open.result.close();
          };
          get.onerror = () => resolve([]);
        };
      }),
  );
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

describe("tags", () => {
  it("a person tag made in the task editor filters /tasks and gathers the task and a note on its page", async () => {
    let task: { id: string } | undefined;
    const account = await signedIn("/tasks", {
      seed: async (a) => {
        task = await addTask(a, "Call Anna");
        await addTask(a, "Call the bank");
      },
    });
    await main().getByRole("button", { name: /Call the bank/ }).first().waitFor();
    // No tags yet: no tag filter.
    expect(await main().getByRole("button", { name: "Tag", exact: true }).count()).toBe(0);

    await main().getByRole("button", { name: /Call Anna/ }).first().click();
    const editor = page().getByRole("dialog", { name: "Call Anna" });
    await editor.getByRole("button", { name: "Add..." }).click();
    await page().getByRole("menuitem", { name: "Tag" }).click();
    const search = page().getByRole("textbox", { name: "Search or create..." });
    await search.fill("Anna");
    await page().getByRole("button", { name: "Person" }).click();
    await editor.getByRole("button", { name: "Tag: Anna" }).waitFor();
    await expect.poll(async () => (await search.inputValue())).toBe("");

    const [anna] = await storedTags(account);
    expect(anna).toMatchObject({ name: "Anna", kind: 1 });
    await expect
      .poll(async () => {
        const open = await apiJson<{ goals: { id: string; tagIds: string[] }[] }>(service().api, account, "/roles/goals?closed=false");
        return open.goals.find((t) => t.id === task?.id)?.tagIds;
      })
      .toEqual([anna.id]);
    await page().keyboard.press("Escape");
    await page().keyboard.press("Escape");
    await editor.waitFor({ state: "detached" });

    await main().getByRole("button", { name: "Tag", exact: true }).click();
    await page().getByRole("menuitemradio", { name: "Anna" }).or(page().getByRole("menuitem", { name: "Anna" })).click();
    await main().getByRole("button", { name: "#Anna" }).waitFor();
    await expect.poll(() => main().getByRole("button", { name: /Call the bank/ }).count()).toBe(0);
    await main().getByRole("button", { name: /Call Anna/ }).first().waitFor();

    await addNote(account, "Anna likes **tulips**", [anna.id]);
    await page().goto(`${service().origin}/tags`);
    await networkQuiet(page());
    await main().getByRole("heading", { name: "People" }).waitFor();
    const row = main().getByRole("link", { name: /Anna/ });
    // The list restored from the saved cache is not stale by age; the window regaining the focus fetches it
    // again, and the note made elsewhere counts.
    await row.waitFor();
    await page().evaluate(() => window.dispatchEvent(new Event("visibilitychange")));
    await expect.poll(() => row.textContent()).toBe("Anna2");
    await row.click();
    await page().waitForURL(/\/tags\/[^/]+$/);
    await main().getByRole("heading", { name: /Tasks/ }).waitFor();
    await main().getByRole("button", { name: /Call Anna/ }).waitFor();
    await main().getByRole("heading", { name: /Notes/ }).waitFor();
    await main().getByText("tulips").waitFor();
    expect(await main().getByRole("button", { name: /Call the bank/ }).count()).toBe(0);
  });

  it("tags and tag items made elsewhere show after a reload and after moving between screens", async () => {
    let anna: StoredTag | undefined;
    const account = await signedIn("/tags", {
      seed: async (a) => {
        anna = await addTag(a, "Anna", 1);
      },
    });
    const row = (name: string) => main().getByRole("link", { name: new RegExp(name) });
    await row("Anna").waitFor();
    // The list restored from the saved cache after the reload still holds Anna alone.
    await expect.poll(savedTagNames).toEqual(["Anna"]);
    await addTag(account, "Rome", 2);
    await page().reload();
    await row("Rome").waitFor();

    await addTag(account, "Bike", 0);
    await page().getByRole("navigation").getByRole("link", { name: "Tasks" }).click();
    await page().waitForURL(/\/tasks$/);
    await page().getByRole("navigation").getByRole("link", { name: "Tags" }).click();
    await row("Bike").waitFor();

    await row("Anna").click();
    await main().getByText("Nothing with this tag yet").waitFor();
    await addTask(account, "Call Anna", [anna!.id]);
    await page().goBack();
    await row("Anna").click();
    await main().getByText("Call Anna").waitFor();
  });

  it("renaming a tag to a name another tag holds keeps the old name and tells the user it failed", async () => {
    let rome: StoredTag | undefined;
    await signedIn("/tags", {
      seed: async (a) => {
        await addTag(a, "Milan", 2);
        rome = await addTag(a, "Rome", 2);
      },
    });
    await main().getByRole("link", { name: "Rome" }).click();
    await page().getByRole("banner").getByRole("button", { name: "More" }).click();
    await page().getByRole("menuitem", { name: "Edit tag" }).click();
    const dialog = page().getByRole("dialog", { name: "Edit tag" });
    await dialog.getByRole("textbox").fill("milan");
    await dialog.getByRole("button", { name: "Save" }).click();
    // The failure toast names the refused write.
    await page().getByRole("alert").locator('[title="Failed to update tag"]').waitFor();
    await page().getByRole("banner").getByRole("heading", { name: "Rome" }).waitFor();
    expect(rome?.name).toBe("Rome");
  });

  it("a long unbroken name scrolls neither the tags screen nor the tag's page sideways", async () => {
    const long = "Unbroken".repeat(40);
    let tag: StoredTag | undefined;
    await signedIn("/tags", {
      seed: async (a) => {
        tag = await addTag(a, long, 1);
        await addTask(a, long, [tag.id]);
        await addNote(a, long, [tag.id]);
      },
    });
    await main().getByRole("link", { name: new RegExp(long) }).waitFor();
    for (const path of ["/tags", `/tags/${tag?.id}`]) {
      if (path !== "/tags") {
        await page().goto(`${service().origin}${path}`);
        await main().getByRole("heading", { name: /Notes/ }).waitFor();
      }
      for (const width of [420, 900, 1280]) {
        await page().setViewportSize({ width, height: 800 });
        await expect.poll(sidewaysScrollers).toEqual([]);
      }
    }
  });

  it.each(["light", "dark"])("the tags screen and a tag page in the %s theme have no accessibility violations", async (theme) => {
    let anna: StoredTag | undefined;
    await signedIn("/tags", {
      storage: { theme },
      seed: async (account) => {
        anna = await addTag(account, "Anna", 1);
        await addTag(account, "Rome", 2);
        await addTag(account, "urgent", 0);
        await addTask(account, "Call Anna", [anna.id]);
        await addNote(account, "- [ ] bring flowers\n\nAnna likes **tulips**", [anna.id]);
      },
    });
    await main().getByRole("heading", { name: "Places" }).waitFor();
    expect(await axeSummary(page())).toEqual([]);

    await page().goto(`${service().origin}/tags/${anna?.id}`);
    await main().getByText("tulips").waitFor();
    await main().getByRole("button", { name: /Call Anna/ }).waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });
});
