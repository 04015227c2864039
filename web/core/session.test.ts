import { QueryClient } from "@tanstack/react-query";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createQueryClient } from "./query-client";
import { clearSession, knownBrowserCookie, storeSession, subscribeAccount } from "./session";

describe("known-browser cookie", () => {
  it.each([
    {
      page: { hostname: "app.orbela.app", protocol: "https:" },
      present: true,
      cookie: "orbela_known=1; Max-Age=2592000; Path=/; SameSite=Lax; Domain=.orbela.app; Secure",
    },
    {
      page: { hostname: "orbela.app", protocol: "https:" },
      present: false,
      cookie: "orbela_known=; Max-Age=0; Path=/; SameSite=Lax; Domain=.orbela.app; Secure",
    },
    { page: { hostname: "127.0.0.1", protocol: "http:" }, present: true, cookie: "orbela_known=1; Max-Age=2592000; Path=/; SameSite=Lax" },
    // A host that merely ends with the same letters is not under the domain.
    { page: { hostname: "notorbela.app", protocol: "http:" }, present: true, cookie: "orbela_known=1; Max-Age=2592000; Path=/; SameSite=Lax" },
  ])("$page.hostname over $page.protocol (present: $present)", ({ page, present, cookie }) => {
    expect(knownBrowserCookie(present, page, "orbela.app")).toBe(cookie);
  });
});

describe("storing and clearing a session", () => {
  afterEach(() => {
    document.cookie = "orbela_known=; Max-Age=0; Path=/";
  });

  it("clears the previous user's cache, stores the keys, marks the browser and announces the account", () => {
    const client: QueryClient = createQueryClient();
    client.setQueryData(["roles"], [{ id: "r1" }]);
    const seen = vi.fn();
    const unsubscribe = subscribeAccount(seen);
    storeSession({ token: "t1", refreshToken: "r1", username: "ignored@example.com", onboardedAt: null }, "ada@example.com");
    unsubscribe();

    expect(client.getQueryData(["roles"])).toBeUndefined();
    expect(localStorage.getItem("auth_token")).toBe("t1");
    expect(localStorage.getItem("auth_refresh_token")).toBe("r1");
    expect(localStorage.getItem("auth_username")).toBe("ada@example.com");
    expect(localStorage.getItem("auth_onboarded")).toBe("0");
    expect(document.cookie).toContain("orbela_known=1");
    expect(seen).toHaveBeenCalledWith({ username: "ada@example.com", token: "t1", isLoading: false });
  });

  it.each([
    ["2025-03-01T10:00:00Z", "1"],
    ["", "0"],
    [null, "0"],
  ])("onboardedAt %j stores the onboarding flag %s", (onboardedAt, flag) => {
    storeSession({ token: "t", refreshToken: "r", onboardedAt }, "u");
    expect(localStorage.getItem("auth_onboarded")).toBe(flag);
  });

  it("clearSession removes the cookie and the five keys, and leaves language and theme", () => {
    storeSession({ token: "t", refreshToken: "r", onboardedAt: "x" }, "ada@example.com");
    localStorage.setItem("focus", "{}");
    localStorage.setItem("theme", "dark");
    localStorage.setItem("locale", "it");
    clearSession();
    for (const key of ["auth_token", "auth_refresh_token", "auth_username", "auth_onboarded", "focus"]) {
      expect(localStorage.getItem(key)).toBeNull();
    }
    expect(localStorage.getItem("theme")).toBe("dark");
    expect(localStorage.getItem("locale")).toBe("it");
    expect(document.cookie).not.toContain("orbela_known");
  });
});
