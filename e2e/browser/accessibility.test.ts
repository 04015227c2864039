import { describe, expect, it } from "vitest";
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
});
