import { API_BASE_URL } from "./config";
import { ServerUnreachableError, SessionExpiredError } from "./errors";
import { isOnline, setOnline } from "./online";
import { isOnboardedAt, parseSession, writeKnownBrowserCookie, type Session } from "./session";
import { StorageKey, readKey, writeKey } from "./storage";

const REQUEST_TIME_LIMIT_MS = 20_000;
const PING_INTERVAL_MS = 15_000;
export const RENEWAL_MARGIN_MS = 120_000;

export const SESSION_EXPIRED_EVENT = "auth:session-expired";

export type RefreshOutcome =
  | { kind: "refreshed"; session: Session }
  | { kind: "rejected" }
  | { kind: "unreachable" };

/** The device's local calendar date as YYYY-MM-DD (local time, not UTC). */
export function clientDate(now: Date = new Date()): string {
  const year = String(now.getFullYear()).padStart(4, "0");
  const month = String(now.getMonth() + 1).padStart(2, "0");
  const day = String(now.getDate()).padStart(2, "0");
  return `${year}-${month}-${day}`;
}

function decodeBase64Url(segment: string): string {
  if (!/^[A-Za-z0-9_-]*$/.test(segment) || segment.length % 4 === 1) throw new Error("bad base64url");
  const base64 = segment.replace(/-/g, "+").replace(/_/g, "/").padEnd(Math.ceil(segment.length / 4) * 4, "=");
  const binary = atob(base64);
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

/**
 * True when the access token runs out within `marginMs`, or when its payload cannot be read. A payload
 * without a numeric `exp` never counts as expiring.
 */
export function isTokenExpiring(token: string, marginMs: number, now: number = Date.now()): boolean {
  try {
    const segments = token.split(".");
    if (segments.length < 2) return true;
    const payload: unknown = JSON.parse(decodeBase64Url(segments[1]));
    const exp = payload && typeof payload === "object" ? (payload as { exp?: unknown }).exp : undefined;
    if (typeof exp !== "number" || !Number.isFinite(exp)) return false;
    return exp * 1000 < now + marginMs;
  } catch {
    return true;
  }
}

/**
 * fetch with the request time limit, which holds alongside the caller's own signal when one is given. A
 * network failure or time-out takes the whole client offline and rejects with ServerUnreachableError;
 * the caller's own cancellation passes through unchanged. Every HTTP status resolves.
 */
export async function guardedFetch(url: string, init: RequestInit = {}): Promise<Response> {
  const own = init.signal ?? undefined;
  const controller = new AbortController();
  const timer = setTimeout(
    () => controller.abort(new DOMException("The request ran past its time limit.", "TimeoutError")),
    REQUEST_TIME_LIMIT_MS,
  );
  const passOn = () => controller.abort(own?.reason);
  if (own?.aborted) passOn();
  else own?.addEventListener("abort", passOn, { once: true });
  try {
    return await fetch(url, { ...init, signal: controller.signal });
  } catch (error) {
    if (own?.aborted) throw error;
    enterUnreachableMode();
    throw new ServerUnreachableError(error);
  } finally {
    clearTimeout(timer);
    own?.removeEventListener("abort", passOn);
  }
}

let pingTimer: ReturnType<typeof setInterval> | null = null;
let pingInFlight = false;

function stopPingLoop(): void {
  if (pingTimer !== null) clearInterval(pingTimer);
  pingTimer = null;
}

async function ping(): Promise<void> {
  if (isOnline()) {
    stopPingLoop();
    return;
  }
  if (pingInFlight) return;
  pingInFlight = true;
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), REQUEST_TIME_LIMIT_MS);
  try {
    await fetch(`${API_BASE_URL}/ping`, { cache: "no-store", signal: controller.signal });
    stopPingLoop();
    setOnline(true);
  } catch {
    // Still unreachable; the next tick tries again.
  } finally {
    clearTimeout(timer);
    pingInFlight = false;
  }
}

/** Takes the client offline and starts the one ping loop that brings it back. */
export function enterUnreachableMode(): void {
  if (!isOnline() && pingTimer !== null) return;
  setOnline(false);
  if (pingTimer === null) pingTimer = setInterval(() => void ping(), PING_INTERVAL_MS);
}

/** Whether a ping loop is running (for diagnostics and tests). */
export function isPinging(): boolean {
  return pingTimer !== null;
}

let pendingRenewal: Promise<RefreshOutcome> | null = null;

/** The name under which the tabs of one browser take turns renewing. */
export const RENEWAL_LOCK = "orbela-session-renewal";
/** How long a tab without Web Locks waits for another tab's announced renewal before renewing itself. */
const RENEWAL_HANDOVER_WAIT_MS = 5_000;

/** The session another tab stored while this one waited: the tokens differ from the ones this tab started with. */
function storedSession(): Session | null {
  const token = readKey(StorageKey.authToken);
  const refreshToken = readKey(StorageKey.authRefreshToken);
  if (!token || !refreshToken) return null;
  return { token, refreshToken, username: readKey(StorageKey.authUsername) };
}

// Without Web Locks: a tab announces its renewal on a BroadcastChannel, and the others wait for it to end (or
// for the hand-over time) before they look at the stored tokens and, if nobody renewed them, renew themselves.
let handoverChannel: BroadcastChannel | null = null;
let othersRenewal: { done: Promise<void>; finish: () => void } | null = null;

function channel(): BroadcastChannel | null {
  if (handoverChannel || typeof BroadcastChannel === "undefined") return handoverChannel;
  handoverChannel = new BroadcastChannel(RENEWAL_LOCK);
  handoverChannel.onmessage = (event: MessageEvent) => {
    if (event.data === "renewing" && !othersRenewal) {
      let finish = () => {};
      const done = new Promise<void>((resolve) => {
        const timer = setTimeout(resolve, RENEWAL_HANDOVER_WAIT_MS);
        finish = () => {
          clearTimeout(timer);
          resolve();
        };
      });
      othersRenewal = { done, finish };
      void done.then(() => {
        othersRenewal = null;
      });
    } else if (event.data === "renewed") {
      othersRenewal?.finish();
    }
  };
  return handoverChannel;
}

function webLocks(): LockManager | undefined {
  const locks = typeof navigator !== "undefined" ? navigator.locks : undefined;
  return locks && typeof locks.request === "function" ? locks : undefined;
}

/** Runs `step` while no other tab of this browser renews. */
async function oneTabAtATime<T>(step: () => Promise<T>): Promise<T> {
  const locks = webLocks();
  if (locks) return locks.request(RENEWAL_LOCK, step);
  const ch = channel();
  if (!ch) return step();
  if (othersRenewal) await othersRenewal.done;
  ch.postMessage("renewing");
  try {
    return await step();
  } finally {
    ch.postMessage("renewed");
  }
}

async function renew(): Promise<RefreshOutcome> {
  const startedWith = readKey(StorageKey.authRefreshToken);
  if (!startedWith) return { kind: "rejected" };
  return oneTabAtATime(async () => {
    // Another tab renewed (or signed out) while this one waited: take what it stored.
    const refreshToken = readKey(StorageKey.authRefreshToken);
    if (refreshToken !== startedWith) {
      const stored = storedSession();
      return stored ? { kind: "refreshed", session: stored } : { kind: "rejected" };
    }
    try {
      const response = await guardedFetch(`${API_BASE_URL}/auth/refresh`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ refreshToken }),
      });
      if (response.status === 401 || response.status === 403) {
        // Refused because another tab renewed meanwhile: its session stands, and this tab uses it.
        const stored = readKey(StorageKey.authRefreshToken) !== refreshToken ? storedSession() : null;
        return stored ? { kind: "refreshed", session: stored } : { kind: "rejected" };
      }
      if (!response.ok) return { kind: "unreachable" };
      const answer: unknown = await response.json();
      const session = parseSession(answer);
      if (!session) return { kind: "unreachable" };
      // Signed out, or signed in anew, while the renewal was on its way: keep what is stored now.
      const current = readKey(StorageKey.authRefreshToken);
      if (current !== refreshToken) return current ? { kind: "refreshed", session } : { kind: "rejected" };
      writeKey(StorageKey.authToken, session.token);
      writeKey(StorageKey.authRefreshToken, session.refreshToken);
      if (session.username) writeKey(StorageKey.authUsername, session.username);
      // Whatever asked for the renewal (a screen's first read at start, say), the answer says whether the account
      // still has its first-run setup to do.
      if (typeof answer === "object" && answer !== null && "onboardedAt" in answer) {
        writeKey(StorageKey.authOnboarded, isOnboardedAt(session.onboardedAt) ? "1" : "0");
      }
      writeKnownBrowserCookie();
      return { kind: "refreshed", session };
    } catch {
      return { kind: "unreachable" };
    }
  });
}

/**
 * Renews the access token. One renewal at a time: callers during a renewal share its outcome, and the tabs of
 * one browser take turns (a tab that waited uses the session the other stored).
 */
export function refreshSession(): Promise<RefreshOutcome> {
  if (!pendingRenewal) {
    pendingRenewal = renew().finally(() => {
      pendingRenewal = null;
    });
  }
  return pendingRenewal;
}

function expireSession(): never {
  window.dispatchEvent(new Event(SESSION_EXPIRED_EVENT));
  throw new SessionExpiredError();
}

function requestHeaders(callerHeaders: HeadersInit | undefined, token: string | null): Headers {
  const headers = new Headers();
  headers.set("Content-Type", "application/json");
  headers.set("X-Client-Date", clientDate());
  new Headers(callerHeaders).forEach((value, name) => headers.set(name, value));
  if (token) headers.set("Authorization", `Bearer ${token}`);
  return headers;
}

/**
 * The one way to call the service: `path` is appended to the API base URL. Resolves with the response
 * for every HTTP status; rejects with SessionExpiredError when the session cannot be renewed,
 * ServerUnreachableError on a network failure or time-out, or the caller's own cancellation error.
 */
export async function apiRequest(path: string, options: RequestInit = {}): Promise<Response> {
  // Without Web Locks, listen for the other tabs' renewals from the first request on.
  if (!webLocks()) channel();
  let token = readKey(StorageKey.authToken);
  let renewal: RefreshOutcome["kind"] | null = null;
  if (token && isTokenExpiring(token, RENEWAL_MARGIN_MS)) {
    renewal = (await refreshSession()).kind;
    if (renewal === "rejected") expireSession();
    token = readKey(StorageKey.authToken);
  }

  const send = (bearer: string | null) =>
    guardedFetch(`${API_BASE_URL}${path}`, { ...options, headers: requestHeaders(options.headers, bearer) });

  let response = await send(token);
  if (response.status === 401 && token) {
    if (renewal === null) {
      renewal = (await refreshSession()).kind;
      if (renewal === "refreshed") {
        token = readKey(StorageKey.authToken);
        response = await send(token);
      }
    }
    if (response.status === 401 && renewal !== "unreachable") expireSession();
  }
  return response;
}

/** Test hook: forget the ping loop, any shared renewal and the renewal hand-over channel. */
export function resetConnectionStateForTests(): void {
  stopPingLoop();
  pingInFlight = false;
  pendingRenewal = null;
  handoverChannel?.close();
  handoverChannel = null;
  othersRenewal?.finish();
  othersRenewal = null;
}
