import type { Request } from "playwright-core";
import { describe, expect, it } from "vitest";
import { callApi } from "./support/api";
import { openWithStorage, readLocalStorage, sessionStorageValues, signedInStorage, tokenExpiringIn } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { createAccount } from "./support/service";
import { serveStatic } from "./support/static-server";

// Each test starts its own service: one of them stops it and starts it again.
const { page, service, webDir, startService } = useBrowserSession({ sharedService: false });

async function meStatus(token: string): Promise<number> {
  return (await callApi(service().api, { token }, "/me")).status;
}

describe("stored session at start", () => {
  it("a token about to expire is renewed before the signed-in shell shows", async () => {
    await startService();
    const account = await createAccount(service().api);
    const expiring = tokenExpiringIn(30);
    const renewal = page().waitForResponse((response) => response.url().endsWith("/api/auth/refresh"));
    await openWithStorage(page(), service().origin, "/week", sessionStorageValues({ token: expiring, refreshToken: account.refreshToken, username: account.email }));
    expect((await renewal).status()).toBe(200);
    await page().locator('nav[aria-label="Main"]').waitFor();
    const stored = await readLocalStorage(page());
    expect(stored.auth_token).not.toBe(expiring);
    expect(stored.auth_refresh_token).not.toBe(account.refreshToken);
    expect(await meStatus(stored.auth_token)).toBe(200);
    // The new account has not been through onboarding: the renewal's answer says so.
    expect(stored.auth_onboarded).toBe("0");
  });

  it("a refused renewal ends on the sign-in screen with no session keys left", async () => {
    await startService();
    const account = await createAccount(service().api);
    await openWithStorage(
      page(),
      service().origin,
      "/week",
      sessionStorageValues({ token: tokenExpiringIn(30), refreshToken: "revoked-or-unknown", username: account.email }),
    );
    await page().waitForURL(`${service().origin}/signin`);
    await page().getByRole("heading", { name: "Sign in" }).waitFor();
    const stored = await readLocalStorage(page());
    for (const key of ["auth_token", "auth_refresh_token", "auth_username", "auth_onboarded", "focus"]) expect(stored[key]).toBeUndefined();
  });
});

describe("unreachable service", () => {
  it("goes offline when the service stops, pings every 15 s, and comes back once it answers", async () => {
    // The page comes from its own origin so it stays loadable while the service is down.
    const site = await serveStatic(webDir());
    try {
      await startService({ extraArgs: ["--allow-origin", site.origin] });
      const account = await createAccount(service().api);
      await openWithStorage(page(), site.origin, "/week", signedInStorage(account));
      await page().locator('nav[aria-label="Main"]').waitFor();
      await service().stop();

      const pings: Request[] = [];
      page().on("request", (request) => {
        if (request.url().endsWith("/api/ping")) pings.push(request);
      });
      // Reopen with a token that needs renewing: the renewal meets the stopped service.
      await page().evaluate((token) => localStorage.setItem("auth_token", token), tokenExpiringIn(30));
      await page().reload();
      // The user keeps working from what is stored.
      await page().locator('nav[aria-label="Main"]').waitFor();

      await expect.poll(() => pings.length, { timeout: 25_000, interval: 500 }).toBe(1);
      expect(await pings[0].response()).toBeNull();

      await startService(service().options);
      await expect.poll(() => pings.length, { timeout: 25_000, interval: 500 }).toBe(2);
      const answer = await pings[1].response();
      expect(answer?.status()).toBe(200);
      // Back online: the loop has stopped.
      await page().waitForTimeout(20_000);
      expect(pings).toHaveLength(2);
      expect((await readLocalStorage(page())).auth_username).toBe(account.email);
    } finally {
      await site.close();
    }
  });
});
