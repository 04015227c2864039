// The account's signed-in devices against the service: the list, signing one out, and signing out everywhere
// (which goes through the account's own sign-out, `useAuth().logout`).

import { queryOptions, useMutation } from "@tanstack/react-query";
import { collectionRequest, collectionWrite, requestJson } from "@/core/collection";
import { QueryRoot, rootKey } from "@/core/query-keys";

/** One session of the account: a browser or app that holds a refresh token. */
export interface Device {
  id: string;
  /** ISO 8601: when it signed in. */
  createdAt: string;
  /** ISO 8601: when it last renewed its session. */
  renewedAt: string;
  /** The user agent it signed in or last renewed with; "" when it sent none. */
  userAgent: string;
  /** The session of this very device. */
  current: boolean;
}

export const DeviceFailure = {
  fetch: "Failed to fetch devices",
  signOut: "Failed to sign the device out",
} as const;

export const deviceKeys = {
  all: rootKey(QueryRoot.devices),
};

type Raw = Record<string, unknown>;
const text = (value: unknown): string => (typeof value === "string" ? value : "");

export function normalizeDevice(raw: unknown): Device {
  const record: Raw = typeof raw === "object" && raw !== null ? (raw as Raw) : {};
  return {
    id: String(record.id ?? ""),
    createdAt: text(record.createdAt),
    renewedAt: text(record.renewedAt),
    userAgent: text(record.userAgent),
    current: record.current === true,
  };
}

/** A short name for a user agent: the browser (or the desktop app) and the system it runs on. */
export function deviceName(userAgent: string): string {
  if (!userAgent) return "";
  const browser =
    [
      [/Orbela/i, "Orbela"],
      [/Edg\//, "Edge"],
      [/OPR\//, "Opera"],
      [/Firefox\//, "Firefox"],
      [/Chrom(e|ium)\//, "Chrome"],
      [/Safari\//, "Safari"],
    ].find(([pattern]) => (pattern as RegExp).test(userAgent))?.[1] ?? "";
  const system =
    [
      [/Android/, "Android"],
      [/iPhone|iPad|iOS/, "iOS"],
      [/Windows/, "Windows"],
      [/Mac OS X|Macintosh/, "macOS"],
      [/CrOS/, "ChromeOS"],
      [/Linux/, "Linux"],
    ].find(([pattern]) => (pattern as RegExp).test(userAgent))?.[1] ?? "";
  const name = [browser, system].filter(Boolean).join(" · ");
  return name || userAgent.slice(0, 60);
}

export async function fetchDevices(signal?: AbortSignal): Promise<Device[]> {
  const raw = await requestJson("/me/sessions", DeviceFailure.fetch, { signal });
  return Array.isArray(raw) ? raw.map(normalizeDevice) : [];
}

export async function signOutDevice(id: string): Promise<void> {
  await collectionRequest(`/me/sessions/${encodeURIComponent(id)}`, DeviceFailure.signOut, { method: "DELETE" });
}

export const devicesQueries = {
  all: () => queryOptions({ queryKey: deviceKeys.all, queryFn: ({ signal }) => fetchDevices(signal) }),
};

export const deviceMutations = {
  signOut: () => collectionWrite({ collection: "devices", stale: "deviceSignOut", run: signOutDevice }),
};

export const useSignOutDevice = () => useMutation(deviceMutations.signOut());
