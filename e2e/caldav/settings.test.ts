// The Calendars settings in Chromium against the real service: what the key's dialog shows is what a real
// CalDAV client and a feed reader need, and the service worker leaves the CalDAV addresses to the service.
import type { Locator, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { apiJson } from "../browser/support/api";
import { axeSummary } from "../browser/support/browser";
import { useBrowserSession } from "../browser/support/browser-session";
import { createAccount } from "../browser/support/service";
import { caldavClient } from "./support/python";

const { page, service, openAsNewAccount, openSignedIn, reopen } = useBrowserSession();

const calendars = () => page().getByRole("main").getByRole("region", { name: "Calendars" });

/** Each labelled copy block of the dialog: its label and the text it copies. */
async function copyBlocks(dialog: Locator): Promise<[string, string][]> {
  const groups = dialog.getByRole("group");
  const found: [string, string][] = [];
  for (let i = 0; i < (await groups.count()); i += 1) {
    const group = groups.nth(i);
    found.push([(await group.locator("p").first().textContent()) ?? "", (await group.locator("pre").textContent()) ?? ""]);
  }
  return found;
}

async function controlledByWorker(p: Page): Promise<void> {
  await p.waitForFunction(() => navigator.serviceWorker.controller?.state === "activated", undefined, { timeout: 60_000 });
}

describe("calendars settings", () => {
  it("a calendar key's dialog gives a real client what it signs in with, and feeds that answer; revoking ends it", async () => {
    const account = await openAsNewAccount("/settings", {
      prefix: "calendars",
      seed: async (owner) => {
        await apiJson(service().api, owner, "/roles", { method: "POST", body: { name: "Home" } });
      },
    });
    await calendars().getByRole("button", { name: "New calendar key" }).click();
    let dialog = page().getByRole("dialog", { name: "New calendar key" });
    await dialog.getByRole("textbox", { name: "New calendar key" }).fill("  Laptop  ");
    await dialog.getByRole("button", { name: "Create" }).click();
    dialog = page().getByRole("dialog", { name: "Your calendar key" });
    await dialog.getByRole("group", { name: "Role: Home" }).waitFor();
    expect(await axeSummary(page(), '[role="dialog"]')).toEqual([]);

    const shown = Object.fromEntries(await copyBlocks(dialog));
    const key = shown["Password: the key"];
    expect(key).toMatch(/^orb_\S{16,}$/);
    expect(shown).toMatchObject({ "CalDAV address": `${service().origin}/dav/`, "User name": account.email });
    const [stored] = await apiJson<{ name: string; scope: string }[]>(service().api, account, "/tokens");
    expect(stored).toMatchObject({ name: "Laptop", scope: "calendar" });

    const login = { url: shown["CalDAV address"], user: shown["User name"], password: key };
    const found = await caldavClient<{ calendars: { components: string[] }[] }>("discover", login);
    expect(found.calendars.map((c) => c.components)).toEqual([["VEVENT"], ["VTODO"]]);
    for (const feed of [shown["All roles"], shown["Role: Home"]]) {
      const answer = await fetch(feed);
      expect([answer.status, answer.headers.get("content-type")?.split(";")[0]], feed).toEqual([200, "text/calendar"]);
    }

    await dialog.getByRole("button", { name: "Close" }).click();
    const row = calendars().getByRole("list", { name: "Calendar keys" }).getByRole("listitem");
    await row.getByText("Laptop").waitFor();
    await row.getByRole("button", { name: "Revoke" }).click();
    await page().getByRole("alertdialog", { name: "Revoke" }).getByRole("button", { name: "Revoke" }).click();
    await row.waitFor({ state: "detached" });
    expect(await caldavClient("status", login)).toEqual({ status: 401 });
  });

  it("with the service worker in control, page loads of the CalDAV addresses still reach the service", async () => {
    const account = await createAccount(service().api, "calendars-worker");
    // The browser answers the service's sign-in challenge with credentials it refuses: the page shows the
    // service's refusal instead of stopping at a sign-in prompt.
    await reopen({ httpCredentials: { username: account.email, password: "orb_not-a-key" } });
    await openSignedIn(account, "/settings");
    await controlledByWorker(page());
    for (const path of ["/dav/", "/dav/calendars/events/", "/.well-known/caldav"]) {
      const answer = await page().goto(`${service().origin}${path}`);
      expect([answer?.status(), answer?.fromServiceWorker()], path).toEqual([401, false]);
      expect(await page().title(), path).not.toBe("Orbela");
    }
  });
});
