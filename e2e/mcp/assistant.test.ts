import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { apiJson, callApi } from "../browser/support/api";
import { dateKey, mondayOf, plusDays } from "../browser/support/dates";
import { freePort } from "../browser/support/ports";
import { createAccount, startService, type Account, type Service } from "../browser/support/service";

// An assistant connects to the service's MCP endpoint with a key made through the REST API, and plans the week.

interface Task {
  id: string;
  text: string;
  done: boolean;
  roleIds: string[];
  calendarBindings: { id: string; date: string; time: string | null; durationMinutes: number }[];
}
interface KeyCreated {
  id: string;
  token: string;
}

const today = new Date();
const todayKey = dateKey(today);
const monday = mondayOf(today);
const weekKey = dateKey(monday);
const wednesdayKey = dateKey(plusDays(monday, 2));

let service: Service;
let webDir: string;

beforeAll(async () => {
  webDir = mkdtempSync(join(tmpdir(), "orbela-e2e-web-"));
  service = await startService({ port: await freePort(), webDir });
});

afterAll(async () => {
  await service?.dispose();
  rmSync(webDir, { recursive: true, force: true });
});

async function connect(key: string): Promise<Client> {
  const transport = new StreamableHTTPClientTransport(new URL(`${service.api}/mcp`), {
    requestInit: { headers: { Authorization: `Bearer ${key}`, "X-Client-Date": todayKey } },
  });
  const client = new Client({ name: "orbela-e2e", version: "1.0.0" });
  await client.connect(transport);
  return client;
}

async function newKey(account: Account, name: string): Promise<KeyCreated> {
  return apiJson<KeyCreated>(service.api, account, "/tokens", { method: "POST", body: { name } });
}

// The structured result of a tool that must succeed.
async function call<T>(client: Client, name: string, args: Record<string, unknown> = {}): Promise<T> {
  const result = await client.callTool({ name, arguments: args });
  if (result.isError) throw new Error(`${name} failed: ${JSON.stringify(result.content)}`);
  return result.structuredContent as T;
}

function errorText(result: Awaited<ReturnType<Client["callTool"]>>): string {
  expect(result.isError).toBe(true);
  return (result.content as { type: string; text: string }[]).map((c) => c.text).join(" ");
}

describe("assistant endpoint", () => {
  it("plans the week of the key's owner only, and stops answering a revoked key", async () => {
    const owner = await createAccount(service.api, "mcp-owner");
    const role = await apiJson<{ id: string }>(service.api, owner, "/roles", { method: "POST", body: { name: "Work" } });
    const errand = await apiJson<Task>(service.api, owner, `/weeks/${weekKey}/goals`, {
      method: "POST",
      body: { text: "Call the bank", roleIds: [role.id] },
      clientDate: todayKey,
    });
    const key = await newKey(owner, "Claude Code on the laptop");
    expect(key.token).toMatch(/^orb_/);

    const client = await connect(key.token);
    expect(client.getServerVersion()?.name).toBe("orbela");
    const { tools } = await client.listTools();
    expect(tools.map((t) => t.name).sort()).toEqual(
      [
        "complete_task", "create_goal", "create_note", "create_task", "list_goals", "list_notes", "list_roles",
        "list_tasks", "place_task", "postpone_task", "read_review", "read_week", "update_task", "write_review",
      ].sort(),
    );
    for (const tool of tools) {
      expect(tool.inputSchema.type).toBe("object");
      expect(tool.outputSchema?.type).toBe("object");
      expect(tool.description).toBeTruthy();
    }

    const week = await call<{ weekStart: string; weekEnd: string; roles: { id: string; plan: Task[] }[] }>(
      client,
      "read_week",
    );
    expect(week.weekStart).toBe(weekKey);
    expect(week.roles.find((r) => r.id === role.id)?.plan.map((t) => t.text)).toEqual(["Call the bank"]);

    const { task: report } = await call<{ task: Task }>(client, "create_task", {
      text: "Write the report",
      roleIds: [role.id],
    });
    expect(report.roleIds).toEqual([role.id]);
    const placed = await call<{ binding: { date: string; time: string } }>(client, "place_task", {
      taskId: report.id,
      date: wednesdayKey,
      time: "10:00",
    });
    expect(placed.binding).toMatchObject({ date: wednesdayKey, time: "10:00" });
    const completed = await call<{ task: Task }>(client, "complete_task", { taskId: errand.id });
    expect(completed.task.done).toBe(true);

    // Refusals come back as tool results the assistant can act on.
    expect(errorText(await client.callTool({ name: "complete_task", arguments: { taskId: "987654" } }))).toMatch(
      /No such task.*read_week/,
    );
    expect(
      errorText(await client.callTool({ name: "place_task", arguments: { taskId: report.id, date: "2026-02-30" } })),
    ).toMatch(/^date /);

    // The REST API shows what the assistant did.
    const calendar = await apiJson<Task[]>(service.api, owner, `/weeks/${weekKey}/calendar`, { clientDate: todayKey });
    const onCalendar = calendar.find((t) => t.id === report.id);
    expect(onCalendar?.calendarBindings).toEqual([expect.objectContaining({ date: wednesdayKey, time: "10:00" })]);
    const plan = await apiJson<Task[]>(service.api, owner, `/weeks/${weekKey}/tasks`, { clientDate: todayKey });
    expect(plan.find((t) => t.id === errand.id)?.done).toBe(true);
    expect(plan.find((t) => t.id === report.id)?.done).toBe(false);

    const keys = await apiJson<{ id: string; lastUsedAt: string | null }[]>(service.api, owner, "/tokens");
    expect(keys.find((k) => k.id === key.id)?.lastUsedAt).toBeTruthy();

    // Another account's key reaches none of these records.
    const stranger = await createAccount(service.api, "mcp-stranger");
    const strangerClient = await connect((await newKey(stranger, "Codex")).token);
    const strangerWeek = await call<{ roles: unknown[]; withoutRole: { calendar: Task[]; plan: Task[] } }>(
      strangerClient,
      "read_week",
    );
    expect(strangerWeek.roles).toEqual([]);
    expect(strangerWeek.withoutRole).toEqual({ calendar: [], plan: [] });
    expect((await call<{ tasks: Task[] }>(strangerClient, "list_tasks", { tab: "plan" })).tasks).toEqual([]);
    expect(errorText(await strangerClient.callTool({ name: "complete_task", arguments: { taskId: report.id } }))).toMatch(
      /No such task/,
    );
    expect(
      errorText(await strangerClient.callTool({ name: "list_tasks", arguments: { roleId: role.id } })),
    ).toMatch(/No such role/);
    await strangerClient.close();

    // Revoked: the very next call is refused.
    const revoked = await callApi(service.api, owner, `/tokens/${key.id}`, { method: "DELETE" });
    expect(revoked.status).toBe(204);
    const refusal = client.callTool({ name: "read_week", arguments: {} });
    await expect(refusal).rejects.toMatchObject({ code: 401 });
    await expect(refusal).rejects.toThrow(/revoked/);
    await client.close();
  });

  it("refuses foreign origins, other credentials, unknown protocol versions and other methods", async () => {
    const owner = await createAccount(service.api, "mcp-http");
    const key = (await newKey(owner, "raw")).token;
    const ping = JSON.stringify({ jsonrpc: "2.0", id: 1, method: "ping" });
    const post = (headers: Record<string, string>, body = ping) =>
      fetch(`${service.api}/mcp`, {
        method: "POST",
        headers: { "Content-Type": "application/json", Accept: "application/json, text/event-stream", ...headers },
        body,
      });

    const answered = await post({ Authorization: `Bearer ${key}`, "MCP-Protocol-Version": "2025-06-18" });
    expect(answered.status).toBe(200);
    expect(answered.headers.get("content-type")).toMatch(/^application\/json/);
    expect(await answered.json()).toEqual({ jsonrpc: "2.0", id: 1, result: {} });

    const notified = await post({ Authorization: `Bearer ${key}` }, JSON.stringify({ jsonrpc: "2.0", method: "notifications/initialized" }));
    expect(notified.status).toBe(202);
    expect(await notified.text()).toBe("");

    const foreign = await post({ Authorization: `Bearer ${key}`, Origin: "http://evil.example" });
    expect(foreign.status).toBe(403);
    expect((await post({ Authorization: `Bearer ${key}`, Origin: service.origin })).status).toBe(200);

    for (const authorization of [undefined, "Bearer orb_not-a-key", `Bearer ${owner.token}`]) {
      const refused = await post(authorization ? { Authorization: authorization } : {});
      expect(refused.status, authorization ?? "no header").toBe(401);
      expect(refused.headers.get("www-authenticate")).toMatch(/^Bearer/);
    }

    expect((await post({ Authorization: `Bearer ${key}`, "MCP-Protocol-Version": "1999-01-01" })).status).toBe(400);

    const batch = await post({ Authorization: `Bearer ${key}` }, `[${ping}]`);
    expect(batch.status).toBe(400);
    expect((await batch.json()).error.code).toBe(-32600);

    for (const method of ["GET", "DELETE"]) {
      const other = await fetch(`${service.api}/mcp`, { method, headers: { Authorization: `Bearer ${key}` } });
      expect(other.status, method).toBe(405);
      expect(other.headers.get("allow")).toBe("POST");
    }
  });
});
