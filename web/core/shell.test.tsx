import { QueryClient } from "@tanstack/react-query";
import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { server, tokenExpiringIn } from "@/test/msw";
import { SESSION_EXPIRED_EVENT, resetConnectionStateForTests } from "./api";
import { isItemActive } from "./app-sidebar";
import { setOnline } from "./online";
import { createQueryClient } from "./query-client";
import { createAppRouter } from "./router";
import { API_BASE_URL } from "./config";

function signIn() {
  localStorage.setItem("auth_token", tokenExpiringIn(3600));
  localStorage.setItem("auth_refresh_token", "r");
  localStorage.setItem("auth_username", "ada@example.com");
  localStorage.setItem("auth_onboarded", "1");
}

function narrowWindow(narrow: boolean) {
  vi.spyOn(window, "matchMedia").mockImplementation(
    (query: string) =>
      ({
        matches: narrow && query.includes("max-width"),
        media: query,
        addEventListener: () => undefined,
        removeEventListener: () => undefined,
      }) as unknown as MediaQueryList,
  );
}

// The screen under the shell may read its data: every read answers an empty list, so the shell stays online.
beforeAll(() => server.listen({ onUnhandledRequest: "bypass" }));
afterAll(() => server.close());

async function openShell(path: string, queryClient: QueryClient = createQueryClient()) {
  signIn();
  server.use(http.get(`${API_BASE_URL}/*`, () => HttpResponse.json([])));
  const router = createAppRouter({ queryClient, restored: Promise.resolve() }, createMemoryHistory({ initialEntries: [path] }));
  render(<RouterProvider router={router} />);
  // The first test of the file loads the shell's modules on the way: give it time.
  await screen.findByRole("button", { name: "Toggle Sidebar" }, { timeout: 10_000 });
  return { router, queryClient };
}

afterEach(() => {
  server.resetHandlers();
  vi.restoreAllMocks();
  resetConnectionStateForTests();
  setOnline(true);
});

describe("sidebar", () => {
  it.each([
    ["/roles", "/roles", true],
    ["/roles/abc", "/roles", true],
    ["/rolesabc", "/roles", false],
    ["/review/2025-03-03", "/review", true],
    ["/week", "/tasks", false],
  ])("path %s marks %s active: %s", (path, target, active) => {
    expect(isItemActive(path, target)).toBe(active);
  });

  it("on a narrow window, choosing Notes in the sheet navigates and closes the sheet", async () => {
    narrowWindow(true);
    const user = userEvent.setup();
    const { router } = await openShell("/settings");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Toggle Sidebar" }));
    const sheet = await screen.findByRole("dialog");
    await user.click(within(sheet).getByRole("link", { name: "Notes" }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/notes"));
    await waitFor(() => expect(screen.queryByRole("dialog")).not.toBeInTheDocument());
  });

  it.each([
    ["en", "Close"],
    ["ru", "Закрыть"],
    ["it", "Chiudi"],
  ])("on a narrow window in %s, the sheet's close button reads %s", async (locale, close) => {
    narrowWindow(true);
    localStorage.setItem("locale", locale);
    const user = userEvent.setup();
    await openShell("/settings");
    await user.click(screen.getByRole("button", { name: "Toggle Sidebar" }));
    const sheet = await screen.findByRole("dialog");
    await user.click(within(sheet).getByRole("button", { name: close }));
    await waitFor(() => expect(screen.queryByRole("dialog")).not.toBeInTheDocument());
  });

  it("Ctrl+B and Cmd+B toggle the wide column", async () => {
    narrowWindow(false);
    const user = userEvent.setup();
    await openShell("/roles/r1");
    const nav = screen.getByRole("navigation", { name: "Main" });
    expect(within(nav).getByRole("link", { name: "Roles" })).toHaveAttribute("aria-current", "page");
    await user.keyboard("{Control>}b{/Control}");
    expect(nav).toHaveAttribute("aria-hidden", "true");
    await user.keyboard("{Meta>}b{/Meta}");
    expect(nav).not.toHaveAttribute("aria-hidden");
  });

  it("log out goes to the sign-in screen and forgets the session", async () => {
    narrowWindow(false);
    const user = userEvent.setup();
    const { router, queryClient } = await openShell("/settings");
    queryClient.setQueryData(["roles"], ["cached"]);
    await user.click(screen.getByRole("button", { name: /ada@example\.com/ }));
    await user.click(await screen.findByRole("menuitem", { name: "Log out" }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/signin"));
    await waitFor(() => expect(localStorage.getItem("auth_token")).toBeNull());
    expect(queryClient.getQueryData(["roles"])).toBeUndefined();
    expect(await screen.findByRole("heading", { name: "Sign in" })).toBeInTheDocument();
  });
});

describe("session end and failures", () => {
  it("an expired session leads to the sign-in screen, then clears the keys and the cache", async () => {
    narrowWindow(false);
    const { router, queryClient } = await openShell("/settings");
    queryClient.setQueryData(["week", "2025-03-03"], { tasks: [] });
    act(() => {
      window.dispatchEvent(new Event(SESSION_EXPIRED_EVENT));
    });
    await waitFor(() => expect(router.state.location.pathname).toBe("/signin"));
    await waitFor(() => expect(localStorage.getItem("auth_refresh_token")).toBeNull());
    expect(queryClient.getQueryCache().getAll()).toHaveLength(0);
  });

  it("a failed write shows the save toast with the message as its title; Close dismisses it", async () => {
    narrowWindow(false);
    const user = userEvent.setup();
    const { queryClient } = await openShell("/settings");
    await act(() =>
      queryClient
        .getMutationCache()
        .build(queryClient, { mutationFn: () => Promise.reject(new Error("Failed to update task")) })
        .execute(undefined)
        .catch(() => undefined),
    );
    const toast = await screen.findByRole("alert");
    expect(within(toast).getByText("Could not save")).toHaveAttribute("title", "Failed to update task");
    await user.click(within(toast).getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
  });
});
