import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { HostGlobal } from "./bridge";
import {
  POLL_INTERVAL_MS,
  SIGN_IN_TIME_LIMIT_MS,
  appSignInUrl,
  base64Url,
  challengeFor,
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
    await expect(redeemSignIn("the-verifier", API)).resolves.toEqual(expected);
    const [url, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe(`${API}/auth/app/redeem`);
    expect(init).toMatchObject({ method: "POST", headers: { "Content-Type": "application/json" } });
    expect(JSON.parse(init.body as string)).toEqual({ verifier: "the-verifier" });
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
 * The service's redeem endpoint: `answer(n)` for the n-th request (from 1) gives a session or nothing. Records the
 * time of each request and lets a test hold one open.
 */
function redeemService(answer: (n: number) => boolean | Promise<boolean>) {
  const times: number[] = [];
  const verifiers: string[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (_url: string, init: RequestInit) => {
      times.push(Date.now());
      verifiers.push((JSON.parse(init.body as string) as { verifier: string }).verifier);
      return (await answer(times.length)) ? Response.json(SESSION) : new Response("", { status: 404 });
    }),
  );
  return { times, verifiers };
}

describe("signInThroughBrowser", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
  });
  afterEach(() => {
    vi.useRealTimers();
    delete window.__ORBELA_HOST__;
  });

  /**
   * Starts a sign-in and records how it ended. Resolves once the first poll has gone out (the host's modules load
   * on real time first), or once the sign-in has ended before it.
   */
  async function run(service: { times: number[] }, signal = new AbortController().signal) {
    const outcome: { value?: unknown; error?: unknown } = {};
    const done = signInThroughBrowser(signal).then(
      (value) => (outcome.value = value),
      (error: unknown) => (outcome.error = error),
    );
    // setImmediate and performance are left real: the module loads finish without moving the fake clock, however
    // long a busy machine takes over them.
    const limit = performance.now() + 20_000;
    while (performance.now() < limit && !(service.times.length > 0 || "value" in outcome || "error" in outcome)) {
      await new Promise((resolve) => setImmediate(resolve));
    }
    return { outcome, done };
  }

  /** Times of the requests from the first one. */
  const elapsed = (times: number[]) => times.map((t) => t - times[0]);

  it("opens the page with the verifier's challenge, polls every 2 s, and focuses the window on the session", async () => {
    const host = installHost();
    const service = redeemService((n) => n === 3);
    const { outcome, done } = await run(service);
    await vi.advanceTimersByTimeAsync(10_000);
    await done;

    expect(outcome.value).toEqual(SESSION);
    expect(elapsed(service.times)).toEqual([0, POLL_INTERVAL_MS, 2 * POLL_INTERVAL_MS]);
    const [url] = host.opened();
    const challenge = new URL(url).searchParams.get("challenge");
    expect(url).toBe(`http://127.0.0.1:8080/app-signin?challenge=${challenge}`);
    expect(new Set(service.verifiers).size).toBe(1);
    expect(challenge).toBe(await challengeFor(service.verifiers[0]));
    // The browser opens before any poll; the window comes forward after the session; the deep link is let go.
    expect(host.commands()).toEqual(["opener.openUrl", "event.listen", "window.setFocus", "event.unlisten"]);
    expect(host.listeners()).toBe(0);
  });

  it("an orbela: URL wakes the wait at once, several in one wait counting as one", async () => {
    const host = installHost();
    const service = redeemService((n) => n === 3);
    const { outcome, done } = await run(service);
    await vi.advanceTimersByTimeAsync(500);
    host.deepLink("orbela://anything-at-all");
    host.deepLink();
    await vi.advanceTimersByTimeAsync(100);
    expect(elapsed(service.times)).toEqual([0, 500]);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    await done;
    expect(elapsed(service.times)).toEqual([0, 500, 500 + POLL_INTERVAL_MS]);
    expect(outcome.value).toEqual(SESSION);
  });

  it("a deep link that comes while a request is under way ends the next wait at once", async () => {
    const host = installHost();
    let release!: () => void;
    const service = redeemService((n) => (n === 2 ? new Promise<boolean>((r) => (release = () => r(false))) : n === 3));
    const { outcome, done } = await run(service);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS + 100);
    host.deepLink();
    await vi.advanceTimersByTimeAsync(300);
    release();
    await vi.advanceTimersByTimeAsync(10);
    await done;
    expect(elapsed(service.times)).toEqual([0, POLL_INTERVAL_MS, POLL_INTERVAL_MS + 400]);
    expect(outcome.value).toEqual(SESSION);
  });

  it("cancel ends the wait with the cancellation error and lets the deep link go", async () => {
    const host = installHost();
    const service = redeemService(() => false);
    const controller = new AbortController();
    const { outcome, done } = await run(service, controller.signal);
    await vi.advanceTimersByTimeAsync(2_500);
    controller.abort();
    await vi.advanceTimersByTimeAsync(0);
    await done;
    expect(outcome.error).toMatchObject({ name: "AbortError", message: "Cancelled" });
    expect(elapsed(service.times)).toEqual([0, POLL_INTERVAL_MS]);
    expect(host.commands()).toContain("event.unlisten");
    expect(host.listeners()).toBe(0);
  });

  it.each([
    ["succeeds", true, SESSION, undefined],
    ["fails", false, undefined, "Cancelled"],
  ])("cancel during a request that %s: the request decides", async (_, succeeds, value, message) => {
    installHost();
    let release!: () => void;
    const service = redeemService((n) => (n === 2 ? new Promise<boolean>((r) => (release = () => r(succeeds))) : false));
    const controller = new AbortController();
    const { outcome, done } = await run(service, controller.signal);
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS + 10);
    controller.abort();
    release();
    await vi.advanceTimersByTimeAsync(10);
    await done;
    expect(outcome.value).toEqual(value);
    expect((outcome.error as Error | undefined)?.message).toBe(message);
    expect(service.times).toHaveLength(2);
  });

  it("gives up after five minutes and collects nothing afterwards", async () => {
    const host = installHost();
    const service = redeemService(() => false);
    const { outcome, done } = await run(service);
    await vi.advanceTimersByTimeAsync(SIGN_IN_TIME_LIMIT_MS - 1);
    expect(outcome).toEqual({});
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(outcome.error).toMatchObject({ message: "Google sign-in timed out. Try again." });
    expect(service.times).toHaveLength(SIGN_IN_TIME_LIMIT_MS / POLL_INTERVAL_MS);
    expect(Math.max(...elapsed(service.times))).toBeLessThan(SIGN_IN_TIME_LIMIT_MS);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(service.times).toHaveLength(SIGN_IN_TIME_LIMIT_MS / POLL_INTERVAL_MS);
    expect(host.listeners()).toBe(0);
  });

  it("fails with the opener's error, before any poll, when the browser cannot be opened", async () => {
    installHost({
      opener: () => {
        throw Object.assign(new Error("no browser"), { kind: "failed" });
      },
    });
    const service = redeemService(() => true);
    const { outcome, done } = await run(service);
    await vi.advanceTimersByTimeAsync(5_000);
    await done;
    expect(outcome.error).toMatchObject({ name: "HostError", message: "no browser" });
    expect(service.times).toEqual([]);
  });

  it("completes by polling when the deep link cannot be subscribed to, and when focusing fails", async () => {
    const host = installHost({
      listen: () => {
        throw Object.assign(new Error("refused"), { kind: "refused" });
      },
      focus: () => {
        throw new Error("no window");
      },
    });
    const service = redeemService((n) => n === 2);
    const { outcome, done } = await run(service);
    await vi.advanceTimersByTimeAsync(5_000);
    await done;
    expect(outcome.value).toEqual(SESSION);
    expect(service.times).toHaveLength(2);
    expect(host.commands()).toContain("window.setFocus");
  });

  it("an already cancelled sign-in opens nothing", async () => {
    const host = installHost();
    const service = redeemService(() => true);
    const controller = new AbortController();
    controller.abort();
    const { outcome, done } = await run(service, controller.signal);
    await done;
    expect(outcome.error).toMatchObject({ name: "AbortError" });
    expect(host.calls).toEqual([]);
    expect(service.times).toEqual([]);
  });
});
