import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from "vitest";
import { launchChromium, newContext, openWithStorage, sessionStorageValues } from "./support/browser";
import { createAccount, startService, type Service } from "./support/service";
import { ensureWebBuild } from "./support/web-build";

let service: Service;
let browser: Browser;
let context: BrowserContext;

beforeAll(async () => {
  const port = inject("servicePort");
  service = await startService({ port, webDir: ensureWebBuild(inject("runDir"), port) });
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await service?.dispose();
});

afterEach(async () => {
  await context?.close();
});

async function look(page: Page) {
  return page.evaluate(() => ({
    dark: document.documentElement.classList.contains("dark"),
    themeColor: document.querySelector('meta[name="theme-color"]')?.getAttribute("content"),
  }));
}

describe("theme and language", () => {
  it("are kept across a reload and a sign-out", async () => {
    context = await newContext(browser);
    const page = await context.newPage();
    const account = await createAccount(service.api);
    await openWithStorage(page, service.origin, "/week", { ...sessionStorageValues({ ...account, username: account.email }), theme: "dark", locale: "ru" });
    const nav = page.locator('nav[aria-label="Main"]');
    await nav.getByRole("link", { name: "Календарь" }).waitFor();
    expect(await look(page)).toEqual({ dark: true, themeColor: "#0a0a0a" });

    await page.reload();
    await nav.getByRole("link", { name: "Календарь" }).waitFor();
    expect(await look(page)).toEqual({ dark: true, themeColor: "#0a0a0a" });

    await nav.getByRole("button", { name: new RegExp(account.email) }).click();
    await page.getByRole("menuitem", { name: "Выйти" }).click();
    await page.waitForURL(`${service.origin}/signin`);
    await page.goto(`${service.origin}/no-such-page`);
    await page.getByRole("heading", { name: "Страница не найдена" }).waitFor();
    expect(await look(page)).toEqual({ dark: true, themeColor: "#0a0a0a" });
  });

  it.each([
    ["ru-RU", "Страница не найдена"],
    ["it-IT", "Pagina non trovata"],
    ["de-DE", "Page not found"],
  ])("with nothing stored, a browser in %s gets its own language or English", async (locale, title) => {
    context = await newContext(browser, { locale });
    const page = await context.newPage();
    await page.goto(`${service.origin}/no-such-page`);
    await page.getByRole("heading", { name: title }).waitFor();
    expect(await look(page)).toEqual({ dark: false, themeColor: "#ffffff" });
  });
});
