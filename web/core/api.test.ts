import { http, HttpResponse } from "msw";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { server, tokenExpiringIn, setupMockServer } from "@/test/msw";
import {
  RENEWAL_LOCK,
  SESSION_EXPIRED_EVENT,
  apiRequest,
  clientDate,
  isPinging,
  isTokenExpiring,
  resetConnectionStateForTests,
} from "./api";
import { API_BASE_URL } from "./config";
import { ServerUnreachableError, SessionExpiredError } from "./errors";
import { isOnline, setOnline } from "./online";

setupMockServer();

const api = (path: string) => `${API_BASE_URL}${path}`;

function signIn(token: string, refreshToken = "refresh-1") {
  localStorage.setItem("auth_token", token);
  localStorage.setItem("auth_refresh_token", refreshToken);
  localStorage.setItem("auth_username", "ada@example.com");
}

/** Records what reached the mock service. */
function recorder() {
  const seen: { path: string; headers: Headers; body: string }[] = [];
  return {
    seen,
    async note(request: Request) {
      seen.push({ path: new URL(request.url).pathname, headers: request.headers, body: await request.clone().text() });
    },
    count: (path: string) => seen.filter((r) => r.path.endsWith(path)).length,
  };
}

let expired: number;
const onExpired = () => {
  expired += 1;
};

beforeEach(() => {
  expired = 0;
  window.addEventListener(SESSION_EXPIRED_EVENT, onExpired);
});

afterEach(() => {
  window.removeEventListener(SESSION_EXPIRED_EVENT, onExpired);
  resetConnectionStateForTests();
  setOnline(true);
  vi.useRealTimers();
});

describe("isTokenExpiring", () => {
  const now = Date.UTC(2025, 0, 1);
  const seg = (value: string) => btoa(value).replace(/=+$/, "").replace(/\+/g, "-").replace(/\//g, "_");
  const withPayload = (payload: string) => `h.${seg(payload)}.s`;
  const at = (secondsFromNow: number) => withPayload(JSON.stringify({ exp: now / 1000 + secondsFromNow }));

  it.each([
    ["expires in 3 minutes", at(180), false],
    ["expires in 90 seconds", at(90), true],
    ["already expired", at(-10), true],
    ["no exp claim", withPayload(JSON.stringify({ sub: "x" })), false],
    ["exp is not a number", withPayload(JSON.stringify({ exp: "soon" })), false],
    ["payload is not JSON", withPayload("not json"), true],
    ["payload is not base64url", "h.%%%.s", true],
    ["a single segment", "opaque", true],
    ["base64url with - and _ and no padding", withPayload(JSON.stringify({ exp: now / 1000 + 600, n: "??>>" })), false],
  ])("%s", (_name, token, expected) => {
    expect(isTokenExpiring(token, 120_000, now)).toBe(expected);
  });
});

describe("clientDate", () => {
  const originalTz = process.env.TZ;
  afterEach(() => {
    process.env.TZ = originalTz;
  });

  it("uses the local calendar date, not UTC, on New Year's Eve at 23:59", () => {
    process.env.TZ = "America/Los_Angeles";
    const lateEvening = new Date(2024, 11, 31, 23, 59);
    expect(lateEvening.toISOString().startsWith("2025-01-01")).toBe(true);
    expect(clientDate(lateEvening)).toBe("2024-12-31");
  });

  it("zero-pads month and day", () => {
    expect(clientDate(new Date(2025, 0, 5, 12))).toBe("2025-01-05");
  });
});

describe("apiRequest headers", () => {
  it("sends the JSON type, the client date and the bearer token, which always wins", async () => {
    const rec = recorder();
    server.use(http.get(api("/me"), async ({ request }) => (await rec.note(request), HttpResponse.json({}))));
    signIn(tokenExpiringIn(3600));
    await apiRequest("/me", { headers: { Authorization: "Bearer forged", "X-Client-Date": "2000-01-01", "X-Extra": "1" } });
    const headers = rec.seen[0].headers;
    expect(headers.get("content-type")).toBe("application/json");
    expect(headers.get("x-client-date")).toBe("2000-01-01");
    expect(headers.get("x-extra")).toBe("1");
    expect(headers.get("authorization")).toBe(`Bearer ${localStorage.getItem("auth_token")}`);
  });

  it("sends no bearer when signed out, and hands a 401 back unchanged", async () => {
    const rec = recorder();
    server.use(http.get(api("/me"), async ({ request }) => (await rec.note(request), HttpResponse.json({ error: "no" }, { status: 401 }))));
    const response = await apiRequest("/me");
    expect(response.status).toBe(401);
    expect(rec.seen[0].headers.has("authorization")).toBe(false);
    expect(rec.count("/auth/refresh")).toBe(0);
    expect(expired).toBe(0);
  });
});

describe("token renewal", () => {
  function refreshHandler(rec: ReturnType<typeof recorder>, status = 200, next = tokenExpiringIn(900)) {
    return http.post(api("/auth/refresh"), async ({ request }) => {
      await rec.note(request);
      if (status !== 200) return HttpResponse.json({ error: "refused" }, { status });
      return HttpResponse.json({ token: next, refreshToken: "refresh-2", username: "ada@example.com", onboardedAt: null });
    });
  }

  it("renews once for two requests made together with a token that expires in 60 seconds", async () => {
    const rec = recorder();
    const fresh = tokenExpiringIn(900);
    server.use(
      refreshHandler(rec, 200, fresh),
      http.get(api("/me"), async ({ request }) => (await rec.note(request), HttpResponse.json({ ok: true }))),
    );
    signIn(tokenExpiringIn(60));
    const [a, b] = await Promise.all([apiRequest("/me"), apiRequest("/me")]);
    expect([a.status, b.status]).toEqual([200, 200]);
    expect(rec.count("/auth/refresh")).toBe(1);
    const sent = rec.seen.filter((r) => r.path.endsWith("/me")).map((r) => r.headers.get("authorization"));
    expect(sent).toEqual([`Bearer ${fresh}`, `Bearer ${fresh}`]);
    expect(localStorage.getItem("auth_refresh_token")).toBe("refresh-2");
  });

  it("a renewal made for any request stores whether the account's first-run setup is still due", async () => {
    const rec = recorder();
    server.use(refreshHandler(rec), http.get(api("/me"), () => HttpResponse.json({})));
    signIn(tokenExpiringIn(30));
    localStorage.setItem("auth_onboarded", "1");
    await apiRequest("/me");
    expect(rec.count("/auth/refresh")).toBe(1);
    expect(localStorage.getItem("auth_onboarded")).toBe("0");
  });

  it("calls the refresh endpoint with the refresh token only: no bearer, no date", async () => {
    const rec = recorder();
    server.use(refreshHandler(rec), http.get(api("/me"), () => HttpResponse.json({})));
    signIn(tokenExpiringIn(30), "refresh-xyz");
    await apiRequest("/me");
    const refresh = rec.seen.find((r) => r.path.endsWith("/auth/refresh"))!;
    expect(refresh.headers.has("authorization")).toBe(false);
    expect(refresh.headers.has("x-client-date")).toBe(false);
    expect(refresh.headers.get("content-type")).toBe("application/json");
    expect(JSON.parse(refresh.body)).toEqual({ refreshToken: "refresh-xyz" });
  });

  it("renews after a 401 and sends the request once more with the new token", async () => {
    const rec = recorder();
    const fresh = tokenExpiringIn(900);
    server.use(
      refreshHandler(rec, 200, fresh),
      http.get(api("/me"), async ({ request }) => {
        await rec.note(request);
        return request.headers.get("authorization") === `Bearer ${fresh}`
          ? HttpResponse.json({ ok: true })
          : HttpResponse.json({ error: "expired" }, { status: 401 });
      }),
    );
    signIn(tokenExpiringIn(3600));
    const response = await apiRequest("/me");
    expect(response.status).toBe(200);
    expect(rec.count("/me")).toBe(2);
    expect(expired).toBe(0);
  });

  it.each([
    { case: "refused renewal (401)", status: 401, ends: true },
    { case: "refused renewal (403)", status: 403, ends: true },
    { case: "renewal that fails with 502", status: 502, ends: false },
  ])("a 401 followed by a $case", async ({ status, ends }) => {
    const rec = recorder();
    server.use(refreshHandler(rec, status), http.get(api("/me"), () => HttpResponse.json({ error: "expired" }, { status: 401 })));
    const token = tokenExpiringIn(3600);
    signIn(token);
    if (ends) {
      await expect(apiRequest("/me")).rejects.toBeInstanceOf(SessionExpiredError);
      expect(expired).toBe(1);
    } else {
      const response = await apiRequest("/me");
      expect(response.status).toBe(401);
      expect(expired).toBe(0);
      expect(localStorage.getItem("auth_token")).toBe(token);
    }
    expect(rec.count("/auth/refresh")).toBe(1);
    // Stored keys stay until the shell signs the user out.
    expect(localStorage.getItem("auth_refresh_token")).toBe("refresh-1");
  });

  it("ends the session at once on a 401 after a successful proactive renewal, without renewing again", async () => {
    const rec = recorder();
    server.use(refreshHandler(rec), http.get(api("/me"), () => HttpResponse.json({ error: "nope" }, { status: 401 })));
    signIn(tokenExpiringIn(30));
    await expect(apiRequest("/me")).rejects.toBeInstanceOf(SessionExpiredError);
    expect(rec.count("/auth/refresh")).toBe(1);
    expect(expired).toBe(1);
  });

  it("ends the session without sending when the token is expiring and no refresh token is stored", async () => {
    const rec = recorder();
    server.use(http.get(api("/me"), async ({ request }) => (await rec.note(request), HttpResponse.json({}))));
    localStorage.setItem("auth_token", tokenExpiringIn(10));
    await expect(apiRequest("/me")).rejects.toBeInstanceOf(SessionExpiredError);
    expect(rec.seen).toHaveLength(0);
    expect(expired).toBe(1);
  });

  it("renews a token with an unreadable payload before every request, and never one without exp ahead of time", async () => {
    const rec = recorder();
    server.use(refreshHandler(rec, 200, "still.%%%.bad"), http.get(api("/me"), () => HttpResponse.json({})));
    signIn("still.%%%.bad");
    await apiRequest("/me");
    await apiRequest("/me");
    expect(rec.count("/auth/refresh")).toBe(2);

    const noExp = `h.${btoa(JSON.stringify({ sub: "x" })).replace(/=+$/, "")}.s`;
    signIn(noExp);
    await apiRequest("/me");
    expect(rec.count("/auth/refresh")).toBe(2);
  });

  it("keeps a renewal's tokens out of storage when the user signed out while it was on its way", async () => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    server.use(
      http.post(api("/auth/refresh"), async () => {
        await gate;
        return HttpResponse.json({ token: tokenExpiringIn(900), refreshToken: "refresh-2" });
      }),
      http.get(api("/me"), () => HttpResponse.json({})),
    );
    signIn(tokenExpiringIn(30));
    const request = apiRequest("/me");
    await vi.waitFor(() => expect(localStorage.getItem("auth_refresh_token")).toBe("refresh-1"));
    localStorage.clear();
    release();
    await expect(request).rejects.toBeInstanceOf(SessionExpiredError);
    expect(localStorage.getItem("auth_token")).toBeNull();
  });
});

describe("renewal across tabs", () => {
  /** Web Locks of one browser: requests of one name run one after the other. */
  function fakeLocks() {
    let tail: Promise<unknown> = Promise.resolve();
    return {
      request<T>(_name: string, step: () => Promise<T>): Promise<T> {
        const run = tail.then(step);
        tail = run.catch(() => undefined);
        return run;
      },
    };
  }

  function setLocks(locks: unknown) {
    Object.defineProperty(navigator, "locks", { value: locks, configurable: true });
  }

  afterEach(() => setLocks(undefined));

  function serve(rec: ReturnType<typeof recorder>, refreshStatus = 200) {
    server.use(
      http.post(api("/auth/refresh"), async ({ request }) => {
        await rec.note(request);
        if (refreshStatus !== 200) return HttpResponse.json({ error: "reused" }, { status: refreshStatus });
        return HttpResponse.json({ token: tokenExpiringIn(900), refreshToken: "refresh-mine" });
      }),
      http.get(api("/me"), async ({ request }) => {
        await rec.note(request);
        return HttpResponse.json({});
      }),
    );
  }

  /** What another tab does when its renewal ends: store the session it got. */
  const otherTabStores = (token: string) => {
    localStorage.setItem("auth_token", token);
    localStorage.setItem("auth_refresh_token", "refresh-other");
  };

  it("waits for another tab's renewal under the lock and uses the session it stored", async () => {
    const locks = fakeLocks();
    setLocks(locks);
    const rec = recorder();
    serve(rec);
    signIn(tokenExpiringIn(30));
    let release: (() => void) | undefined;
    void locks.request(RENEWAL_LOCK, () => new Promise<void>((resolve) => (release = resolve)));
    await vi.waitFor(() => expect(release).toBeDefined());

    const request = apiRequest("/me");
    const fresh = tokenExpiringIn(900);
    otherTabStores(fresh);
    release!();
    expect((await request).status).toBe(200);
    expect(rec.count("/auth/refresh")).toBe(0);
    expect(rec.seen[0].headers.get("authorization")).toBe(`Bearer ${fresh}`);
    expect(expired).toBe(0);
  });

  it("without Web Locks, waits for a renewal another tab announced on the channel", async () => {
    const rec = recorder();
    serve(rec);
    signIn(tokenExpiringIn(30));
    const otherTab = new BroadcastChannel(RENEWAL_LOCK);
    // This tab listens from its first request on (which here renews, with no other tab around).
    await apiRequest("/me");
    expect(rec.count("/auth/refresh")).toBe(1);
    localStorage.setItem("auth_token", tokenExpiringIn(30));

    otherTab.postMessage("renewing");
    await new Promise((resolve) => setTimeout(resolve, 20));
    const request = apiRequest("/me");
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(rec.count("/auth/refresh")).toBe(1);
    const fresh = tokenExpiringIn(900);
    otherTabStores(fresh);
    otherTab.postMessage("renewed");
    expect((await request).status).toBe(200);
    expect(rec.count("/auth/refresh")).toBe(1);
    expect(rec.seen.at(-1)!.headers.get("authorization")).toBe(`Bearer ${fresh}`);
    otherTab.close();
  });

  it("does not end a session that another tab renewed while this tab's renewal was refused", async () => {
    const rec = recorder();
    const fresh = tokenExpiringIn(900);
    server.use(
      http.post(api("/auth/refresh"), async ({ request }) => {
        await rec.note(request);
        otherTabStores(fresh);
        return HttpResponse.json({ error: "reused" }, { status: 401 });
      }),
      http.get(api("/me"), async ({ request }) => {
        await rec.note(request);
        return HttpResponse.json({});
      }),
    );
    signIn(tokenExpiringIn(30));
    expect((await apiRequest("/me")).status).toBe(200);
    expect(expired).toBe(0);
    expect(rec.seen.at(-1)!.headers.get("authorization")).toBe(`Bearer ${fresh}`);
    expect(localStorage.getItem("auth_refresh_token")).toBe("refresh-other");
  });
});

describe("unreachable service", () => {
  /** A fetch that never answers until aborted, and counts pings. */
  function hangingFetch(pingAnswer: () => Response | Promise<Response>) {
    const calls: string[] = [];
    const fake = vi.fn((input: RequestInfo | URL, init?: RequestInit) => {
      const url = String(input);
      calls.push(new URL(url).pathname);
      if (url.endsWith("/ping")) return Promise.resolve().then(pingAnswer);
      return new Promise<Response>((_resolve, reject) => {
        init?.signal?.addEventListener("abort", () => reject(init.signal?.reason ?? new DOMException("aborted", "AbortError")));
      });
    });
    vi.stubGlobal("fetch", fake);
    return { calls, pings: () => calls.filter((p) => p.endsWith("/ping")).length };
  }

  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it("a request that takes too long goes offline, pings every 15 s, and any answer brings it back", async () => {
    vi.useFakeTimers();
    let answer: () => Response = () => {
      throw new TypeError("Failed to fetch");
    };
    const net = hangingFetch(() => answer());
    const request = apiRequest("/me");
    const outcome = expect(request).rejects.toBeInstanceOf(ServerUnreachableError);
    await vi.advanceTimersByTimeAsync(20_000);
    await outcome;
    expect(isOnline()).toBe(false);
    expect(isPinging()).toBe(true);

    await vi.advanceTimersByTimeAsync(14_999);
    expect(net.pings()).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(net.pings()).toBe(1);
    expect(isOnline()).toBe(false);

    answer = () => new Response("oops", { status: 500 });
    await vi.advanceTimersByTimeAsync(15_000);
    expect(net.pings()).toBe(2);
    expect(isOnline()).toBe(true);
    expect(isPinging()).toBe(false);
  });

  it("two failures in a row start only one ping loop", async () => {
    vi.useFakeTimers();
    vi.stubGlobal("fetch", vi.fn(() => Promise.reject(new TypeError("Failed to fetch"))));
    await expect(apiRequest("/a")).rejects.toBeInstanceOf(ServerUnreachableError);
    await expect(apiRequest("/b")).rejects.toBeInstanceOf(ServerUnreachableError);
    const fetchMock = vi.mocked(fetch);
    fetchMock.mockClear();
    await vi.advanceTimersByTimeAsync(15_000);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(String(fetchMock.mock.calls[0][0])).toMatch(/\/ping$/);
    expect(fetchMock.mock.calls[0][1]).toMatchObject({ cache: "no-store" });
  });

  it("a ping loop stops by itself once the browser reports being online again", async () => {
    vi.useFakeTimers();
    vi.stubGlobal("fetch", vi.fn(() => Promise.reject(new TypeError("Failed to fetch"))));
    await expect(apiRequest("/a")).rejects.toBeInstanceOf(ServerUnreachableError);
    setOnline(true);
    const fetchMock = vi.mocked(fetch);
    fetchMock.mockClear();
    await vi.advanceTimersByTimeAsync(15_000);
    expect(fetchMock).not.toHaveBeenCalled();
    expect(isPinging()).toBe(false);
  });

  it("a request cancelled by its caller neither goes offline nor starts pings", async () => {
    const net = hangingFetch(() => new Response(""));
    const controller = new AbortController();
    const request = apiRequest("/me", { signal: controller.signal });
    controller.abort();
    await expect(request).rejects.toMatchObject({ name: "AbortError" });
    expect(isOnline()).toBe(true);
    expect(isPinging()).toBe(false);
    expect(net.calls).toEqual(["/api/me"]);
  });

  it("a renewal that cannot reach the service keeps the old token and sends the request with it", async () => {
    const rec = recorder();
    const old = tokenExpiringIn(30);
    server.use(
      http.post(api("/auth/refresh"), () => HttpResponse.error()),
      http.get(api("/me"), async ({ request }) => (await rec.note(request), HttpResponse.json({}))),
    );
    signIn(old);
    const response = await apiRequest("/me");
    expect(response.status).toBe(200);
    expect(rec.seen[0].headers.get("authorization")).toBe(`Bearer ${old}`);
    expect(isOnline()).toBe(false);
    expect(expired).toBe(0);
  });
});
