/**
 * Google sign-in for the desktop window, carried out in the system browser. The window makes a one-time verifier
 * and its SHA-256 challenge (the S256 method of PKCE), opens the service's "/app-signin" page with the challenge,
 * and asks the service every two seconds for the session recorded under that challenge, presenting the verifier.
 * The browser page ends by opening "orbela://signed-in"; any "orbela:" URL only wakes the waiting poll, its
 * content is never read, so nothing that arrives through a URL can sign anyone in.
 */
import { API_BASE_URL } from "@/core/config";
import { parseSession, type Session } from "@/core/session";
import type { UnlistenFn } from "./bridge";

export const POLL_INTERVAL_MS = 2_000;
export const SIGN_IN_TIME_LIMIT_MS = 300_000;
export const SIGN_IN_TIMED_OUT = "Google sign-in timed out. Try again.";
/** The application's own URL that the browser page opens when it is done. */
export const SIGNED_IN_URL = "orbela://signed-in";

/** Where the browser page lives when the API base URL is not an absolute web address. */
const DEFAULT_WEB_ORIGIN = import.meta.env.VITE_SIGNIN_WEB_ORIGIN?.trim() || "https://orbela.app";

/** Base64 with the URL-safe alphabet and without the trailing "=". */
export function base64Url(bytes: Uint8Array): string {
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

/** A fresh verifier: 32 random bytes, 43 characters. */
export function makeVerifier(): string {
  return base64Url(crypto.getRandomValues(new Uint8Array(32)));
}

/** The challenge of a verifier: the SHA-256 of its UTF-8 bytes, encoded as the verifier is. */
export async function challengeFor(verifier: string): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(verifier));
  return base64Url(new Uint8Array(digest));
}

/** The origin of the service's web pages: the API base URL's own when it is an http(s) address. */
export function signInWebOrigin(apiBaseUrl: string = API_BASE_URL, fallback: string = DEFAULT_WEB_ORIGIN): string {
  return /^https?:\/\//i.test(apiBaseUrl) ? new URL(apiBaseUrl).origin : fallback;
}

/** The browser page's address for a challenge. */
export function appSignInUrl(challenge: string, origin: string = signInWebOrigin()): string {
  return `${origin}/app-signin?challenge=${encodeURIComponent(challenge)}`;
}

/**
 * Asks the service for the session recorded under the verifier's challenge. Only a 200 answer carries one; any
 * other status, an unreadable body and a network failure all mean "not yet".
 */
export async function redeemSignIn(verifier: string, apiBaseUrl: string = API_BASE_URL): Promise<Session | null> {
  try {
    const response = await fetch(`${apiBaseUrl}/auth/app/redeem`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ verifier }),
    });
    if (response.status !== 200) return null;
    return parseSession(await response.json());
  } catch {
    return null;
  }
}

/** Brings the main window to the front and gives it the focus; a failure is of no consequence. */
export async function focusMainWindow(): Promise<void> {
  try {
    const { setFocus } = await import("./window");
    await setFocus();
  } catch {
    // The sign-in has succeeded either way.
  }
}

function cancelled(): DOMException {
  return new DOMException("Cancelled", "AbortError");
}

/**
 * Signs in through the system browser. Resolves with the service's session; rejects with an AbortError
 * "Cancelled" when `signal` aborts, with "Google sign-in timed out. Try again." after five minutes, or with the
 * URL opener's error when the browser cannot be opened.
 *
 * The abort is looked at before each attempt: a request already under way is let finish, and if it brings the
 * session the sign-in succeeds.
 */
export async function signInThroughBrowser(signal: AbortSignal): Promise<Session> {
  if (signal.aborted) throw cancelled();
  const verifier = makeVerifier();
  const challenge = await challengeFor(verifier);
  const [{ openUrl }, { onOpenUrl }] = await Promise.all([import("./opener"), import("./deep-link")]);
  await openUrl(appSignInUrl(challenge));

  // A wake-up ends the current wait; one that comes while a request is under way ends the next wait at once.
  // Several that come before the next request count as one.
  let wakeWaiting: (() => void) | null = null;
  let requesting = false;
  let woken = false;
  const wake = () => {
    if (wakeWaiting) wakeWaiting();
    else if (requesting) woken = true;
  };
  const pause = (ms: number) =>
    new Promise<void>((resolve) => {
      if (woken || signal.aborted) {
        woken = false;
        resolve();
        return;
      }
      const done = () => {
        clearTimeout(timer);
        wakeWaiting = null;
        resolve();
      };
      const timer = setTimeout(done, ms);
      wakeWaiting = done;
    });

  let unlisten: UnlistenFn | null = null;
  try {
    unlisten = await onOpenUrl(() => wake());
  } catch {
    // Without the deep link the poll alone completes the sign-in.
  }
  signal.addEventListener("abort", wake);
  try {
    const deadline = Date.now() + SIGN_IN_TIME_LIMIT_MS;
    while (Date.now() < deadline) {
      if (signal.aborted) throw cancelled();
      requesting = true;
      const session = await redeemSignIn(verifier).finally(() => (requesting = false));
      if (session) {
        await focusMainWindow();
        return session;
      }
      await pause(Math.min(POLL_INTERVAL_MS, deadline - Date.now()));
    }
    throw new Error(SIGN_IN_TIMED_OUT);
  } finally {
    signal.removeEventListener("abort", wake);
    await unlisten?.().catch(() => undefined);
  }
}
