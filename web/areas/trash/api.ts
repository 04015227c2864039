// The trash against the service: the fetcher, the query-options factory `trashQueries`, the three commands
// as write hooks, and the grouping of the list by kind.

import { queryOptions, useMutation } from "@tanstack/react-query";
import { apiRequest } from "@/core/api";
import { collectionRequest, collectionWrite, requestJson } from "@/core/collection";
import { SessionExpiredError } from "@/core/errors";
import { QueryRoot, rootKey } from "@/core/query-keys";

/** The kinds of record the trash shows, in the order of their groups. */
const TRASH_KINDS = ["task", "note", "project", "role", "tag", "ambition", "anniversary"] as const;

export type TrashKind = (typeof TRASH_KINDS)[number];

/** A deleted record as the trash lists it. */
export interface TrashItem {
  kind: TrashKind;
  id: string;
  /** Its name or text; may be empty. */
  title: string;
  /** ISO 8601. */
  deletedAt: string;
}

export interface TrashGroup {
  kind: TrashKind;
  items: TrashItem[];
}

const TrashFailure = {
  fetch: "Failed to fetch the trash",
  restore: "Failed to restore",
  purge: "Failed to delete",
  empty: "Failed to empty the trash",
} as const;

/** The message of the quiet failure of a restore whose name another record now holds. */
const NAME_TAKEN = "name-taken";

const trashKeys = {
  all: rootKey(QueryRoot.trash),
};

function isTrashKind(value: unknown): value is TrashKind {
  return typeof value === "string" && (TRASH_KINDS as readonly string[]).includes(value);
}

type Raw = Record<string, unknown>;

/** The items of the answer that the trash can show, in the answer's order; unknown kinds are left out. */
export function readTrash(raw: unknown): TrashItem[] {
  if (!Array.isArray(raw)) return [];
  return raw.flatMap((entry): TrashItem[] => {
    const record: Raw = typeof entry === "object" && entry !== null ? (entry as Raw) : {};
    if (!isTrashKind(record.kind) || record.id === undefined || record.id === null) return [];
    return [
      {
        kind: record.kind,
        id: String(record.id),
        title: typeof record.title === "string" ? record.title : "",
        deletedAt: typeof record.deletedAt === "string" ? record.deletedAt : "",
      },
    ];
  });
}

/** One group per kind that has items, in the kinds' order; inside a group, the order of the list. */
export function groupTrash(items: readonly TrashItem[]): TrashGroup[] {
  return TRASH_KINDS.map((kind) => ({ kind, items: items.filter((item) => item.kind === kind) })).filter(
    (group) => group.items.length > 0,
  );
}

/** Whether a restore failed because another record now holds the name (the quiet failure). */
export function isNameTaken(error: unknown): boolean {
  return error instanceof SessionExpiredError && error.message === NAME_TAKEN;
}

const itemPath = (item: Pick<TrashItem, "kind" | "id">) =>
  `/trash/${encodeURIComponent(item.kind)}/${encodeURIComponent(item.id)}`;

async function fetchTrash(signal?: AbortSignal): Promise<TrashItem[]> {
  return readTrash(await requestJson("/trash", TrashFailure.fetch, { signal }));
}

/**
 * Brings a record back. A 409 (another record holds its name) rejects with the quiet error kind, which the
 * failure toast leaves alone, carrying "name-taken"; any other refusal with the restore's failure message.
 */
export async function restoreTrashItem(item: Pick<TrashItem, "kind" | "id">): Promise<void> {
  const response = await apiRequest(`${itemPath(item)}/restore`, { method: "POST" });
  if (response.status === 409) {
    const error = new SessionExpiredError();
    error.message = NAME_TAKEN;
    throw error;
  }
  if (!response.ok) throw new Error(TrashFailure.restore);
}

async function purgeTrashItem(item: Pick<TrashItem, "kind" | "id">): Promise<void> {
  await collectionRequest(itemPath(item), TrashFailure.purge, { method: "DELETE" });
}

async function emptyTrash(): Promise<void> {
  await collectionRequest("/trash", TrashFailure.empty, { method: "DELETE" });
}

export const trashQueries = {
  all: () => queryOptions({ queryKey: trashKeys.all, queryFn: ({ signal }) => fetchTrash(signal) }),
};

const TRASH = "trash";

/** A restore, once accepted, refreshes every collection; deleting for good and emptying refresh the trash. */
export const trashMutations = {
  restore: () => collectionWrite({ collection: TRASH, stale: "trashRestore", run: restoreTrashItem }),
  purge: () => collectionWrite({ collection: TRASH, stale: "trashPurge", run: purgeTrashItem }),
  empty: () => collectionWrite({ collection: TRASH, stale: "trashPurge", run: () => emptyTrash() }),
};

export const useRestoreTrashItem = () => useMutation(trashMutations.restore());
export const usePurgeTrashItem = () => useMutation(trashMutations.purge());
export const useEmptyTrash = () => useMutation(trashMutations.empty());
