import { describe, expect, it } from "vitest";
import { axeSummary, openWithStorage, readLocalStorage, sessionStorageValues } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { createAccount } from "./support/service";

const { page, service, context, openSignedIn } = useBrowserSession();

const SESSION_KEYS = ["auth_token", "auth_refresh_token", "auth_username", "auth_onboarded"];

describe("guards", () => {
  it.each(["/", "/week", "/roles/123", "/onboarding"])("a signed-out visit to %s lands on the sign-in screen", async (path) => {
    await page().goto(`${service().origin}${path}`);
    await page().waitForURL(`${service().origin}/signin`);
    await expect.poll(() => page().getByRole("heading", { name: "Sign in" }).isVisible()).toBe(true);
  });

  it("a signed-in user who has not finished onboarding is sent to onboarding from any signed-in page", async () => {
    const account = await createAccount(service().api);
    await openWithStorage(page(), service().origin, "/tasks", sessionStorageValues({ ...account, username: account.email, onboarded: "0" }));
    await page().waitForURL(`${service().origin}/onboarding`);
    await page().goto(`${service().origin}/`);
    await page().waitForURL(`${service().origin}/onboarding`);
  });

  it("/login and /register lead to the sign-in and sign-up screens", async () => {
    await page().goto(`${service().origin}/login`);
    await page().waitForURL(`${service().origin}/signin`);
    await page().goto(`${service().origin}/register`);
    await page().waitForURL(`${service().origin}/signup`);
  });
});

describe("sign-up", () => {
  it("shows every failed rule at once, then creates the account, sets it up on the first start and opens the planner", async () => {
    await page().goto(`${service().origin}/signup`);
    await page().getByLabel("Email").fill("new-user@example.c");
    await page().getByLabel("Password").fill("1234567");
    await page().getByRole("button", { name: "Sign up" }).click();
    await expect.poll(() => page().getByText("Enter a valid email address.").isVisible()).toBe(true);
    expect(await page().getByText("Password must be at least 8 characters.").isVisible()).toBe(true);
    expect(await page().getByText("Please accept the Terms & Conditions to continue.").isVisible()).toBe(true);

    const email = `new-${Date.now()}@example.com`;
    await page().getByLabel("Email").fill(`  ${email} `);
    await page().getByLabel("Password").fill("a long password");
    await page().getByRole("checkbox", { name: "I agree to the Terms & Conditions" }).click();
    await page().getByRole("button", { name: "Sign up" }).click();
    await page().waitForURL(`${service().origin}/onboarding`);
    const stored = await readLocalStorage(page());
    expect(stored.auth_username).toBe(email);
    expect(stored.auth_onboarded).toBe("0");
    expect(stored.auth_token.split(".")).toHaveLength(3);
    const cookies = await context().cookies();
    expect(cookies.find((c) => c.name === "orbela_known")).toMatchObject({ value: "1", path: "/", sameSite: "Lax" });

    // The first start: past the facts about the user to the roles to plan by (the user's own stays), one of
    // their own, then through the remaining steps to the planner.
    await page().getByRole("heading", { name: "A few words about yourself" }).waitFor();
    await page().getByRole("button", { name: "Next" }).click();
    await page().getByRole("heading", { name: "Life roles" }).waitFor();
    expect(await axeSummary(page())).toEqual([]);
    const me = page().getByRole("button", { name: "Me", exact: true });
    await me.click();
    expect(await me.getAttribute("aria-pressed")).toBe("true");
    await page().getByRole("textbox", { name: "A role of your own" }).fill("Runner");
    await page().getByRole("textbox", { name: "A role of your own" }).press("Enter");
    for (let step = 3; step <= 5; step++) await page().getByRole("button", { name: "Next" }).click();
    await page().getByRole("button", { name: "Finish" }).click();
    await page().waitForURL(`${service().origin}/tasks`);
    expect((await readLocalStorage(page())).auth_onboarded).toBe("1");
    await page().goto(`${service().origin}/roles`);
    const main = page().getByRole("main");
    for (const name of ["Me", "Work", "Home", "Runner"]) await main.getByRole("link", { name, exact: true }).waitFor();
    expect(await main.getByRole("link", { name: "Friend" }).count()).toBe(0);
  });

  it("shows the service's refusal for an address that is already registered", async () => {
    const account = await createAccount(service().api);
    await page().goto(`${service().origin}/signup`);
    await page().getByLabel("Email").fill(account.email);
    await page().getByLabel("Password").fill("another long password");
    await page().getByRole("checkbox").click();
    await page().getByRole("button", { name: "Sign up" }).click();
    const alert = page().getByRole("alert");
    await expect.poll(() => alert.isVisible()).toBe(true);
    expect((await alert.textContent())?.trim().length).toBeGreaterThan(0);
    expect(page().url()).toBe(`${service().origin}/signup`);
  });
});

describe("sign-in and sign-out", () => {
  it("a wrong password shows the service's message and keeps the form", async () => {
    const account = await createAccount(service().api);
    await page().goto(`${service().origin}/signin`);
    await page().getByLabel("Email").fill(account.email);
    await page().getByLabel("Password").fill("not the password");
    await page().getByRole("button", { name: "Sign in" }).click();
    await expect.poll(() => page().getByRole("alert").isVisible()).toBe(true);
    expect(await page().getByLabel("Email").inputValue()).toBe(account.email);
    expect((await readLocalStorage(page())).auth_token).toBeUndefined();
  });

  it("signs in, reaches the signed-in shell, and signs out again leaving no session behind", async () => {
    const account = await createAccount(service().api);
    await page().goto(`${service().origin}/signin`);
    await page().getByLabel("Email").fill(account.email);
    await page().getByLabel("Password").fill(account.password);
    await page().getByRole("button", { name: "Sign in" }).click();
    // A new account still has onboarding ahead of it.
    await page().waitForURL(`${service().origin}/onboarding`);

    // Once onboarding is done the planner's shell opens.
    await page().evaluate(() => localStorage.setItem("auth_onboarded", "1"));
    await page().goto(`${service().origin}/`);
    await page().waitForURL(`${service().origin}/week`);
    const nav = page().locator('nav[aria-label="Main"]');
    await expect.poll(() => nav.getByRole("link", { name: "Calendar" }).getAttribute("aria-current")).toBe("page");
    expect(await nav.getByText(account.email).isVisible()).toBe(true);

    await page().getByRole("button", { name: "Toggle Sidebar" }).click();
    await expect.poll(() => nav.getAttribute("aria-hidden")).toBe("true");
    await page().keyboard.press("Control+b");
    await expect.poll(() => nav.getAttribute("aria-hidden")).toBe(null);

    await nav.getByRole("button", { name: new RegExp(account.email) }).click();
    await page().getByRole("menuitem", { name: "Log out" }).click();
    await page().waitForURL(`${service().origin}/signin`);
    // Signing out follows the navigation to the sign-in screen, so the stored session goes a moment later.
    await expect
      .poll(async () => {
        const stored = await readLocalStorage(page());
        return SESSION_KEYS.filter((key) => stored[key] !== undefined);
      })
      .toEqual([]);
    await expect.poll(async () => (await context().cookies()).some((c) => c.name === "orbela_known")).toBe(false);
  });

  it("on a narrow window the sidebar is a sheet that closes when an item is chosen", async () => {
    const account = await createAccount(service().api);
    await page().setViewportSize({ width: 700, height: 800 });
    await openSignedIn(account, "/week");
    await page().getByRole("button", { name: "Toggle Sidebar" }).click();
    const sheet = page().getByRole("dialog");
    await sheet.getByRole("link", { name: "Notes" }).click();
    await page().waitForURL(`${service().origin}/notes`);
    await expect.poll(() => sheet.count()).toBe(0);
  });
});
