import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { openWithStorage, readLocalStorage, signedInStorage, tokenExpiringIn } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { createAccount } from "./support/service";

const { page, context, service } = useBrowserSession();

async function refreshStatus(refreshToken: string): Promise<number> {
  const response = await fetch(`${service().api}/auth/refresh`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ refreshToken }),
  });
  return response.status;
}

/** Every answer to a renewal that `p` sees. */
function renewalAnswers(p: Page): number[] {
  const answers: number[] = [];
  p.on("response", (response) => {
    if (response.url().endsWith("/api/auth/refresh")) answers.push(response.status());
  });
  return answers;
}

/**
 * Two tabs of one browser open together with a token about to expire: both renew at the same moment. Neither
 * may be signed out, and the session they end with still renews.
 */
async function twoTabsRenewingAtOnce(): Promise<{ renewals: number[] }> {
  const account = await createAccount(service().api, "tabs");
  const first = page();
  await openWithStorage(first, service().origin, "/week", signedInStorage(account));
  await first.locator('nav[aria-label="Main"]').waitFor();
  const second = await context().newPage();
  await second.goto(`${service().origin}/robots.txt`);
  await first.evaluate((token) => localStorage.setItem("auth_token", token), tokenExpiringIn(30));

  const renewals = [first, second].map(renewalAnswers);
  await Promise.all([first.goto(`${service().origin}/week`), second.goto(`${service().origin}/week`)]);
  for (const tab of [first, second]) await tab.locator('nav[aria-label="Main"]').waitFor();
  await expect.poll(() => renewals.flat().length, { timeout: 10_000 }).toBeGreaterThan(0);
  await first.waitForTimeout(1_000);
  for (const tab of [first, second]) expect(new URL(tab.url()).pathname).toBe("/week");

  const stored = await readLocalStorage(second);
  expect(stored.auth_refresh_token).toBeDefined();
  expect(stored.auth_refresh_token).not.toBe(account.refreshToken);
  expect(await refreshStatus(stored.auth_refresh_token)).toBe(200);
  return { renewals: renewals.flat() };
}

describe("two tabs of one browser", () => {
  it("take turns renewing one session: one renewal goes out, the other tab uses what it stored", async () => {
    const { renewals } = await twoTabsRenewingAtOnce();
    expect(renewals).toEqual([200]);
  });

  it("without Web Locks, still both stay signed in: no renewal is refused", async () => {
    await context().addInitScript(() => {
      Object.defineProperty(Navigator.prototype, "locks", { get: () => undefined, configurable: true });
    });
    const { renewals } = await twoTabsRenewingAtOnce();
    expect(renewals.length).toBeGreaterThan(0);
    expect(renewals.every((status) => status === 200)).toBe(true);
  });
});

describe("signed-in devices", () => {
  it("Settings lists the devices; signing out everywhere ends every session and lands on the sign-in screen", async () => {
    const account = await createAccount(service().api, "devices");
    const other = await fetch(`${service().api}/auth/login`, {
      method: "POST",
      headers: { "Content-Type": "application/json", "User-Agent": "Phone" },
      body: JSON.stringify({ username: account.email, password: account.password }),
    });
    const phone = (await other.json()) as { refreshToken: string };
    await openWithStorage(page(), service().origin, "/settings", signedInStorage(account));
    const list = page().getByRole("list", { name: "Signed-in devices" });
    await expect.poll(() => list.getByRole("listitem").count(), { timeout: 10_000 }).toBe(2);

    await page().getByRole("button", { name: "Sign out everywhere" }).click();
    await page().waitForURL(`${service().origin}/signin`);
    const stored = await readLocalStorage(page());
    expect(stored.auth_refresh_token).toBeUndefined();
    await expect.poll(() => refreshStatus(phone.refreshToken), { timeout: 5_000 }).toBe(401);
    expect(await refreshStatus(account.refreshToken)).toBe(401);
  });
});
