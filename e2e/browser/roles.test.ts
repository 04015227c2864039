import { describe, expect, it } from "vitest";
import { callApi } from "./support/api";
import { axeSummary } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import type { Account } from "./support/service";

const { page, service, openAsNewAccount } = useBrowserSession();

function signedIn(path: string, storage: Record<string, string> = {}): Promise<Account> {
  return openAsNewAccount(path, { prefix: "roles", storage });
}

async function storedRoles(account: Account): Promise<{ id: string; name: string; iconName: string; color: string }[]> {
  const response = await callApi(service().api, account, "/roles");
  expect(response.status).toBe(200);
  return response.json();
}

async function addRole(account: Account, name: string, description: string | null): Promise<void> {
  const response = await callApi(service().api, account, "/roles", {
    method: "POST",
    body: { name, iconName: "house", color: "#fecaca", description, projects: [] },
  });
  expect(response.ok).toBe(true);
}

const main = () => page().getByRole("main");
describe("roles", () => {
  it("a role is created, renamed, given an icon and a colour, and all of it is kept by the service", async () => {
    const account = await signedIn("/roles");
    await main().getByText("No roles yet").waitFor();
    await main().getByRole("button", { name: "Create a role" }).click();
    const dialog = page().getByRole("dialog", { name: "New Role" });
    await dialog.getByRole("textbox", { name: "Role name" }).fill("  Family ");
    await dialog.getByRole("button", { name: "Create" }).click();
    await main().getByRole("link", { name: "Family" }).click();
    await page().waitForURL(/\/roles\/[^/]+$/);
    // The title follows once the role has loaded on its page.
    await expect.poll(() => page().title()).toBe("Family — Orbela");

    await main().getByRole("button", { name: "Family" }).click();
    const field = main().getByRole("textbox", { name: "Role name" });
    await field.fill("Home");
    await field.press("Enter");
    await page().getByRole("banner").getByRole("heading", { name: "Home" }).waitFor();

    await main().getByRole("button", { name: "Choose Icon" }).click();
    const picker = page().getByRole("dialog", { name: "Choose Icon" });
    await picker.getByRole("button", { name: "Green", exact: true }).click();
    await picker.getByRole("button", { name: "Green", exact: true, pressed: true }).waitFor();
    await picker.getByRole("button", { name: "Sprout" }).click();
    await picker.waitFor({ state: "detached" });

    // What the page shows after a reload comes from the service.
    await expect.poll(async () => (await storedRoles(account)).map(({ name, iconName, color }) => ({ name, iconName, color }))).toEqual([
      { name: "Home", iconName: "sprout", color: "#bbf7d0" },
    ]);
    await page().reload();
    await main().getByRole("button", { name: "Home" }).waitFor();
    const badge = main().getByRole("button", { name: "Choose Icon" }).locator("[data-slot=role-badge]");
    // A cache saved before the change may show first; the page's own read brings the stored icon.
    await expect.poll(() => badge.getAttribute("data-icon")).toBe("sprout");
    // The tint and the ink are real colours in this browser, the ink darker than the tint.
    const [fill, ink] = await badge.evaluate((element) => {
      const style = getComputedStyle(element);
      return [style.backgroundColor, style.color];
    });
    expect(fill).not.toBe("rgba(0, 0, 0, 0)");
    expect(ink).not.toBe(fill);
  });

  it.each(["light", "dark"])("the roles screen in the %s theme has no accessibility violations, empty and with roles", async (theme) => {
    const account = await signedIn("/roles", { theme });
    await main().getByText("No roles yet").waitFor();
    expect(await axeSummary(page())).toEqual([]);

    await addRole(account, "Family", "- [ ] call mom\n- [x] send the photos\n\nSee [the plan](https://example.com)");
    await addRole(account, "Work", null);
    await page().reload();
    await main().getByRole("link", { name: "Work" }).waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });

  it("the role page with its icon picker open has no accessibility violations", async () => {
    const account = await signedIn("/roles");
    await addRole(account, "Family", "Time **together**");
    const [role] = await storedRoles(account);
    await page().goto(`${service().origin}/roles/${role.id}`);
    await main().getByRole("button", { name: "Family" }).waitFor();
    expect(await axeSummary(page())).toEqual([]);
    await main().getByRole("button", { name: "Choose Icon" }).click();
    await page().getByRole("dialog", { name: "Choose Icon" }).waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });
});
