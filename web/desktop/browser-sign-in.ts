/**
 * Google sign-in for the desktop window, carried out in the system browser, as an authorization code with PKCE.
 * The window makes a one-time verifier and its SHA-256 challenge (S256), opens the service's "/app-signin" page
 * with the challenge, and waits. The page signs in with Google and ends with "orbela://signed-in?code=<code>": the
 * service's one-time code for that sign-in. The window takes the code from that deep link, or from the field of its
 * waiting screen when the link cannot reach it, and redeems verifier and code together. A code alone is worth
 * nothing without the verifier, which never leaves this window but in the redeem request.
 */
import { API_BASE_URL } from "@/core/config";
import { parseSession, type Session } from "@/core/session";
import type { UnlistenFn } from "./bridge";

export const SIGN_IN_TIME_LIMIT_MS = 300_000;
export const SIGN_IN_TIMED_OUT = "Google sign-in timed out. Try again.";
/** The application's own URL that the browser page opens when it is done. */
export const SIGNED_IN_URL = "orbela://signed-in";

/** How many characters of the challenge name a sign-in on the browser page and in the waiting window. */
export const SIGN_IN_LABEL_LENGTH = 8;

/** The short name of a desktop sign-in that both the browser page and the waiting window show. */
export function signInLabel(challenge: string): string {
  return challenge.slice(0, SIGN_IN_LABEL_LENGTH);
}

/** The one-time code carried by the browser page's "orbela:" URL, or null when it carries none. */
export function codeFromUrl(url: string): string | null {
  try {
    const parsed = new URL(url);
    if (parsed.protocol !== "orbela:") return null;
    return parsed.searchParams.get("code")?.trim() || null;
  } catch {
    return null;
  }
}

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
 * Asks the service for the session recorded under the verifier's challenge, presenting the one-time code. Only a
 * 200 answer carries one; any other status, an unreadable body and a network failure all mean "no session".
 */
export async function redeemSignIn(
  verifier: string,
  code: string,
  apiBaseUrl: string = API_BASE_URL,
): Promise<Session | null> {
  try {
    const response = await fetch(`${apiBaseUrl}/auth/app/redeem`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ verifier, code }),
    });
    if (response.status !== 200) return null;
    return parseSession(await response.json());
  } catch {
    return null;
  }
}

/** A code to redeem, and who to tell whether it worked. */
interface CodeEntry {
  code: string;
  settle: (accepted: boolean) => void;
}

/** The running sign-in, if any: its label, and where typed codes go. */
interface ActiveSignIn {
  label: string;
  enter: (entry: CodeEntry) => void;
}

let active: ActiveSignIn | null = null;
const activeListeners = new Set<() => void>();

function setActive(next: ActiveSignIn | null) {
  active = next;
  for (const listener of activeListeners) listener();
}

/** The label of the sign-in under way, or null: for the waiting screen. */
export function activeSignInLabel(): string | null {
  return active?.label ?? null;
}

/** Calls `listener` whenever a sign-in starts or ends; returns the unsubscribe. */
export function onActiveSignInChange(listener: () => void): () => void {
  activeListeners.add(listener);
  return () => void activeListeners.delete(listener);
}

/**
 * Hands a code that the user typed (from the browser page) to the sign-in under way. Resolves true when it
 * brought the session, false when it did not or when no sign-in is waiting.
 */
export function enterSignInCode(code: string): Promise<boolean> {
  return new Promise((settle) => {
    const trimmed = code.trim();
    if (!active || !trimmed) settle(false);
    else active.enter({ code: trimmed, settle });
  });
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
 * Codes are redeemed one at a time, in the order they came (deep links and typed codes alike). The abort is looked
 * at before each attempt: a request already under way is let finish, and if it brings the session the sign-in
 * succeeds.
 */
export async function signInThroughBrowser(signal: AbortSignal): Promise<Session> {
  if (signal.aborted) throw cancelled();
  const verifier = makeVerifier();
  const challenge = await challengeFor(verifier);
  const [{ openUrl }, { onOpenUrl }] = await Promise.all([import("./opener"), import("./deep-link")]);
  await openUrl(appSignInUrl(challenge));

  const queue: CodeEntry[] = [];
  let wakeWaiting: (() => void) | null = null;
  const wake = () => wakeWaiting?.();
  const enter = (entry: CodeEntry) => {
    queue.push(entry);
    wake();
  };
  const pause = (ms: number) =>
    new Promise<void>((resolve) => {
      if (queue.length > 0 || signal.aborted) {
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
    unlisten = await onOpenUrl((urls) => {
      for (const url of urls) {
        const code = codeFromUrl(url);
        if (code) enter({ code, settle: () => undefined });
      }
    });
  } catch {
    // Without the deep link the code is typed into the waiting screen.
  }
  const mine: ActiveSignIn = { label: signInLabel(challenge), enter };
  setActive(mine);
  signal.addEventListener("abort", wake);
  try {
    const deadline = Date.now() + SIGN_IN_TIME_LIMIT_MS;
    while (Date.now() < deadline) {
      if (signal.aborted) throw cancelled();
      const entry = queue.shift();
      if (!entry) {
        await pause(deadline - Date.now());
        continue;
      }
      const session = await redeemSignIn(verifier, entry.code);
      entry.settle(session !== null);
      if (session) {
        await focusMainWindow();
        return session;
      }
    }
    throw new Error(SIGN_IN_TIMED_OUT);
  } finally {
    for (const entry of queue.splice(0)) entry.settle(false);
    if (active === mine) setActive(null);
    signal.removeEventListener("abort", wake);
    await unlisten?.().catch(() => undefined);
  }
}
