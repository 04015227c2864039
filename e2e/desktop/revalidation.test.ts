// The desktop window's engine and the service's validators: a signed-in list read twice from the window with
// nothing changed goes out the second time with the kept answer's validator, the service answers 304, and the page
// gets the kept body. A recording proxy between the window and the real service shows what went over the wire.
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createServer, request as httpRequest, type Server } from "node:http";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { apiJson } from "../browser/support/api";
import { createAccount, startService, type Account, type Service } from "../browser/support/service";
import { freePort } from "../browser/support/ports";
import { appMounted, Driver, hostBinary, inPage, makeHome, startDisplay, waitFor, type Session } from "./harness";

const TEST_TIMEOUT = 120_000;

interface Seen {
  method: string;
  path: string;
  ifNoneMatch?: string;
  status: number;
  etag?: string;
}

let display: Awaited<ReturnType<typeof startDisplay>>;
let home: ReturnType<typeof makeHome>;
let driver: Driver;
let service: Service;
let webDir: string;
let proxy: Server;
let proxyOrigin: string;
let account: Account;
const seen: Seen[] = [];

/** Forwards every request to the service as it came and writes down the validator sent and the status answered. */
function startProxy(target: URL): Promise<Server> {
  const server = createServer((req, res) => {
    const upstream = httpRequest(
      { host: target.hostname, port: target.port, method: req.method, path: req.url, headers: { ...req.headers, host: target.host } },
      (answer) => {
        seen.push({
          method: req.method ?? "",
          path: req.url ?? "",
          ifNoneMatch: req.headers["if-none-match"] as string | undefined,
          status: answer.statusCode ?? 0,
          etag: answer.headers.etag,
        });
        res.writeHead(answer.statusCode ?? 502, answer.headers);
        answer.pipe(res);
      },
    );
    upstream.on("error", () => res.destroy());
    req.pipe(upstream);
  });
  return new Promise((r) => server.listen(0, "127.0.0.1", () => r(server)));
}

beforeAll(async () => {
  // The window has its own embedded interface: the service here answers the API only.
  webDir = mkdtempSync(join(tmpdir(), "orbela-e2e-web-"));
  service = await startService({ port: await freePort(), webDir });
  account = await createAccount(service.api, "desktop-revalidate");
  await apiJson(service.api, account, "/roles", { method: "POST", body: { name: "Parent" } });
  proxy = await startProxy(new URL(service.origin));
  const address = proxy.address();
  proxyOrigin = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`;
  if (!existsSync(hostBinary())) throw new Error(`no desktop host at ${hostBinary()}: build it first, or set ORBELA_HOST_BIN or BUILD_DIR`);
  display = await startDisplay();
  home = makeHome();
  // The pages may call only the API's origin: the test build is told the proxy's as well.
  driver = await Driver.start(display.display, { ...home.env, ORBELA_TEST_API_ORIGIN: proxyOrigin });
}, 120_000);

afterAll(async () => {
  await driver?.stop();
  proxy?.close();
  await service?.dispose();
  if (webDir) rmSync(webDir, { recursive: true, force: true });
  await display?.stop();
  await home?.remove();
});

describe("revalidation in the desktop window", () => {
  test("a list read again with nothing changed is asked with its validator and the page gets the kept body", { timeout: TEST_TIMEOUT }, async () => {
    const s = await driver.newSession();
    try {
      await appMounted(s);
      const url = `${proxyOrigin}/api/roles`;
      const read = `const r = await fetch(args[0], { headers: { Authorization: "Bearer " + args[1] } });
                    return { status: r.status, body: await r.text() };`;
      const first = await inPage<{ status: number; body: string }>(s, read, url, account.token);
      const second = await inPage<{ status: number; body: string }>(s, read, url, account.token);
      expect(first.error ?? second.error).toBeUndefined();

      // The page sees two whole answers with the same body...
      expect(first.value!.status).toBe(200);
      expect(second.value!.status).toBe(200);
      expect(second.value!.body).toBe(first.value!.body);
      expect(JSON.parse(second.value!.body)).toEqual([expect.objectContaining({ name: "Parent" })]);

      // ...while the wire carried the body once: the second GET sent the first answer's validator and got 304.
      const gets = seen.filter((r) => r.method === "GET" && r.path === "/api/roles");
      expect(gets).toHaveLength(2);
      expect(gets[0]).toMatchObject({ status: 200, ifNoneMatch: undefined });
      expect(gets[0].etag).toMatch(/^W\/"/);
      expect(gets[1]).toMatchObject({ status: 304, ifNoneMatch: gets[0].etag });

      // A write in between changes the validator: the next read is a whole new answer with the new data.
      await apiJson(service.api, account, "/roles", { method: "POST", body: { name: "Colleague" } });
      const third = await inPage<{ status: number; body: string }>(s, read, url, account.token);
      expect(third.value!.status).toBe(200);
      expect(JSON.parse(third.value!.body).map((r: { name: string }) => r.name)).toEqual(["Parent", "Colleague"]);
      expect(seen.filter((r) => r.method === "GET" && r.path === "/api/roles").at(-1)).toMatchObject({ status: 200 });
    } finally {
      await s.close();
    }
  });
});
