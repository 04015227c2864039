import { describe, expect, it } from "vitest";
import { en } from "../../web/i18n/en";
import { it as italian } from "../../web/i18n/it";
import { ru } from "../../web/i18n/ru";
import { callApi } from "./support/api";
import { axeSummary, openWithStorage } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";

const { page, service, openAsNewAccount } = useBrowserSession();

describe("accessibility", () => {
  it.each(
    ["light", "dark"].flatMap((theme) => [
      { page: "sign-in", path: "/signin", heading: "Sign in", theme },
      { page: "sign-up", path: "/signup", heading: "Create an account", theme },
      { page: "not-found", path: "/no-such-page", heading: "Page not found", theme },
    ]),
  )("the $page page in the $theme theme has no violations", async ({ path, heading, theme }) => {
    await openWithStorage(page(), service().origin, path, { theme });
    await page().getByRole("heading", { name: heading }).waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });

  it("the sign-up page with every field in error has no violations", async () => {
    await page().goto(`${service().origin}/signup`);
    await page().getByRole("button", { name: "Sign up" }).click();
    await page().getByText("Enter a valid email address.").waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });

  it("the signed-in shell has no violations", async () => {
    await openAsNewAccount("/settings");
    await page().getByRole("banner").getByRole("heading", { name: "Settings" }).waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });

  it("an open menu leaves nothing focusable hidden and nothing outside a landmark", async () => {
    await openAsNewAccount("/week", {
      seed: async (account) => {
        const response = await callApi(service().api, account, "/roles", {
          method: "POST",
          body: { name: "Family", iconName: "house", color: "#fecaca", description: null, projects: [] },
        });
        expect(response.ok).toBe(true);
      },
    });
    const main = page().getByRole("main");
    // A slot's add menu on the week: 10:30 of Monday, whose column runs from the grid's start hour to
    // midnight (the grid scrolled back to Monday, as it opens at today's column).
    await page().locator("[data-week-grid]").evaluate((grid) => {
      grid.scrollLeft = 0;
    });
    const monday = await page().locator("[data-week-grid] [data-column]").first().boundingBox();
    if (!monday) throw new Error("no week grid");
    await page().mouse.click(monday.x + monday.width / 2, monday.y + monday.height - (24 * 60 - (10 * 60 + 30)) + 15);
    await page().getByRole("menuitem", { name: "New task" }).waitFor();
    // This menu is modal: the page under it, its heading too, is out of reach until it closes.
    expect((await axeSummary(page())).filter((line) => !line.includes("page-has-heading-one"))).toEqual([]);
    await page().keyboard.press("Escape");
    await page().getByRole("menu").waitFor({ state: "detached" });

    // A page's "More" menu.
    await page().getByRole("navigation", { name: "Main" }).getByRole("link", { name: "Roles" }).click();
    await main.getByRole("link", { name: "Family" }).click();
    await page().getByRole("banner").getByRole("heading", { name: "Family" }).waitFor();
    await page().getByRole("button", { name: "More" }).click();
    await page().getByRole("menu").waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });

  it("in the note editor Ctrl+B makes the text bold and leaves the sidebar as it was", async () => {
    await openAsNewAccount("/notes");
    const sidebar = page().locator("[data-state=expanded], [data-state=collapsed]").first();
    await page().getByRole("main").getByRole("button", { name: "New note" }).click();
    const dialog = page().getByRole("dialog", { name: "Notes" });
    const editor = dialog.getByRole("textbox", { name: "Write a note..." });
    // Bold is the rich editor's: wait until it has taken over from the plain box that holds the keys before it.
    await dialog.locator("[contenteditable=true]").waitFor();
    await editor.click();
    await page().keyboard.type("word");
    await page().keyboard.press("Control+A");
    await page().keyboard.press("Control+B");
    await editor.locator("strong", { hasText: "word" }).waitFor();
    expect(await sidebar.getAttribute("data-state")).toBe("expanded");
  });

  it("the role and project picker is a named dialog without violations", async () => {
    await openAsNewAccount("/tasks");
    await page().getByRole("banner").getByRole("button", { name: "Add" }).click();
    const dialog = page().getByRole("dialog", { name: "New task" });
    await dialog.getByRole("button", { name: /Select role & project/ }).click();
    const picker = page().getByRole("dialog", { name: "Select role & project" });
    await picker.getByRole("searchbox").waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });

  it.each([
    { locale: "ru", table: ru, role: "Семья" },
    { locale: "it", table: italian, role: "Famiglia" },
  ])("in $locale no accessible label, tooltip or placeholder is left in English", async ({ locale, table, role }) => {
    // The English texts that this language writes differently.
    const english = new Set<string>(Object.entries(en).filter(([key, text]) => table[key as keyof typeof en] !== text).map(([, text]) => text));
    let roleId = "";
    await openAsNewAccount("/week", {
      storage: { locale },
      seed: async (account) => {
        const response = await callApi(service().api, account, "/roles", {
          method: "POST",
          body: { name: role, iconName: "house", color: "#fecaca", description: null, projects: [] },
        });
        roleId = ((await response.json()) as { id: string }).id;
      },
    });
    const labels = () =>
      page().evaluate(() =>
        [
          ...Array.from(document.querySelectorAll("[aria-label], [title], [placeholder]")).flatMap((element) =>
            ["aria-label", "title", "placeholder"].map((name) => element.getAttribute(name) ?? ""),
          ),
          ...Array.from(document.querySelectorAll(".sr-only"), (element) => element.textContent ?? ""),
        ].filter(Boolean),
      );
    const seen: string[] = [];
    const main = page().getByRole("main");
    await page().getByRole("navigation").first().waitFor();
    await main.waitFor();
    seen.push(...(await labels()));
    for (const path of ["/tasks", "/settings", `/roles/${roleId}`]) {
      await page().goto(`${service().origin}${path}`);
      await main.waitFor();
      await page().getByRole("banner").getByRole("heading").first().waitFor();
      seen.push(...(await labels()));
    }
    const leftInEnglish = () => [...new Set(seen.filter((text) => english.has(text)))];
    expect(leftInEnglish()).toEqual([]);
    // The role's icon picker.
    await main.getByRole("button", { name: table["roles.chooseIcon"] }).click();
    await page().getByRole("dialog", { name: table["roles.chooseIcon"] }).waitFor();
    seen.push(...(await labels()));
    expect(leftInEnglish()).toEqual([]);
  });
});
