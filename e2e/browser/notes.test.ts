import { randomUUID } from "node:crypto";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { apiJson } from "./support/api";
import { axeSummary, openWithStorage, signedInStorage } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { createAccount, type Account } from "./support/service";
import { serveStatic } from "./support/static-server";

// Each test starts its own service: the offline test stops it and starts it again on the same data.
const { page, context, service, webDir, startService } = useBrowserSession({ sharedService: false });

interface StoredNote {
  id: string;
  text: string;
}

const main = () => page().getByRole("main");
const header = () => page().getByRole("banner");
const noteDialog = () => page().getByRole("dialog", { name: "Notes" });
const cards = () => main().locator("button[aria-describedby]");

async function storedNotes(account: Account): Promise<string[]> {
  return (await apiJson<StoredNote[]>(service().api, account, "/notes")).map((n) => n.text);
}

async function cardTexts(): Promise<string[]> {
  return cards().evaluateAll((buttons) => buttons.map((b) => b.getAttribute("aria-label") ?? ""));
}

/** Types the text into the open note's editor and commits it, then closes the dialog. */
async function writeAndClose(p: Page, text: string): Promise<void> {
  const editor = noteDialog().getByRole("textbox", { name: "Write a note..." });
  await editor.click();
  await p.keyboard.press("Control+A");
  await p.keyboard.type(text);
  await p.keyboard.press("Control+Enter");
  await noteDialog().getByText(text).waitFor();
  await p.keyboard.press("Escape");
  await noteDialog().waitFor({ state: "detached" });
}

/** Creates notes through the service and opens the notes screen signed in. */
async function openWithNotes(texts: string[]): Promise<Account> {
  await startService();
  const account = await createAccount(service().api, "notes");
  for (const text of texts) {
    await apiJson(service().api, account, "/notes", {
      method: "POST",
      body: { id: randomUUID(), text, lifeRoleId: null, projectId: null, sortOrder: 0, tagIds: [] },
    });
  }
  await openWithStorage(page(), service().origin, "/notes", signedInStorage(account));
  return account;
}

async function editNote(p: Page, from: string, to: string): Promise<void> {
  await main().getByRole("button", { name: from, exact: true }).click();
  await noteDialog().getByRole("button", { name: "Edit" }).click();
  await writeAndClose(p, to);
}

/** The notes writes waiting in the page's saved cache. */
function savedWrites(p: Page): Promise<number> {
  return p.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const open = indexedDB.open("orbela");
        open.onerror = () => resolve(-1);
        open.onsuccess = () => {
          const get = open.result.transaction("cache").objectStore("cache").get("query-client");
          get.onsuccess = () => {
            resolve((get.result?.state?.mutations ?? []).length);
            open.result.close();
          };
          get.onerror = () => resolve(-1);
        };
      }),
  );
}

describe("notes", () => {
  it("written, edited and deleted with the service stopped, they survive a reload and arrive once, in order, when it answers", async () => {
    // The page comes from its own origin so it stays loadable while the service is down.
    const site = await serveStatic(webDir());
    try {
      await startService({ extraArgs: ["--allow-origin", site.origin] });
      const account = await createAccount(service().api, "notes");
      await openWithStorage(page(), site.origin, "/notes", signedInStorage(account));
      await main().getByText("No notes yet").waitFor();
      await service().stop();

      await main().getByRole("button", { name: "New note" }).click();
      await writeAndClose(page(), "First note");
      // The first write found no service: the header says so, and nothing was reported as failed.
      await header().getByText("Offline").waitFor();
      for (const text of ["Second note", "Third note"]) {
        await header().getByRole("button", { name: "Add" }).click();
        await writeAndClose(page(), text);
      }
      await editNote(page(), "Second note", "Second note edited");
      await main().getByRole("button", { name: "Third note", exact: true }).click();
      await noteDialog().getByRole("button", { name: "More" }).click();
      await page().getByRole("menuitem", { name: "Delete" }).click();
      await page().getByRole("alertdialog").getByRole("button", { name: "Delete" }).click();
      await expect.poll(cardTexts, { timeout: 10_000 }).toEqual(["Second note edited", "First note"]);
      expect(await page().getByText("Failed to").count()).toBe(0);

      // Five writes wait: three creates, the edit and the delete. The page is reloaded, still without service.
      await expect.poll(() => savedWrites(page()), { timeout: 10_000 }).toBe(5);
      await page().reload();
      await expect.poll(cardTexts, { timeout: 15_000 }).toEqual(["Second note edited", "First note"]);
      await header().getByText("Offline").waitFor({ timeout: 30_000 });
      expect(await storedNotes(account).catch(() => "unreachable")).toBe("unreachable");

      await startService(service().options);
      // The next ping finds the service; the writes go out in order.
      await expect.poll(() => storedNotes(account), { timeout: 45_000, interval: 1000 }).toEqual(["Second note edited", "First note"]);
      const trash = await apiJson<unknown>(service().api, account, "/trash");
      expect(JSON.stringify(trash)).toContain("Third note");
      await header().getByText("Offline").waitFor({ state: "detached", timeout: 30_000 });
      await expect.poll(() => savedWrites(page()), { timeout: 10_000 }).toBe(0);

      await page().reload();
      await expect.poll(cardTexts, { timeout: 15_000 }).toEqual(["Second note edited", "First note"]);
      await page().waitForTimeout(2000);
      expect(await cardTexts()).toEqual(["Second note edited", "First note"]);
      expect(await storedNotes(account)).toEqual(["Second note edited", "First note"]);
    } finally {
      await site.close();
    }
  });

  it("a note written online and edited at once keeps the edit, though the answer to its creation comes later", async () => {
    await startService();
    const account = await createAccount(service().api, "notes");
    // Every creation is answered late, after the edit below has been made.
    await page().route("**/api/notes", async (route) => {
      if (route.request().method() === "POST") await new Promise((resolve) => setTimeout(resolve, 2500));
      await route.continue();
    });
    await openWithStorage(page(), service().origin, "/notes", signedInStorage(account));
    await main().getByRole("button", { name: "New note" }).click();
    const editor = noteDialog().getByRole("textbox", { name: "Write a note..." });
    await editor.click();
    await page().keyboard.type("Buy milk");
    await page().keyboard.press("Control+Enter");
    await noteDialog().getByRole("button", { name: "Edit" }).click();
    await editor.click();
    await page().keyboard.press("End");
    await page().keyboard.type(" and bread");
    await page().keyboard.press("Control+Enter");
    await noteDialog().getByText("Buy milk and bread").waitFor();
    await page().keyboard.press("Escape");

    await expect.poll(() => storedNotes(account), { timeout: 20_000 }).toEqual(["Buy milk and bread"]);
    await page().waitForTimeout(1500);
    expect(await cardTexts()).toEqual(["Buy milk and bread"]);
    await page().reload();
    await expect.poll(cardTexts, { timeout: 20_000 }).toEqual(["Buy milk and bread"]);
  });

  it("keys typed at once into a new note are kept while the editor's code is still on its way, and the editor goes on from them", async () => {
    await startService();
    const account = await createAccount(service().api, "notes");
    let release = () => {};
    const held = new Promise<void>((resolve) => {
      release = resolve;
    });
    await page().route(/\/assets\/rich-edit-area-[^/]*\.js$/, async (route) => {
      await held;
      await route.continue();
    });
    await openWithStorage(page(), service().origin, "/notes", signedInStorage(account));
    await main().getByRole("button", { name: "New note" }).click();
    await page().keyboard.type("Call Anna");
    release();
    await noteDialog().getByRole("toolbar").waitFor();
    await page().keyboard.type(" today");
    await page().keyboard.press("Control+Enter");
    await expect.poll(() => storedNotes(account), { timeout: 20_000 }).toEqual(["Call Anna today"]);
  });

  it("with a new note's editor open, one click on Add tag opens the tag picker", async () => {
    await openWithNotes([]);
    await main().getByRole("button", { name: "New note" }).click();
    await noteDialog().getByRole("toolbar").waitFor();
    await noteDialog().getByRole("button", { name: "Add tag" }).click();
    await page().getByPlaceholder("Search or create...").waitFor({ timeout: 5000 });
  });

  it("a rendered note keeps its footnote links in the dialog and shows a script link as plain text", async () => {
    const filler = Array.from({ length: 40 }, (_, i) => `Line ${i + 1}`).join("\n\n");
    await openWithNotes([`Claim[^1] and [run](javascript:alert(1))\n\n${filler}\n\n[^1]: The source`]);
    await cards().first().click();
    const url = page().url();
    await noteDialog().getByText("run", { exact: true }).waitFor();
    expect(await noteDialog().getByRole("link", { name: "run" }).count()).toBe(0);
    await noteDialog().getByRole("link", { name: "1", exact: true }).click();
    const footnote = noteDialog().getByRole("listitem").filter({ hasText: "The source" });
    const inView = () =>
      footnote.evaluate((item) => {
        const box = item.getBoundingClientRect();
        return box.top >= 0 && box.bottom <= window.innerHeight;
      });
    await expect.poll(inView, { timeout: 5000 }).toBe(true);
    expect(page().url()).toBe(url);
    expect(context().pages()).toHaveLength(1);
    await noteDialog().waitFor();
  });

  it("a note that ends with a code block is written on after it with Control+End", async () => {
    const account = await openWithNotes(["```\ncode\n```"]);
    await cards().first().click();
    await noteDialog().getByRole("button", { name: "Edit" }).click();
    await noteDialog().getByRole("toolbar").waitFor();
    await page().keyboard.press("Control+End");
    await page().keyboard.type("after");
    await page().keyboard.press("Control+Enter");
    await expect.poll(() => storedNotes(account), { timeout: 20_000 }).toEqual(["```\ncode\n```\n\nafter"]);
  });

  it.each(["light", "dark"])("the notes screen with cards and the note dialog in the %s theme has no accessibility violations", async (theme) => {
    await startService();
    const account = await createAccount(service().api, "notes");
    const role = await apiJson<{ id: string }>(service().api, account, "/roles", {
      method: "POST",
      body: { name: "Family", iconName: "house", color: "#fecaca", description: null, projects: [] },
    });
    const tag = await apiJson<{ id: string }>(service().api, account, "/tags", { method: "POST", body: { name: "Anna", kind: 1 } });
    for (const [text, lifeRoleId, tagIds] of [
      ["A quote: **less is more**\n\n- [ ] ask about it", role.id, [tag.id]],
      ["Idea for the [garden](https://example.com)", null, []],
    ] as const) {
      await apiJson(service().api, account, "/notes", {
        method: "POST",
        body: { id: randomUUID(), text, lifeRoleId, projectId: null, sortOrder: 0, tagIds },
      });
    }
    await openWithStorage(page(), service().origin, "/notes", signedInStorage(account, { theme }));
    await expect.poll(() => cards().count(), { timeout: 20_000 }).toBe(2);
    await main().getByRole("searchbox").fill("idea");
    await expect.poll(() => cards().count(), { timeout: 10_000 }).toBe(1);
    expect(await axeSummary(page())).toEqual([]);

    await cards().first().click();
    await noteDialog().getByRole("button", { name: "Edit" }).waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });
});
