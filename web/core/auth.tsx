import { useQueryClient } from "@tanstack/react-query";
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { RENEWAL_MARGIN_MS, isTokenExpiring, refreshSession } from "./api";
import { API_BASE_URL, TEST_ACCOUNT_NAME } from "./config";
import {
  clearSession,
  parseSession,
  readStoredAccount,
  revokeRefreshToken,
  storeSession,
  subscribeAccount,
  type AccountState,
  type Session,
} from "./session";
import { StorageKey, readKey, writeKey } from "./storage";

export interface AuthValue extends AccountState {
  login: (email: string, password: string) => Promise<void>;
  register: (email: string, password: string) => Promise<void>;
  /** `replacePassword`: let Google take over a password account of the same address (its password and sessions end). */
  loginWithGoogle: (credential: string, replacePassword?: boolean) => Promise<void>;
  loginWithGoogleApp: (signal: AbortSignal) => Promise<void>;
  /** Signs out here, and tells the service to end this session (with `everywhere`, every session). */
  logout: (options?: { everywhere?: boolean }) => void;
  markOnboarded: () => void;
}

/**
 * The message to show for a failed sign-in answer: a JSON string, the first non-empty `error`,
 * `detail` or `title` of a JSON object, or plain text as it stands; the fallback when there is none.
 */
export async function readErrorMessage(response: Response, fallback: string): Promise<string> {
  let text = "";
  try {
    text = await response.text();
  } catch {
    text = "";
  }
  if (!text.trim()) return fallback;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return text;
  }
  if (typeof parsed === "string") return parsed || fallback;
  if (parsed && typeof parsed === "object") {
    const record = parsed as Record<string, unknown>;
    for (const field of ["error", "detail", "title"]) {
      const value = record[field];
      if (typeof value === "string" && value) return value;
    }
  }
  return fallback;
}

/** True only while onboarding is due: a missing flag counts as done. */
export function needsOnboarding(): boolean {
  return readKey(StorageKey.authOnboarded) === "0";
}

export function isTestAccount(): boolean {
  const username = readKey(StorageKey.authUsername);
  return username !== null && username.trim().toLowerCase() === TEST_ACCOUNT_NAME;
}

/** A Google sign-in that met a password account of the same address: the user may choose to let Google take it over. */
export class PasswordAccountError extends Error {}

async function postSignIn(path: string, body: unknown, fallback: string): Promise<Session> {
  const response = await fetch(`${API_BASE_URL}${path}`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  if (!response.ok) {
    const copy = response.clone();
    const message = await readErrorMessage(response, fallback);
    const refusal: unknown = response.status === 409 ? await copy.json().catch(() => null) : null;
    const offersChoice = !!refusal && typeof refusal === "object" && "field" in refusal && refusal.field === "replacePassword";
    throw offersChoice ? new PasswordAccountError(message) : new Error(message);
  }
  let session: Session | null = null;
  try {
    session = parseSession(await response.json());
  } catch {
    session = null;
  }
  if (!session) throw new Error(fallback);
  return session;
}

/** The desktop Google sign-in through the system browser; its module loads only when a sign-in starts. */
async function signInThroughBrowser(signal: AbortSignal): Promise<Session> {
  const { signInThroughBrowser: run } = await import("@/desktop/browser-sign-in");
  return run(signal);
}

const AuthContext = createContext<AuthValue | null>(null);

function initialState(): AccountState {
  const stored = readStoredAccount();
  return { username: stored.username, token: stored.token, isLoading: true };
}

/** The start-up check: renews a stored session that is about to run out, or drops a refused one. */
async function checkStoredSession(): Promise<AccountState> {
  const stored = readStoredAccount();
  if (!stored.token || !stored.refreshToken) return { username: stored.username, token: stored.token, isLoading: false };
  if (!isTokenExpiring(stored.token, RENEWAL_MARGIN_MS)) {
    return { username: stored.username, token: stored.token, isLoading: false };
  }
  const outcome = await refreshSession();
  if (outcome.kind === "refreshed") {
    return { username: readKey(StorageKey.authUsername), token: readKey(StorageKey.authToken), isLoading: false };
  }
  if (outcome.kind === "rejected") {
    clearSession();
    return { username: null, token: null, isLoading: false };
  }
  return { username: stored.username, token: stored.token, isLoading: false };
}

export function AuthProvider({ children }: { children: ReactNode }) {
  const queryClient = useQueryClient();
  const [state, setState] = useState<AccountState>(initialState);

  useEffect(() => subscribeAccount(setState), []);

  useEffect(() => {
    let live = true;
    void checkStoredSession().then((next) => {
      if (live) setState((current) => (current.isLoading ? next : current));
    });
    return () => {
      live = false;
    };
  }, []);

  const login = useCallback(async (email: string, password: string) => {
    const username = email.trim();
    const session = await postSignIn("/auth/login", { username, password }, "Login failed");
    storeSession(session, username);
  }, []);

  const register = useCallback(async (email: string, password: string) => {
    const username = email.trim();
    const session = await postSignIn("/auth/register", { username, password }, "Registration failed");
    storeSession(session, username);
  }, []);

  const loginWithGoogle = useCallback(async (credential: string, replacePassword = false) => {
    const body = replacePassword ? { credential, replacePassword } : { credential };
    const session = await postSignIn("/auth/google", body, "Google sign-in failed");
    storeSession(session, session.username ?? "");
  }, []);

  const loginWithGoogleApp = useCallback(async (signal: AbortSignal) => {
    const session = await signInThroughBrowser(signal);
    storeSession(session, session.username ?? "");
  }, []);

  const logout = useCallback((options?: { everywhere?: boolean }) => {
    const refreshToken = readKey(StorageKey.authRefreshToken);
    if (refreshToken) revokeRefreshToken(refreshToken, options?.everywhere === true);
    clearSession();
    queryClient.clear();
    setState({ username: null, token: null, isLoading: false });
  }, [queryClient]);

  const markOnboarded = useCallback(() => writeKey(StorageKey.authOnboarded, "1"), []);

  const value = useMemo<AuthValue>(
    () => ({ ...state, login, register, loginWithGoogle, loginWithGoogleApp, logout, markOnboarded }),
    [state, login, register, loginWithGoogle, loginWithGoogleApp, logout, markOnboarded],
  );
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error("useAuth must be used inside AuthProvider");
  return value;
}
