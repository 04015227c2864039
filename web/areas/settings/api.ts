// Assistant and calendar keys against the service: the fetcher, the query-options factory `apiKeyQueries` and the write
// hooks, on the collection kit of `@/core/collection`.

import { queryOptions, useMutation } from "@tanstack/react-query";
import { apiRequest } from "@/core/api";
import { readErrorMessage } from "@/core/auth";
import { collectionRequest, collectionWrite, requestJson } from "@/core/collection";
import { QueryRoot, rootKey } from "@/core/query-keys";

/** A key an assistant uses to reach the account; the service keeps only its first characters. */
export interface ApiKey {
  id: string;
  name: string;
  /** The first characters of the key. */
  prefix: string;
  /** ISO 8601. */
  createdAt: string;
  /** ISO 8601; null until an assistant has used the key. */
  lastUsedAt: string | null;
  /** ISO 8601: from then on the key is refused; null for a key that never expires. */
  expiresAt: string | null;
  /** What the key opens: the assistant endpoint, or the calendars and feeds. */
  scope: KeyScope;
}

/** The assistant endpoint only, or the calendars (CalDAV) and the feeds only. */
export type KeyScope = "assistant" | "calendar";

/** The keys of one scope, in the service's order. */
export function keysOfScope(keys: readonly ApiKey[], scope: KeyScope): ApiKey[] {
  return keys.filter((key) => key.scope === scope);
}

/** The lifetimes a new key can be given, in days; null: it never expires. */
export const KEY_LIFETIMES = [null, 30, 90, 365] as const;
export type KeyLifetime = (typeof KEY_LIFETIMES)[number];

/** A key to create: its name as typed and how long it lasts. */
export interface NewKeyRequest {
  name: string;
  lifetime: KeyLifetime;
  /** An assistant key when left out. */
  scope?: KeyScope;
}

/** The moment a key made at `now` with this lifetime expires (ISO 8601), or null. */
export function keyExpiry(lifetime: KeyLifetime, now: number = Date.now()): string | null {
  return lifetime === null ? null : new Date(now + lifetime * 86_400_000).toISOString();
}

/** The longest key name the service keeps. */
export const KEY_NAME_MAX_LENGTH = 80;

export const KeyFailure = {
  fetch: "Failed to fetch tokens",
  create: "Failed to create token",
  revoke: "Failed to revoke token",
} as const;

export const apiKeyQueryKeys = {
  all: rootKey(QueryRoot.tokens),
};

type Raw = Record<string, unknown>;

const text = (value: unknown): string | null => (typeof value === "string" ? value : null);

export function normalizeApiKey(raw: unknown): ApiKey {
  const record: Raw = typeof raw === "object" && raw !== null ? (raw as Raw) : {};
  return {
    id: String(record.id ?? ""),
    name: text(record.name) ?? "",
    prefix: text(record.prefix) ?? "",
    createdAt: text(record.createdAt) ?? "",
    lastUsedAt: text(record.lastUsedAt),
    expiresAt: text(record.expiresAt),
    // Keys listed without a scope were made before calendar keys existed: assistant keys.
    scope: record.scope === "calendar" ? "calendar" : "assistant",
  };
}

/** The name a new key is sent with: the typed text without its surrounding spaces. */
export function keyName(typed: string): string {
  return typed.trim();
}

export async function fetchApiKeys(signal?: AbortSignal): Promise<ApiKey[]> {
  const raw = await requestJson("/tokens", KeyFailure.fetch, { signal });
  return Array.isArray(raw) ? raw.map(normalizeApiKey) : [];
}

/**
 * Creates a key and gives the whole key, which the service shows only in this answer. A refusal rejects with
 * the service's own message.
 */
export async function createApiKey(request: string | NewKeyRequest): Promise<string> {
  const { name, lifetime, scope } = typeof request === "string" ? { name: request, lifetime: null, scope: undefined } : request;
  const expiresAt = keyExpiry(lifetime);
  const sent = {
    name: keyName(name),
    ...(expiresAt === null ? {} : { expiresAt }),
    ...(scope === "calendar" ? { scope } : {}),
  };
  const response = await apiRequest("/tokens", { method: "POST", body: JSON.stringify(sent) });
  if (!response.ok) throw new Error(await readErrorMessage(response, KeyFailure.create));
  let body: unknown;
  try {
    body = await response.json();
  } catch {
    throw new Error(KeyFailure.create);
  }
  const token = typeof body === "object" && body !== null ? (body as Raw).token : undefined;
  if (typeof token !== "string" || token === "") throw new Error(KeyFailure.create);
  return token;
}

export async function revokeApiKey(id: string): Promise<void> {
  await collectionRequest(`/tokens/${encodeURIComponent(id)}`, KeyFailure.revoke, { method: "DELETE" });
}

export const apiKeyQueries = {
  all: () => queryOptions({ queryKey: apiKeyQueryKeys.all, queryFn: ({ signal }) => fetchApiKeys(signal) }),
};

const TOKENS = "tokens";

/** Creating and revoking a key refresh the list once they succeed. */
export const apiKeyMutations = {
  create: () => collectionWrite({ collection: TOKENS, stale: "tokenCreate", run: createApiKey }),
  revoke: () => collectionWrite({ collection: TOKENS, stale: "tokenRevoke", run: revokeApiKey }),
};

export const useCreateApiKey = () => useMutation(apiKeyMutations.create());
export const useRevokeApiKey = () => useMutation(apiKeyMutations.revoke());
