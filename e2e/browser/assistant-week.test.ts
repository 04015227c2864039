import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { describe, expect, it } from "vitest";
import { apiJson } from "./support/api";
import { useBrowserSession } from "./support/browser-session";
import { dateKey, mondayOf, plusDays } from "./support/dates";

// What an assistant plans through its key shows on the owner's open week screen.

const { page, service, openAsNewAccount } = useBrowserSession();

const TODAY = dateKey(new Date());
const WEDNESDAY = dateKey(plusDays(mondayOf(new Date()), 2));

async function call<T>(client: Client, name: string, args: Record<string, unknown>): Promise<T> {
  const result = await client.callTool({ name, arguments: args });
  if (result.isError) throw new Error(`${name} failed: ${JSON.stringify(result.content)}`);
  return result.structuredContent as T;
}

describe("an assistant planning the week", () => {
  it("a task it creates for a role and places on Wednesday 10:00 appears on the open week screen", async () => {
    let key = "";
    let roleId = "";
    await openAsNewAccount("/week", {
      prefix: "assistant-week",
      seed: async (account) => {
        roleId = (await apiJson<{ id: string }>(service().api, account, "/roles", { method: "POST", body: { name: "Work" } })).id;
        key = (await apiJson<{ token: string }>(service().api, account, "/tokens", { method: "POST", body: { name: "Assistant" } })).token;
      },
    });
    await page().getByRole("heading", { level: 1 }).first().waitFor();

    const client = new Client({ name: "orbela-e2e", version: "1.0.0" });
    await client.connect(
      new StreamableHTTPClientTransport(new URL(`${service().api}/mcp`), {
        requestInit: { headers: { Authorization: `Bearer ${key}`, "X-Client-Date": TODAY } },
      }),
    );
    try {
      const { task } = await call<{ task: { id: string } }>(client, "create_task", { text: "Write the report", roleIds: [roleId] });
      await call(client, "place_task", { taskId: task.id, date: WEDNESDAY, time: "10:00" });
    } finally {
      await client.close();
    }

    // The screen reads the week again when the user comes back to it.
    await page().evaluate(() => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
      window.dispatchEvent(new Event("visibilitychange"));
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "visible" });
      window.dispatchEvent(new Event("visibilitychange"));
    });
    const block = page().getByRole("button", { name: /^Write the report, / });
    await block.waitFor({ timeout: 15_000 });
    expect(await block.getAttribute("aria-label")).toMatch(/, Wed/);
    expect(await block.getAttribute("aria-label")).toMatch(/10:00/);
  });
});
