import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { act, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { tokenExpiringIn } from "@/test/msw";
import { resetConnectionStateForTests } from "./api";
import { TEST_ACCOUNT_NAME } from "./config";
import { setOnline } from "./online";
import { createQueryClient } from "./query-client";
import { createAppRouter } from "./router";

afterEach(() => {
  resetConnectionStateForTests();
  setOnline(true);
});

function renderAt(path: string, entries: string[] = []) {
  const history = createMemoryHistory({ initialEntries: [...entries, path], initialIndex: entries.length });
  const router = createAppRouter({ queryClient: createQueryClient(), restored: Promise.resolve() }, history);
  render(<RouterProvider router={router} />);
  return router;
}

async function settledPath(router: ReturnType<typeof renderAt>) {
  // Screens are real lazily loaded modules: the first load of one may take a while on a busy machine.
  await waitFor(() => expect(router.state.status).toBe("idle"), { timeout: 15_000 });
  return router.state.location.pathname;
}

type Storage = Record<string, string>;
const signedOut: Storage = {};
const onboarded: Storage = { auth_token: tokenExpiringIn(3600), auth_refresh_token: "r", auth_username: "ada@example.com", auth_onboarded: "1" };
const notOnboarded: Storage = { ...onboarded, auth_onboarded: "0" };
const testAccount: Storage = { ...onboarded, auth_username: TEST_ACCOUNT_NAME };

describe("route guards", () => {
  it.each([
    ["/", signedOut, "/signin"],
    ["/", onboarded, "/week"],
    ["/", notOnboarded, "/onboarding"],
    ["/week", signedOut, "/signin"],
    ["/roles/r1", notOnboarded, "/onboarding"],
    ["/onboarding", signedOut, "/signin"],
    ["/onboarding", onboarded, "/week"],
    ["/onboarding", testAccount, "/onboarding"],
    ["/onboarding", notOnboarded, "/onboarding"],
    ["/login", onboarded, "/signin"],
    ["/register", signedOut, "/signup"],
    ["/signin", onboarded, "/signin"],
    ["/no-such-page", signedOut, "/no-such-page"],
  ])("%s with %j ends on %s", async (path, stored, expected) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    const router = renderAt(path);
    expect(await settledPath(router)).toBe(expected);
  });

  it("shows the not-found page for paths outside the table", async () => {
    renderAt("/nowhere");
    expect(await screen.findByRole("heading", { name: "Page not found" })).toBeInTheDocument();
    expect(screen.getByRole("link", { name: "Back to home" })).toHaveAttribute("href", "/");
  });
});

describe("search parameters", () => {
  function weekSearch(router: ReturnType<typeof renderAt>) {
    return router.state.matches.find((match) => match.routeId === "/signed-in/week")?.search;
  }

  it.each([
    ["?date=2025-3-05", undefined],
    ["?date=2025-03-5", undefined],
    ["?date=2025-03-05", "2025-03-05"],
  ])("the week planner's date %s reads as %j", async (query, date) => {
    for (const [key, value] of Object.entries(onboarded)) localStorage.setItem(key, value);
    const router = renderAt(`/week${query}`);
    await settledPath(router);
    expect(weekSearch(router)?.date).toBe(date);
  });

  it("reads a number as its text, drops parameters that do not decode to text, and quotes text that would read back as something else", async () => {
    for (const [key, value] of Object.entries(onboarded)) localStorage.setItem(key, value);
    const router = renderAt("/week?placeGoalId=123&placeGoalText=buy%20milk&date=true");
    await settledPath(router);
    expect(weekSearch(router)).toMatchObject({ placeGoalId: "123", placeGoalText: "buy milk", date: undefined });

    await act(() => router.navigate({ to: "/goals", search: { goal: "123" } }));
    expect(router.state.location.href).toBe("/goals?goal=%22123%22");
    expect(router.state.matches.at(-1)?.search).toEqual({ goal: "123" });
  });

  it("/dreams becomes /goals with the dream as goal, replacing the history entry", async () => {
    for (const [key, value] of Object.entries(onboarded)) localStorage.setItem(key, value);
    const router = renderAt("/settings");
    await settledPath(router);
    await act(() => router.navigate({ to: "/dreams", search: { dream: "abc" } }));
    expect(await settledPath(router)).toBe("/goals");
    expect(router.state.matches.at(-1)?.search).toEqual({ goal: "abc" });
    act(() => router.history.back());
    expect(await settledPath(router)).toBe("/settings");
  });
});
