import { setupServer } from "msw/node";
import { afterAll, afterEach, beforeAll } from "vitest";

/** A request-interception server for unit tests; handlers are added per test. */
export const server = setupServer();

export function setupMockServer(): void {
  beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
  afterEach(() => server.resetHandlers());
  afterAll(() => server.close());
}

/** An access token whose payload carries `exp` seconds from now (the signature is never checked here). */
export function tokenExpiringIn(seconds: number, extra: Record<string, unknown> = {}): string {
  const payload = { sub: "user", exp: Math.floor(Date.now() / 1000) + seconds, ...extra };
  const encode = (value: unknown) => btoa(JSON.stringify(value)).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  return `${encode({ alg: "HS256", typ: "JWT" })}.${encode(payload)}.signature`;
}
