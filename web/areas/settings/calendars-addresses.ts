// The addresses a calendar app is given: the CalDAV address and the feeds, built from the API base URL.

import { apiOrigin } from "@/core/config";

/** The service's CalDAV root: the origin the API lives on (the page's when the base is a path), then "/dav/". */
export function caldavAddress(apiBaseUrl: string, pageOrigin: string): string {
  return `${apiOrigin(apiBaseUrl, pageOrigin)}/dav/`;
}

/**
 * The read-only feed of a calendar key: the API base URL made absolute, "/feeds/", the key and ".ics"; with a
 * role, only that role's plan.
 */
export function feedAddress(apiBaseUrl: string, pageOrigin: string, key: string, roleId?: string): string {
  const absolute = /^https?:\/\//i.test(apiBaseUrl) ? apiBaseUrl : `${pageOrigin}${apiBaseUrl}`;
  const feed = `${absolute.replace(/\/+$/, "")}/feeds/${encodeURIComponent(key)}.ics`;
  return roleId === undefined ? feed : `${feed}?role=${encodeURIComponent(roleId)}`;
}
