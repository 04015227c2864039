import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { HostGlobal } from "./bridge";
import {
  SIGN_IN_TIME_LIMIT_MS,
  activeSignInLabel,
  appSignInUrl,
  base64Url,
  challengeFor,
  codeFromUrl,
  enterSignInCode,
  makeVerifier,
  redeemSignIn,
  signInThroughBrowser,
  signInWebOrigin,
} from "./browser-sign-in";

const API = "http://127.0.0.1:8080/api";
const SESSION = { token: "access-1", refreshToken: "refresh-1", username: "dora@example.com", onboardedAt: null };

describe("verifier and challenge", () => {
  it("encode the RFC 7636 S256 example", async () => {
    const bytes = [
      116, 24, 223, 180, 151, 153, 224, 37, 79, 250, 96, 125, 216, 173, 187, 186, 22, 212, 37, 77, 105, 214, 191, 240, 91,
      88, 5, 88, 83, 132, 141, 121,
    ];
    const verifier = base64Url(new Uint8Array(bytes));
    expect(verifier).toBe("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    await expect(challengeFor(verifier)).resolves.toBe("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  });

  it("are 43 URL-safe characters without padding, and a fresh verifier each time", async () => {
    // Bytes that give "+", "/" and "=" in the standard alphabet.
    expect(base64Url(new Uint8Array([0xfb, 0xff, 0xbf]))).toBe("-_-_");
    expect(base64Url(new Uint8Array([0xff]))).toBe("_w");
    const verifiers = Array.from({ length: 50 }, makeVerifier);
    expect(new Set(verifiers).size).toBe(50);
    for (const verifier of verifiers) {
      const challenge = await challengeFor(verifier);
      for (const text of [verifier, challenge]) expect(text).toMatch(/^[A-Za-z0-9_-]{43}$/);
    }
  });
});

describe("the browser page's address", () => {
  it.each([
    ["http://127.0.0.1:8080/api", "http://127.0.0.1:8080"],
    ["https://api.example.org:8443/v1/api", "https://api.example.org:8443"],
    ["HTTPS://Example.org/api", "https://example.org"],
    ["/api", "https://fallback.example"],
    ["app://orbela/api", "https://fallback.example"],
  ])("for the API base %s is on %s", (api, origin) => {
    expect(signInWebOrigin(api, "https://fallback.example")).toBe(origin);
  });

  it("carries the challenge as its only search parameter", () => {
    const url = new URL(appSignInUrl("abc-_123", "http://127.0.0.1:8080"));
    expect(url.origin + url.pathname).toBe("http://127.0.0.1:8080/app-signin");
    expect([...url.searchParams]).toEqual([["challenge", "abc-_123"]]);
  });
});

describe("redeemSignIn", () => {
  it.each([
    ["200 with a session", () => Response.json(SESSION), SESSION],
    ["201 with a session", () => Response.json(SESSION, { status: 201 }), null],
    ["204", () => new Response(null, { status: 204 }), null],
    ["404", () => Response.json({ error: "nothing yet" }, { status: 404 }), null],
    ["200 that is not a session", () => Response.json({ token: "" }), null],
    ["200 that is not JSON", () => new Response("<html>"), null],
    ["a network failure", () => Promise.reject(new TypeError("Failed to fetch")), null],
  ])("%s", async (_, answer, expected) => {
    const fetchMock = vi.fn(answer as () => Promise<Response> | Response);
    vi.stubGlobal("fetch", fetchMock);
    await expect(redeemSignIn("the-verifier", "CODE1234", API)).resolves.toEqual(expected);
    const [url, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe(`${API}/auth/app/redeem`);
    expect(init).toMatchObject({ method: "POST", headers: { "Content-Type": "application/json" } });
    expect(JSON.parse(init.body as string)).toEqual({ verifier: "the-verifier", code: "CODE1234" });
  });
});

describe("codeFromUrl", () => {
  it.each([
    ["orbela://signed-in?code=ABCD2345", "ABCD2345"],
    ["orbela://signed-in?code=%20abcd%20", "abcd"],
    ["orbela://signed-in", null],
    ["orbela://signed-in?code=", null],
    ["https://evil.example/?code=ABCD2345", null],
    ["not a url", null],
  ])("%s gives %s", (url, code) => {
    expect(codeFromUrl(url)).toBe(code);
  });
});

/**
 * A stand-in for the desktop host: records what it is asked and lets the test deliver deep links. `opener`,
 * `listen` and `focus` answer the three operations the sign-in uses.
 */
function installHost({
  opener = () => null,
  listen = () => null,
  focus = () => null,
}: { opener?: () => unknown; listen?: () => unknown; focus?: () => unknown } = {}) {
  const callbacks = new Map<number, (payload: unknown) => void>();
  let next = 1;
  const calls: { command: string; args: Record<string, unknown> }[] = [];
  const host: HostGlobal = {
    invoke: async (command, args = {}) => {
      calls.push({ command, args });
      if (command === "opener.openUrl") return opener();
      if (command === "event.listen") return listen();
      if (command === "window.setFocus") return focus();
      return null;
    },
    register: (fn) => {
      callbacks.set(next, fn);
      return next++;
    },
    unregister: (id) => void callbacks.delete(id),
    deliver: (id, payload) => callbacks.get(id)?.(payload),
  };
  window.__ORBELA_HOST__ = host;
  return {
    calls,
    opened: () => calls.filter((c) => c.command === "opener.openUrl").map((c) => c.args.url as string),
    commands: () => calls.map((c) => c.command),
    /** Sends an "orbela:" URL to every deep-link listener, as the host does when the system opens one. */
    deepLink: (url = "orbela://signed-in") => {
      for (const [id, fn] of callbacks) fn({ event: "deep-link:new-url", id, payload: [url] });
    },
    listeners: () => callbacks.size,
  };
}

/**
 * The service's redeem endpoint: accepts `good` as the code (or whatever `answer` decides for the n-th request,
 * from 1). Records each request's verifier and code and lets a test hold one open.
 */
function redeemService(answer: (n: number, code: string) => boolean | Promise<boolean> = (_, code) => code === "GOOD") {
  const requests: { verifier: string; code: string }[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (_url: string, init: RequestInit) => {
      const body = JSON.parse(init.body as string) as { verifier: string; code: string };
      requests.push(body);
      return (await answer(requests.length, body.code)) ? Response.json(SESSION) : new Response("", { status: 404 });
    }),
  );
  return { requests };
}

describe("signInThroughBrowser", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
  });
  afterEach(() => {
    vi.useRealTimers();
    delete window.__ORBELA_HOST__;
  });

  /** Lets the host's module loads and the sign-in's own steps run, on real time, without moving the fake clock. */
  async function settle(until: () => boolean) {
    const limit = performance.now() + 20_000;
    while (performance.now() < limit && !until()) await new Promise((resolve) => setImmediate(resolve));
  }

  /** Starts a sign-in and records how it ended. Resolves once it waits for a code, or once it has ended. */
  async function run(signal = new AbortController().signal) {
    const outcome: { value?: unknown; error?: unknown } = {};
    const done = signInThroughBrowser(signal).then(
      (value) => (outcome.value = value),
      (error: unknown) => (outcome.error = error),
    );
    await settle(() => activeSignInLabel() !== null || "value" in outcome || "error" in outcome);
    return { outcome, done };
  }

  it("opens the page with the challenge and redeems the deep link's code with the verifier", async () => {
    const host = installHost();
    const service = redeemService();
    const { outcome, done } = await run();
    const [url] = host.opened();
    const challenge = new URL(url).searchParams.get("challenge")!;
    expect(url).toBe(`http://127.0.0.1:8080/app-signin?challenge=${challenge}`);
    expect(activeSignInLabel()).toBe(challenge.slice(0, 8));

    host.deepLink("orbela://signed-in");
    await vi.advanceTimersByTimeAsync(10_000);
    expect(service.requests).toEqual([]);
    host.deepLink("orbela://signed-in?code=GOOD");
    await done;

    expect(outcome.value).toEqual(SESSION);
    expect(service.requests).toHaveLength(1);
    expect(service.requests[0].code).toBe("GOOD");
    expect(challenge).toBe(await challengeFor(service.requests[0].verifier));
    // The browser opens first; the window comes forward after the session; the deep link is let go.
    expect(host.commands()).toEqual(["opener.openUrl", "event.listen", "window.setFocus", "event.unlisten"]);
    expect(host.listeners()).toBe(0);
    expect(activeSignInLabel()).toBeNull();
  });

  it("a typed code that is refused says so, and the right one signs in", async () => {
    installHost();
    const service = redeemService();
    const { outcome, done } = await run();
    await expect(enterSignInCode("WRONG")).resolves.toBe(false);
    expect(outcome).toEqual({});
    await expect(enterSignInCode("  GOOD ")).resolves.toBe(true);
    await done;
    expect(outcome.value).toEqual(SESSION);
    expect(service.requests.map((r) => r.code)).toEqual(["WRONG", "GOOD"]);
    expect(new Set(service.requests.map((r) => r.verifier)).size).toBe(1);
    await expect(enterSignInCode("GOOD")).resolves.toBe(false);
  });

  it("cancel ends the wait with the cancellation error and lets the deep link go", async () => {
    const host = installHost();
    const service = redeemService();
    const controller = new AbortController();
    const { outcome, done } = await run(controller.signal);
    await vi.advanceTimersByTimeAsync(2_500);
    controller.abort();
    await vi.advanceTimersByTimeAsync(0);
    await done;
    expect(outcome.error).toMatchObject({ name: "AbortError", message: "Cancelled" });
    expect(service.requests).toEqual([]);
    expect(host.commands()).toContain("event.unlisten");
    expect(host.listeners()).toBe(0);
  });

  it.each([
    ["succeeds", true, SESSION, undefined],
    ["fails", false, undefined, "Cancelled"],
  ])("cancel during a request that %s: the request decides", async (_, succeeds, value, message) => {
    const host = installHost();
    let release!: () => void;
    const service = redeemService(() => new Promise<boolean>((r) => (release = () => r(succeeds))));
    const controller = new AbortController();
    const { outcome, done } = await run(controller.signal);
    host.deepLink("orbela://signed-in?code=ANY");
    await settle(() => service.requests.length > 0);
    controller.abort();
    release();
    await vi.advanceTimersByTimeAsync(10);
    await done;
    expect(outcome.value).toEqual(value);
    expect((outcome.error as Error | undefined)?.message).toBe(message);
    expect(service.requests).toHaveLength(1);
  });

  it("gives up after five minutes and takes no code afterwards", async () => {
    const host = installHost();
    const service = redeemService();
    const { outcome, done } = await run();
    await vi.advanceTimersByTimeAsync(SIGN_IN_TIME_LIMIT_MS - 1);
    expect(outcome).toEqual({});
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(outcome.error).toMatchObject({ message: "Google sign-in timed out. Try again." });
    host.deepLink("orbela://signed-in?code=GOOD");
    await expect(enterSignInCode("GOOD")).resolves.toBe(false);
    expect(service.requests).toEqual([]);
    expect(host.listeners()).toBe(0);
  });

  it("fails with the opener's error, before anything else, when the browser cannot be opened", async () => {
    const host = installHost({
      opener: () => {
        throw Object.assign(new Error("no browser"), { kind: "failed" });
      },
    });
    redeemService();
    const { outcome, done } = await run();
    await done;
    expect(outcome.error).toMatchObject({ name: "HostError", message: "no browser" });
    expect(host.commands()).toEqual(["opener.openUrl"]);
  });

  it("completes with a typed code when the deep link cannot be subscribed to, and when focusing fails", async () => {
    const host = installHost({
      listen: () => {
        throw Object.assign(new Error("refused"), { kind: "refused" });
      },
      focus: () => {
        throw new Error("no window");
      },
    });
    redeemService();
    const { outcome, done } = await run();
    await expect(enterSignInCode("GOOD")).resolves.toBe(true);
    await done;
    expect(outcome.value).toEqual(SESSION);
    expect(host.commands()).toContain("window.setFocus");
  });

  it("an already cancelled sign-in opens nothing", async () => {
    const host = installHost();
    const service = redeemService();
    const controller = new AbortController();
    controller.abort();
    const { outcome, done } = await run(controller.signal);
    await done;
    expect(outcome.error).toMatchObject({ name: "AbortError" });
    expect(host.calls).toEqual([]);
    expect(service.requests).toEqual([]);
  });
});
