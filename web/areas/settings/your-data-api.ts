// The account's data as files: the export downloads, and an import sent as it stands with its own content type,
// first as a dry run. The import goes through XMLHttpRequest, whose upload reports its progress.

import { RENEWAL_MARGIN_MS, SESSION_EXPIRED_EVENT, apiRequest, clientDate, enterUnreachableMode, isTokenExpiring, refreshSession } from "@/core/api";
import { readErrorMessage } from "@/core/auth";
import { API_BASE_URL } from "@/core/config";
import { ServerUnreachableError, SessionExpiredError } from "@/core/errors";
import { StorageKey, readKey } from "@/core/storage";

/** The kinds of records an import counts, in the order they are shown. */
export const IMPORT_KINDS = ["roles", "tasks", "projects", "tags", "goals", "dreams", "notes", "reviews", "dates", "trash"] as const;
export type ImportKind = (typeof IMPORT_KINDS)[number];

export interface ImportWarning {
  path: string;
  message: string;
}

/** What an import adds (or, in a dry run, would add). */
export interface ImportOutcome {
  dryRun: boolean;
  kind: string;
  counts: Partial<Record<ImportKind, number>>;
  warnings: ImportWarning[];
}

/** A refused import: the service's sentence, the part of the file it is about, and whether a copy would go in. */
export class ImportRefusal extends Error {
  constructor(
    message: string,
    readonly status: number,
    readonly field: string,
  ) {
    super(message);
  }
  /** The same export was already imported: it may go in again as a copy. */
  get offersCopy(): boolean {
    return this.status === 409 && this.field === "copy";
  }
}

/** The content type an import of this file is sent with, by its name's ending; null for a file it cannot be. */
export function importContentType(fileName: string): string | null {
  const ending = /\.([^.]+)$/.exec(fileName.toLowerCase())?.[1];
  if (ending === "json") return "application/json";
  if (ending === "ics") return "text/calendar";
  if (ending === "csv") return "text/csv";
  return null;
}

export const IMPORT_ACCEPT = ".json,.ics,.csv,application/json,text/calendar,text/csv";

export function normalizeOutcome(raw: unknown): ImportOutcome {
  const record = raw && typeof raw === "object" ? (raw as Record<string, unknown>) : {};
  const counts: Partial<Record<ImportKind, number>> = {};
  const rawCounts = record.counts && typeof record.counts === "object" ? (record.counts as Record<string, unknown>) : {};
  for (const kind of IMPORT_KINDS) {
    const n = rawCounts[kind];
    if (typeof n === "number" && Number.isFinite(n) && n > 0) counts[kind] = n;
  }
  const warnings = Array.isArray(record.warnings)
    ? record.warnings.flatMap((w: unknown) => {
        const item = w && typeof w === "object" ? (w as Record<string, unknown>) : {};
        return typeof item.message === "string" ? [{ path: typeof item.path === "string" ? item.path : "", message: item.message }] : [];
      })
    : [];
  return { dryRun: record.dryRun === true, kind: typeof record.kind === "string" ? record.kind : "", counts, warnings };
}

/** The name a download is saved under: the answer's own, else `fallback`. */
export function attachmentName(disposition: string | null, fallback: string): string {
  const match = disposition ? /filename\*?=(?:UTF-8'')?"?([^";]+)"?/i.exec(disposition) : null;
  return match ? decodeURIComponent(match[1]) : fallback;
}

/** Downloads `path` (signed in) and hands it to the browser as a file. */
export async function downloadExport(path: string, fallbackName: string, failure: string): Promise<string> {
  const response = await apiRequest(path, { method: "GET" });
  if (!response.ok) throw new Error(await readErrorMessage(response, failure));
  const name = attachmentName(response.headers.get("Content-Disposition"), fallbackName);
  const url = URL.createObjectURL(await response.blob());
  try {
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    link.rel = "noopener";
    document.body.appendChild(link);
    link.click();
    link.remove();
  } finally {
    setTimeout(() => URL.revokeObjectURL(url), 60_000);
  }
  return name;
}

/** Upload progress: the share sent (0 to 1), or null once it is all sent and the service is at work. */
export type UploadProgress = (sent: number | null) => void;

interface XhrAnswer {
  status: number;
  text: string;
}

function post(url: string, body: ArrayBuffer, contentType: string, token: string | null, onProgress: UploadProgress, signal?: AbortSignal): Promise<XhrAnswer> {
  return new Promise((resolve, reject) => {
    const xhr = new XMLHttpRequest();
    xhr.open("POST", url);
    xhr.setRequestHeader("Content-Type", contentType);
    xhr.setRequestHeader("X-Client-Date", clientDate());
    if (token) xhr.setRequestHeader("Authorization", `Bearer ${token}`);
    xhr.upload.onprogress = (event) => {
      if (event.lengthComputable && event.total > 0) onProgress(Math.min(1, event.loaded / event.total));
    };
    xhr.upload.onload = () => onProgress(null);
    xhr.onload = () => resolve({ status: xhr.status, text: xhr.responseText });
    xhr.onerror = () => {
      enterUnreachableMode();
      reject(new ServerUnreachableError(new Error("The import could not reach the service.")));
    };
    xhr.onabort = () => reject(new DOMException("The import was cancelled.", "AbortError"));
    signal?.addEventListener("abort", () => xhr.abort(), { once: true });
    xhr.send(body);
  });
}

/**
 * Sends `file` to the import: a dry run unless `dryRun` is false, again as a copy with `copy`. Resolves with what
 * it adds; rejects with ImportRefusal when the service refuses it.
 */
export async function sendImport(
  file: Blob,
  contentType: string,
  options: { dryRun: boolean; copy?: boolean },
  onProgress: UploadProgress,
  failure: string,
  signal?: AbortSignal,
): Promise<ImportOutcome> {
  const query = [options.dryRun ? "dryRun=1" : "", options.copy ? "copy=1" : ""].filter(Boolean).join("&");
  const url = `${API_BASE_URL}/import${query ? `?${query}` : ""}`;
  let token = readKey(StorageKey.authToken);
  if (token && isTokenExpiring(token, RENEWAL_MARGIN_MS)) {
    await refreshSession();
    token = readKey(StorageKey.authToken);
  }
  // The bytes as they stand: no text decoding, and the content type is sent unchanged.
  const bytes = await file.arrayBuffer();
  let answer = await post(url, bytes, contentType, token, onProgress, signal);
  if (answer.status === 401 && token) {
    const renewal = await refreshSession();
    if (renewal.kind === "refreshed") answer = await post(url, bytes, contentType, readKey(StorageKey.authToken), onProgress, signal);
    if (answer.status === 401) {
      window.dispatchEvent(new Event(SESSION_EXPIRED_EVENT));
      throw new SessionExpiredError();
    }
  }
  let body: unknown = null;
  try {
    body = JSON.parse(answer.text);
  } catch {
    body = null;
  }
  if (answer.status < 200 || answer.status >= 300) {
    const record = body && typeof body === "object" ? (body as Record<string, unknown>) : {};
    const message = typeof record.error === "string" && record.error ? record.error : failure;
    throw new ImportRefusal(message, answer.status, typeof record.field === "string" ? record.field : "");
  }
  return normalizeOutcome(body);
}
