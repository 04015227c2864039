import type { Locator } from "playwright-core";
import { describe, expect, inject, it } from "vitest";
import { apiJson } from "./support/api";
import { axeSummary, openWithStorage, readLocalStorage, signedInStorage } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { freePort } from "./support/ports";
import { createAccount, startService, type Account } from "./support/service";
import { ensureWebBuild } from "./support/web-build";

const { page, service, openAsNewAccount } = useBrowserSession();

interface StoredKey {
  id: string;
  name: string;
  prefix: string;
  lastUsedAt: string | null;
}

const storedKeys = (account: Account) => apiJson<StoredKey[]>(service().api, account, "/tokens");

const main = () => page().getByRole("main");
const keyList = () => main().getByRole("region", { name: "AI assistants" }).getByRole("list");
const codeBlocks = (scope: Locator) => scope.locator("pre").allTextContents();

function signedIn(storage: Record<string, string> = {}): Promise<Account> {
  return openAsNewAccount("/settings", { prefix: "settings", storage });
}

describe("settings", () => {
  it("a new key is shown once with its three set-up texts, listed afterwards without it, and revoked", async () => {
    const account = await signedIn();
    await main().getByRole("button", { name: "New key" }).click();
    let dialog = page().getByRole("dialog", { name: "New key" });
    const create = dialog.getByRole("button", { name: "Create" });
    const field = dialog.getByRole("textbox", { name: "New key" });
    await field.fill("   ");
    expect(await create.isDisabled()).toBe(true);
    await field.fill("  Claude on the laptop  ");
    await create.click();

    dialog = page().getByRole("dialog", { name: "Your key" });
    await dialog.waitFor();
    const [key] = await codeBlocks(dialog);
    expect(key).toMatch(/^orb_\S{16,}$/);
    const address = `${service().origin}/api/mcp`;
    expect((await codeBlocks(dialog)).slice(1)).toEqual([
      `claude mcp add --transport http orbela ${address} --header "Authorization: Bearer ${key}"`,
    ]);
    await dialog.getByRole("tab", { name: "Codex" }).click();
    expect((await codeBlocks(dialog)).slice(1)).toEqual([
      `export ORBELA_MCP_TOKEN="${key}"`,
      `[mcp_servers.orbela]\nurl = "${address}"\nbearer_token_env_var = "ORBELA_MCP_TOKEN"`,
    ]);

    // The name went trimmed; the service keeps the key's first characters only.
    const [stored] = await storedKeys(account);
    expect(stored).toMatchObject({ name: "Claude on the laptop", lastUsedAt: null });
    expect(key.startsWith(stored.prefix)).toBe(true);

    await dialog.getByRole("button", { name: "Close" }).click();
    await dialog.waitFor({ state: "detached" });
    const row = keyList().getByRole("listitem");
    await row.getByText("Claude on the laptop").waitFor();
    expect(await row.textContent()).toContain(`${stored.prefix}…`);
    expect(await row.textContent()).toContain(" · never used");
    expect(await row.textContent()).not.toContain("last used");
    expect(await main().textContent()).not.toContain(key);

    // Opening the dialog again starts empty: the key is gone for good.
    await main().getByRole("button", { name: "New key" }).click();
    dialog = page().getByRole("dialog", { name: "New key" });
    expect(await dialog.getByRole("textbox", { name: "New key" }).inputValue()).toBe("");
    expect(await page().content()).not.toContain(key);
    await dialog.getByRole("button", { name: "Cancel" }).click();

    // The how-to dialog carries the placeholder in place of a key.
    await main().getByRole("button", { name: "How to connect" }).click();
    dialog = page().getByRole("dialog", { name: "How to connect" });
    expect((await codeBlocks(dialog))[0]).toBe(
      `claude mcp add --transport http orbela ${address} --header "Authorization: Bearer YOUR_KEY"`,
    );
    await page().keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });

    await row.getByRole("button", { name: "Revoke" }).click();
    const confirm = page().getByRole("alertdialog", { name: "Revoke" });
    expect(await confirm.textContent()).toContain('Revoke "Claude on the laptop"?');
    await confirm.getByRole("button", { name: "Revoke" }).click();
    await keyList().waitFor({ state: "detached" });
    expect(await storedKeys(account)).toEqual([]);
  });

  it("language and theme switch the whole client at once and are remembered", async () => {
    await signedIn();
    await main().getByRole("combobox", { name: "Theme" }).click();
    await page().getByRole("option", { name: "Dark" }).click();
    await expect.poll(() => page().evaluate(() => document.documentElement.classList.contains("dark"))).toBe(true);

    await main().getByRole("combobox", { name: "Language" }).click();
    await page().getByRole("option", { name: "Русский" }).click();
    await page().getByRole("banner").getByRole("heading", { name: "Настройки" }).waitFor();
    await page().getByRole("navigation", { name: "Главное меню" }).getByRole("link", { name: "Календарь" }).waitFor();
    await main().getByRole("combobox", { name: "Тема" }).getByText("Тёмная").waitFor();
    expect(await page().evaluate(() => document.documentElement.lang)).toBe("ru");
    expect(await readLocalStorage(page())).toMatchObject({ theme: "dark", locale: "ru" });
  });

  it("feedback from the sidebar is thanked for and the dialog closes by itself", async () => {
    await signedIn();
    await page().getByRole("button", { name: "Feedback" }).click();
    const dialog = page().getByRole("dialog", { name: "Feedback" });
    const send = dialog.getByRole("button", { name: "Send" });
    expect(await send.isDisabled()).toBe(true);
    await dialog.getByRole("textbox", { name: "Feedback" }).fill("  The week view is lovely.  ");
    await send.click();
    await dialog.getByText("Thank you — it reached me.").waitFor();
    await dialog.waitFor({ state: "detached", timeout: 10_000 });
  });

  it.each(["light", "dark"])("the settings screen and its dialogs in the %s theme have no accessibility violations", async (theme) => {
    const account = await signedIn({ theme });
    await apiJson(service().api, account, "/tokens", { method: "POST", body: { name: "Codex on the desktop" } });
    await page().reload();
    await keyList().getByText("Codex on the desktop").waitFor();
    expect(await axeSummary(page())).toEqual([]);

    await main().getByRole("button", { name: "New key" }).click();
    let dialog = page().getByRole("dialog", { name: "New key" });
    await dialog.getByRole("textbox", { name: "New key" }).fill("Laptop");
    expect(await axeSummary(page())).toEqual([]);
    await dialog.getByRole("button", { name: "Create" }).click();
    dialog = page().getByRole("dialog", { name: "Your key" });
    await dialog.waitFor();
    expect(await axeSummary(page())).toEqual([]);
    await dialog.getByRole("tab", { name: "Codex" }).click();
    expect(await axeSummary(page())).toEqual([]);
    await dialog.getByRole("button", { name: "Close" }).click();
    await dialog.waitFor({ state: "detached" });

    await main().getByRole("button", { name: "How to connect" }).click();
    dialog = page().getByRole("dialog", { name: "How to connect" });
    await dialog.waitFor();
    expect(await axeSummary(page())).toEqual([]);
    await page().keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });

    await keyList().getByRole("button", { name: "Revoke" }).first().click();
    const confirm = page().getByRole("alertdialog", { name: "Revoke" });
    await confirm.waitFor();
    expect(await axeSummary(page())).toEqual([]);
    await confirm.getByRole("button", { name: "Cancel" }).click();
    await confirm.waitFor({ state: "detached" });

    await page().getByRole("button", { name: "Feedback" }).click();
    dialog = page().getByRole("dialog", { name: "Feedback" });
    await dialog.waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });

  it("a long key name is cut with an ellipsis inside its row", async () => {
    const account = await signedIn();
    const name = `Assistant on the shared build machine in the basement ${"x".repeat(25)}`;
    await apiJson(service().api, account, "/tokens", { method: "POST", body: { name } });
    await page().reload();
    const shown = keyList().getByText(name);
    await shown.waitFor();
    const fit = await shown.evaluate((element) => {
      const list = element.closest("ul")!.getBoundingClientRect();
      const row = element.closest("li")!.getBoundingClientRect();
      return {
        textOverflow: getComputedStyle(element).textOverflow,
        cut: element.scrollWidth > element.clientWidth,
        rowInsideList: row.right <= list.right + 0.5,
        listInsideMain: list.right <= document.querySelector("main")!.getBoundingClientRect().right + 0.5,
      };
    });
    expect(fit).toEqual({ textOverflow: "ellipsis", cut: true, rowInsideList: true, listInsideMain: true });
  });

  it("a build whose API base is the path /api starts, and its set-up texts carry the page's own address", async () => {
    const webDir = ensureWebBuild(inject("runDir"), 0, "/api");
    const own = await startService({ port: await freePort(), webDir });
    try {
      const account = await createAccount(own.api, "relative");
      await openWithStorage(page(), own.origin, "/settings", signedInStorage(account));
      await main().getByRole("button", { name: "How to connect" }).click();
      const dialog = page().getByRole("dialog", { name: "How to connect" });
      await dialog.waitFor();
      const address = `${own.origin}/api/mcp`;
      expect((await codeBlocks(dialog))[0]).toBe(`claude mcp add --transport http orbela ${address} --header "Authorization: Bearer YOUR_KEY"`);
      await dialog.getByRole("tab", { name: "Codex" }).click();
      expect((await codeBlocks(dialog)).join("\n")).toContain(`url = "${address}"`);
    } finally {
      await own.dispose();
    }
  });
});
