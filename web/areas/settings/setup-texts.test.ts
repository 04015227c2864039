import { describe, expect, it } from "vitest";
import { keyName } from "./api";
import { assistantAddress, setupTexts } from "./setup-texts";

describe("assistant address", () => {
  it.each([
    ["an absolute base", "https://orbela.example/api", "https://orbela.example/api/mcp"],
    ["an absolute base with trailing slashes", "https://orbela.example/api//", "https://orbela.example/api/mcp"],
    ["a plain-http base on another origin", "http://127.0.0.1:8080/api", "http://127.0.0.1:8080/api/mcp"],
    ["a relative base", "/api", "https://app.example:8443/api/mcp"],
    ["a relative base with a trailing slash", "/api/", "https://app.example:8443/api/mcp"],
  ])("%s", (_case, base, address) => {
    expect(assistantAddress(base, "https://app.example:8443")).toBe(address);
  });
});

describe("set-up texts", () => {
  it.each([
    ["the real key", "orb_Ab12Cd34"],
    ["the placeholder", "YOUR_KEY"],
  ])("carry the address and %s in all three texts", (_case, key) => {
    const texts = setupTexts("https://orbela.example/api/mcp", key);
    expect(texts.claude).toBe(
      `claude mcp add --transport http orbela https://orbela.example/api/mcp --header "Authorization: Bearer ${key}"`,
    );
    expect(texts.codexExport).toBe(`export ORBELA_MCP_TOKEN="${key}"`);
    expect(texts.codexConfig.split("\n")).toEqual([
      "[mcp_servers.orbela]",
      'url = "https://orbela.example/api/mcp"',
      'bearer_token_env_var = "ORBELA_MCP_TOKEN"',
    ]);
  });

  it("built from a relative base, point at the page's own origin", () => {
    const texts = setupTexts(assistantAddress("/api", "http://localhost:3000"), "k");
    expect(texts.claude).toContain(" http://localhost:3000/api/mcp --header ");
    expect(texts.codexConfig).toContain('url = "http://localhost:3000/api/mcp"');
  });
});

describe("key name", () => {
  it.each([
    ["  Claude on the laptop  ", "Claude on the laptop"],
    ["\tCodex\n", "Codex"],
    ["   ", ""],
    ["inner  spaces stay", "inner  spaces stay"],
  ])("%j is sent as %j", (typed, sent) => {
    expect(keyName(typed)).toBe(sent);
  });
});
