/**
 * Build settings. Each has a safe local default and none is a secret; a build overrides them through
 * Vite variables (VITE_API_BASE_URL and friends).
 */
const env = import.meta.env;

function setting(value: string | undefined, fallback: string): string {
  const trimmed = value?.trim();
  return trimmed ? trimmed : fallback;
}

/**
 * Prefix of every service endpoint path; no trailing slash. An absolute address, or a path such as "/api" on the
 * page's own origin.
 */
export const API_BASE_URL = setting(env.VITE_API_BASE_URL, "http://127.0.0.1:8080/api").replace(/\/+$/, "");

/** Registrable domain of the service, used for the known-browser cookie's Domain attribute. */
export const COOKIE_DOMAIN = setting(env.VITE_COOKIE_DOMAIN, "orbela.app");

/** The e-mail address of the account whose onboarding stays open for walk-throughs. */
export const TEST_ACCOUNT_NAME = setting(env.VITE_TEST_ACCOUNT_NAME, "test@orbela.app").toLowerCase();

/** The origin of an API base URL: its own when absolute, the page's when it is a path. */
export function apiOrigin(apiBaseUrl: string, pageOrigin: string): string {
  return /^https?:\/\//i.test(apiBaseUrl) ? new URL(apiBaseUrl).origin : pageOrigin;
}

/** Web origin of the service's sign-in page, used by the desktop sign-in. Defaults to the API's origin. */
export const SIGNIN_WEB_ORIGIN = setting(env.VITE_SIGNIN_WEB_ORIGIN, apiOrigin(API_BASE_URL, globalThis.location?.origin ?? ""));
