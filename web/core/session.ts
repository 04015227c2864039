import { API_BASE_URL, COOKIE_DOMAIN } from "./config";
import { getActiveQueryClient } from "./query-client";
import { StorageKey, readKey, removeKey, writeKey } from "./storage";

/** What the service answers from sign-in, sign-up, Google sign-in and token renewal. */
export interface Session {
  token: string;
  refreshToken: string;
  username?: string | null;
  onboardedAt?: string | null;
}

export interface AccountState {
  username: string | null;
  token: string | null;
  isLoading: boolean;
}

const KNOWN_COOKIE = "orbela_known";
const KNOWN_COOKIE_MAX_AGE_S = 2_592_000;

/** Reads a `Session` out of an answer body; null when the body lacks the two tokens. */
export function parseSession(body: unknown): Session | null {
  if (!body || typeof body !== "object") return null;
  const record = body as Record<string, unknown>;
  if (typeof record.token !== "string" || typeof record.refreshToken !== "string") return null;
  if (!record.token || !record.refreshToken) return null;
  return {
    token: record.token,
    refreshToken: record.refreshToken,
    username: typeof record.username === "string" ? record.username : null,
    onboardedAt: typeof record.onboardedAt === "string" ? record.onboardedAt : null,
  };
}

export function isOnboardedAt(onboardedAt: string | null | undefined): boolean {
  return typeof onboardedAt === "string" && onboardedAt !== "";
}

interface PageLocation {
  hostname: string;
  protocol: string;
}

/**
 * The `orbela_known` cookie tells other pages under the service's domain that this browser holds a
 * session. The client never reads it back.
 */
export function knownBrowserCookie(present: boolean, page: PageLocation, cookieDomain = COOKIE_DOMAIN): string {
  const parts = [present ? `${KNOWN_COOKIE}=1` : `${KNOWN_COOKIE}=`, `Max-Age=${present ? KNOWN_COOKIE_MAX_AGE_S : 0}`, "Path=/", "SameSite=Lax"];
  const domain = cookieDomain.replace(/^\./, "").toLowerCase();
  const host = page.hostname.toLowerCase();
  if (domain && (host === domain || host.endsWith(`.${domain}`))) parts.push(`Domain=.${domain}`);
  if (page.protocol === "https:") parts.push("Secure");
  return parts.join("; ");
}

export function writeKnownBrowserCookie(): void {
  document.cookie = knownBrowserCookie(true, window.location);
}

function removeKnownBrowserCookie(): void {
  document.cookie = knownBrowserCookie(false, window.location);
}

type AccountListener = (state: AccountState) => void;
const accountListeners = new Set<AccountListener>();

/** The account provider listens here for sessions stored outside of it. */
export function subscribeAccount(listener: AccountListener): () => void {
  accountListeners.add(listener);
  return () => accountListeners.delete(listener);
}

function publishAccount(state: AccountState): void {
  for (const listener of accountListeners) listener(state);
}

/** Signs a user in: drops everything cached for the previous user, stores the session and announces it. */
export function storeSession(session: Session, username: string): void {
  getActiveQueryClient()?.clear();
  writeKey(StorageKey.authToken, session.token);
  writeKey(StorageKey.authRefreshToken, session.refreshToken);
  writeKey(StorageKey.authUsername, username);
  writeKnownBrowserCookie();
  writeKey(StorageKey.authOnboarded, isOnboardedAt(session.onboardedAt) ? "1" : "0");
  publishAccount({ username, token: session.token, isLoading: false });
}

/** Forgets everything that ties this device to the user. Language and theme stay. */
export function clearSession(): void {
  removeKnownBrowserCookie();
  for (const key of [StorageKey.authToken, StorageKey.authRefreshToken, StorageKey.authUsername, StorageKey.authOnboarded, StorageKey.focus]) {
    removeKey(key);
  }
}

/**
 * Asks the service to end the chain of `refreshToken` (with `everywhere`, every chain of the account). Nothing
 * waits for it: signing out locally never depends on the service being reachable.
 */
export function revokeRefreshToken(refreshToken: string, everywhere = false): void {
  try {
    void fetch(`${API_BASE_URL}/auth/logout`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(everywhere ? { refreshToken, everywhere: true } : { refreshToken }),
      keepalive: true,
    }).catch(() => undefined);
  } catch {
    // No fetch at all: the token is forgotten all the same.
  }
}

export function readStoredAccount(): { username: string | null; token: string | null; refreshToken: string | null } {
  return {
    username: readKey(StorageKey.authUsername),
    token: readKey(StorageKey.authToken),
    refreshToken: readKey(StorageKey.authRefreshToken),
  };
}
