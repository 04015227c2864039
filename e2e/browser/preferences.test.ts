import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useBrowserSession } from "./support/browser-session";

const { page, service, reopen, openAsNewAccount } = useBrowserSession();

async function look(page: Page) {
  return page.evaluate(() => ({
    dark: document.documentElement.classList.contains("dark"),
    themeColor: document.querySelector('meta[name="theme-color"]')?.getAttribute("content"),
    // What native controls such as date inputs are drawn for.
    colorScheme: getComputedStyle(document.documentElement).colorScheme,
  }));
}

describe("theme and language", () => {
  it("are kept across a reload and a sign-out", async () => {
    const account = await openAsNewAccount("/week", { storage: { theme: "dark", locale: "ru" } });
    const nav = page().getByRole("navigation", { name: "Главное меню" });
    await nav.getByRole("link", { name: "Календарь" }).waitFor();
    expect(await look(page())).toEqual({ dark: true, themeColor: "#0a0a0a", colorScheme: "dark" });

    await page().reload();
    await nav.getByRole("link", { name: "Календарь" }).waitFor();
    expect(await look(page())).toEqual({ dark: true, themeColor: "#0a0a0a", colorScheme: "dark" });

    await nav.getByRole("button", { name: new RegExp(account.email) }).click();
    await page().getByRole("menuitem", { name: "Выйти" }).click();
    await page().waitForURL(`${service().origin}/signin`);
    await page().goto(`${service().origin}/no-such-page`);
    await page().getByRole("heading", { name: "Страница не найдена" }).waitFor();
    expect(await look(page())).toEqual({ dark: true, themeColor: "#0a0a0a", colorScheme: "dark" });
  });

  it.each([
    ["ru-RU", "Страница не найдена"],
    ["it-IT", "Pagina non trovata"],
    ["de-DE", "Page not found"],
  ])("with nothing stored, a browser in %s gets its own language or English", async (locale, title) => {
    await reopen({ locale });
    await page().goto(`${service().origin}/no-such-page`);
    await page().getByRole("heading", { name: title }).waitFor();
    expect(await look(page())).toEqual({ dark: false, themeColor: "#ffffff", colorScheme: "light" });
  });
});
