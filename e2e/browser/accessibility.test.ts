import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, inject, it } from "vitest";
import { axeViolations, launchChromium, newContext, openWithStorage, sessionStorageValues } from "./support/browser";
import { createAccount, startService, type Service } from "./support/service";
import { ensureWebBuild } from "./support/web-build";

let service: Service;
let browser: Browser;
let context: BrowserContext;
let page: Page;

beforeAll(async () => {
  const port = inject("servicePort");
  service = await startService({ port, webDir: ensureWebBuild(inject("runDir"), port) });
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await service?.dispose();
});

beforeEach(async () => {
  context = await newContext(browser);
  page = await context.newPage();
});

afterEach(async () => {
  await context.close();
});

function summary(violations: Awaited<ReturnType<typeof axeViolations>>) {
  return violations.map((v) => `${v.impact} ${v.id}: ${v.help} — ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

describe("accessibility", () => {
  it.each(
    ["light", "dark"].flatMap((theme) => [
      { page: "sign-in", path: "/signin", heading: "Sign in", theme },
      { page: "sign-up", path: "/signup", heading: "Create an account", theme },
      { page: "not-found", path: "/no-such-page", heading: "Page not found", theme },
    ]),
  )("the $page page in the $theme theme has no violations", async ({ path, heading, theme }) => {
    await openWithStorage(page, service.origin, path, { theme });
    await page.getByRole("heading", { name: heading }).waitFor();
    expect(summary(await axeViolations(page))).toEqual([]);
  });

  it("the sign-up page with every field in error has no violations", async () => {
    await page.goto(`${service.origin}/signup`);
    await page.getByRole("button", { name: "Sign up" }).click();
    await page.getByText("Enter a valid email address.").waitFor();
    expect(summary(await axeViolations(page))).toEqual([]);
  });

  it("the signed-in shell has no violations", async () => {
    const account = await createAccount(service.api);
    await openWithStorage(page, service.origin, "/settings", sessionStorageValues({ ...account, username: account.email }));
    await page.getByRole("heading", { name: "Page not found" }).waitFor();
    expect(summary(await axeViolations(page))).toEqual([]);
  });
});
