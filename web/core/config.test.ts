import { afterEach, describe, expect, it, vi } from "vitest";

afterEach(() => {
  vi.unstubAllEnvs();
  vi.resetModules();
});

async function settingsBuiltWith(apiBaseUrl: string) {
  vi.stubEnv("VITE_API_BASE_URL", apiBaseUrl);
  vi.stubEnv("VITE_SIGNIN_WEB_ORIGIN", "");
  vi.resetModules();
  return import("./config");
}

describe("build settings", () => {
  it.each([
    { base: "https://orbela.example/api/", api: "https://orbela.example/api", origin: "https://orbela.example" },
    { base: "/api", api: "/api", origin: window.location.origin },
    { base: "/api//", api: "/api", origin: window.location.origin },
  ])("an API base of $base loads, and the sign-in origin is its origin or the page's", async ({ base, api, origin }) => {
    const config = await settingsBuiltWith(base);
    expect(config.API_BASE_URL).toBe(api);
    expect(config.SIGNIN_WEB_ORIGIN).toBe(origin);
  });
});
