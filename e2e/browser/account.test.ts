import { readFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { apiJson, callApi } from "./support/api";
import { axeSummary, openWithStorage, readLocalStorage, signedInStorage } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { createAccount } from "./support/service";

const { page, service } = useBrowserSession();

async function refreshStatus(refreshToken: string): Promise<number> {
  const response = await fetch(`${service().api}/auth/refresh`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ refreshToken }),
  });
  return response.status;
}

async function login(email: string, password: string): Promise<{ status: number; refreshToken?: string }> {
  const response = await fetch(`${service().api}/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ username: email, password }),
  });
  return { status: response.status, ...(response.ok ? ((await response.json()) as { refreshToken: string }) : {}) };
}

/** The queries kept in the page's saved cache (-1 when there is no saved cache to read). */
function savedQueries(p: Page): Promise<number> {
  return p.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const open = indexedDB.open("orbela");
        open.onerror = () => resolve(-1);
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains("cache")) {
            db.close();
            resolve(0);
            return;
          }
          const get = db.transaction("cache").objectStore("cache").get("query-client");
          get.onsuccess = () => {
            resolve((get.result?.state?.queries ?? []).length);
            db.close();
          };
          get.onerror = () => resolve(-1);
        };
      }),
  );
}

describe("account", () => {
  it("changing the password shows a wrong current password at its field, then signs out every other device", async () => {
    const account = await createAccount(service().api, "password");
    const phone = await login(account.email, account.password);
    await openWithStorage(page(), service().origin, "/settings", signedInStorage(account));
    const section = page().getByRole("region", { name: "Account" });
    const current = section.getByLabel("Current password");

    await current.fill("not my password");
    await section.getByLabel("New password", { exact: true }).fill("a brand new password");
    await section.getByLabel("Repeat the new password").fill("a brand new password");
    await section.getByRole("button", { name: "Change password" }).click();
    await expect.poll(() => current.getAttribute("aria-invalid")).toBe("true");
    expect(await page().locator(`#${await current.getAttribute("aria-describedby")}`).textContent()).toBe(
      "The current password is not correct.",
    );
    await expect.poll(() => current.evaluate((el) => el === document.activeElement)).toBe(true);
    expect(await axeSummary(page())).toEqual([]);

    await current.fill(account.password);
    await section.getByRole("button", { name: "Change password" }).click();
    await section.getByRole("status").getByText("Password changed. Your other devices are signed out.").waitFor();

    expect(await refreshStatus(phone.refreshToken!)).toBe(401);
    expect((await login(account.email, account.password)).status).toBe(401);
    expect((await login(account.email, "a brand new password")).status).toBe(200);
    // This device stays signed in: the planner still opens.
    await page().goto(`${service().origin}/week`);
    await page().locator('nav[aria-label="Main"]').waitFor();
    expect(new URL(page().url()).pathname).toBe("/week");
  });

  it("deleting the account after typing its address ends on the sign-in screen with nothing kept, and frees the address", async () => {
    const account = await createAccount(service().api, "delete");
    const other = await createAccount(service().api, "keep");
    for (const name of ["Work", "Family"]) {
      await apiJson(service().api, account, "/roles", { method: "POST", body: { name } });
      await apiJson(service().api, other, "/roles", { method: "POST", body: { name } });
    }
    await openWithStorage(page(), service().origin, "/settings", signedInStorage(account));
    await page().getByRole("region", { name: "Account" }).getByRole("button", { name: "Delete account" }).click();
    const dialog = page().getByRole("dialog", { name: "Delete your account?" });
    await dialog.getByText(/assistant keys and the sessions of every device/).waitFor();
    const confirm = dialog.getByRole("button", { name: "Delete for good" });

    await dialog.getByLabel(`Type ${account.email} to confirm`).fill(account.email.toUpperCase());
    await dialog.getByLabel("Password").fill("wrong password");
    await confirm.click();
    const password = dialog.getByLabel("Password");
    await expect.poll(() => password.getAttribute("aria-invalid")).toBe("true");
    expect((await callApi(service().api, account, "/me")).status).toBe(200);
    expect(await axeSummary(page(), '[role="dialog"]')).toEqual([]);

    await password.fill(account.password);
    await confirm.click();
    await page().waitForURL(`${service().origin}/signin`);
    await page().getByRole("heading", { name: "Sign in" }).waitFor();

    const stored = await readLocalStorage(page());
    for (const key of ["auth_token", "auth_refresh_token", "auth_username"]) expect(stored[key], key).toBeUndefined();
    await expect.poll(() => savedQueries(page()), { timeout: 5_000 }).toBe(0);

    expect((await callApi(service().api, account, "/me")).status).toBe(401);
    expect(await refreshStatus(account.refreshToken)).toBe(401);
    expect((await login(account.email, account.password)).status).toBe(401);
    const again = await fetch(`${service().api}/auth/register`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ username: account.email, password: account.password }),
    });
    expect(again.status).toBe(201);
    const fresh = (await again.json()) as { token: string };
    expect(await apiJson(service().api, fresh, "/roles")).toEqual([]);
    const kept = await apiJson<{ name: string }[]>(service().api, other, "/roles");
    expect(kept.map((role) => role.name).sort()).toEqual(["Family", "Work"]);
  });
});

describe("your data", () => {
  it("the export downloads the whole account, and another account imports it after a preview, again only as a copy", async () => {
    const source = await createAccount(service().api, "export");
    const roleIds: string[] = [];
    for (const name of ["Work", "Family"]) {
      roleIds.push((await apiJson<{ id: string }>(service().api, source, "/roles", { method: "POST", body: { name } })).id);
    }
    await apiJson(service().api, source, "/weeks/2027-01-04/goals", { method: "POST", body: { text: "Call the school", roleIds: [roleIds[0]] } });
    await openWithStorage(page(), service().origin, "/settings", signedInStorage(source));
    const section = page().getByRole("region", { name: "Your data" });

    const [download] = await Promise.all([page().waitForEvent("download"), section.getByRole("button", { name: "Export everything" }).click()]);
    const name = download.suggestedFilename();
    expect(name).toMatch(/^orbela-\d{4}-\d{2}-\d{2}\.json$/);
    const buffer = await readFile(await download.path());
    const document = JSON.parse(buffer.toString("utf8")) as { format: string; account: { email: string } };
    // The file as saved, under the name the browser saved it with.
    const file = { name, mimeType: "application/json", buffer };
    expect(document.format).toBe("orbela-export");
    expect(document.account.email).toBe(source.email);

    const [notes] = await Promise.all([page().waitForEvent("download"), section.getByRole("button", { name: "Notes as Markdown" }).click()]);
    expect(notes.suggestedFilename()).toMatch(/\.zip$/);

    const target = await createAccount(service().api, "import");
    await openWithStorage(page(), service().origin, "/settings", signedInStorage(target));
    const input = page().getByLabel("Import a file");
    await input.setInputFiles(file);
    const preview = page().getByRole("list", { name: `${name} would add` });
    await preview.waitFor();
    expect(await preview.getByRole("listitem").filter({ hasText: "Roles" }).textContent()).toBe("Roles2");
    expect(await apiJson(service().api, target, "/roles")).toEqual([]);
    await page().getByRole("button", { name: "Import", exact: true }).click();
    await page().getByRole("list", { name: "Imported" }).waitFor();
    const roles = await apiJson<{ name: string }[]>(service().api, target, "/roles");
    expect(roles.map((role) => role.name).sort()).toEqual(["Family", "Work"]);

    await input.setInputFiles(file);
    await page().getByRole("button", { name: "Import as a copy" }).click();
    // The copy's preview counts only what it adds: the task again, not the roles the account already has.
    await preview.waitFor();
    expect(await preview.getByRole("listitem").allTextContents()).toEqual(["Tasks1"]);
    await page().getByRole("button", { name: "Import as a copy" }).click();
    // In again as a copy: the roles of the same names are the ones already there.
    await section.getByRole("status").getByText("Imported").waitFor();
    const after = await apiJson<{ name: string }[]>(service().api, target, "/roles");
    expect(after.map((role) => role.name).sort()).toEqual(["Family", "Work"]);
    const tasks = await apiJson<{ goals: { text: string }[] }>(service().api, target, "/roles/goals");
    expect(tasks.goals.map((task) => task.text)).toEqual(["Call the school", "Call the school"]);
  });
});
