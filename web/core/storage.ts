/**
 * The local-storage keys the client uses, and one small typed helper around them. Storage that cannot be
 * read (disabled, full, sandboxed) behaves as empty; failed writes are dropped.
 */
export const StorageKey = {
  authToken: "auth_token",
  authRefreshToken: "auth_refresh_token",
  authUsername: "auth_username",
  authOnboarded: "auth_onboarded",
  focus: "focus",
  /** Prefix of a review text not yet saved, followed by the account and the week key. */
  reviewDraft: "review_draft:",
  locale: "locale",
  theme: "theme",
} as const;

export type StorageKeyName = (typeof StorageKey)[keyof typeof StorageKey];

export function readKey(key: StorageKeyName | string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeKey(key: StorageKeyName | string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Storage unavailable or full: the value lives only until the page closes.
  }
}

export function removeKey(key: StorageKeyName | string): void {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // Nothing stored that could be removed.
  }
}
