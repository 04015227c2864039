// Tags against the service: the record and its kinds, the fetchers, the query-options factory
// `tagsQueries` and the write hooks, on the collection kit of `@/core/collection`.

import { queryOptions, useMutation } from "@tanstack/react-query";
import { collectionRequest, collectionWrite, requestJson } from "@/core/collection";
import { QueryRoot, rootKey } from "@/core/query-keys";
// Only the note's type: the notes feature shows tags, so reading its modules here would be a cycle.
import type { Note } from "@/areas/notes";
import { normalizeTask, type Task } from "@/planning/tasks";

export const TagKind = { other: 0, person: 1, place: 2 } as const;
export type TagKind = (typeof TagKind)[keyof typeof TagKind];

/** The kinds in display order. */
export const TAG_KINDS: readonly TagKind[] = [TagKind.person, TagKind.place, TagKind.other];

/** A word that ties tasks and notes together across roles. */
export interface Tag {
  id: string;
  name: string;
  /** A `TagKind`; another value shows as a plain tag. */
  kind: number;
  taskCount: number;
  noteCount: number;
}

/** Everything that carries one tag. */
export interface TagItems {
  tasks: Task[];
  notes: Note[];
}

const tagKeys = {
  all: rootKey(QueryRoot.tags),
  items: (tagId: string) => [QueryRoot.tags, tagId, "items"] as const,
};

const TagFailure = {
  fetch: "Failed to fetch tags",
  create: "Failed to create tag",
  update: "Failed to update tag",
  delete: "Failed to delete tag",
  items: "Failed to fetch tag items",
} as const;

type Raw = Record<string, unknown>;

const record = (raw: unknown): Raw => (typeof raw === "object" && raw !== null ? (raw as Raw) : {});
const text = (value: unknown): string | null => (typeof value === "string" ? value : null);
const count = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);

export function normalizeTag(raw: unknown): Tag {
  const r = record(raw);
  return {
    id: String(r.id ?? ""),
    name: text(r.name) ?? "",
    kind: typeof r.kind === "number" ? r.kind : TagKind.other,
    taskCount: count(r.taskCount),
    noteCount: count(r.noteCount),
  };
}

/** A note of a tag's items, with missing or odd fields read as empty. */
function normalizeNote(raw: unknown): Note {
  const r = record(raw);
  const id = (value: unknown): string | null =>
    typeof value === "string" && value !== "" ? value : typeof value === "number" ? String(value) : null;
  return {
    id: id(r.id) ?? "",
    text: text(r.text) ?? "",
    lifeRoleId: id(r.lifeRoleId),
    projectId: id(r.projectId),
    sortOrder: count(r.sortOrder),
    createdAt: text(r.createdAt) ?? "",
    updatedAt: text(r.updatedAt) ?? "",
    tagIds: Array.isArray(r.tagIds) ? r.tagIds.map(String) : [],
  };
}

function normalizeTagItems(raw: unknown): TagItems {
  const r = record(raw);
  return {
    tasks: Array.isArray(r.tasks) ? r.tasks.map(normalizeTask) : [],
    notes: Array.isArray(r.notes) ? r.notes.map(normalizeNote) : [],
  };
}

/** The tags whose name contains the trimmed text (lower-cased); all of them for an empty text. */
export function tagsMatching<T extends Pick<Tag, "name">>(tags: readonly T[], search: string): T[] {
  const needle = search.trim().toLowerCase();
  return needle === "" ? [...tags] : tags.filter((tag) => tag.name.toLowerCase().includes(needle));
}

/** Whether the typed text would make a new tag: not empty, and no tag has that name in any case. */
export function offersCreation(tags: readonly Pick<Tag, "name">[], search: string): boolean {
  const name = search.trim().toLowerCase();
  return name !== "" && !tags.some((tag) => tag.name.toLowerCase() === name);
}

/** The selection with `id` taken out when it is in, else appended. */
export function toggledSelection(selection: readonly string[], id: string): string[] {
  return selection.includes(id) ? selection.filter((x) => x !== id) : [...selection, id];
}

const tagPath = (id: string) => `/tags/${encodeURIComponent(id)}`;

async function fetchTags(signal?: AbortSignal): Promise<Tag[]> {
  const raw = await requestJson("/tags", TagFailure.fetch, { signal });
  return Array.isArray(raw) ? raw.map(normalizeTag) : [];
}

async function fetchTagItems(tagId: string, signal?: AbortSignal): Promise<TagItems> {
  return normalizeTagItems(await requestJson(`${tagPath(tagId)}/items`, TagFailure.items, { signal }));
}

export interface TagFields {
  name: string;
  kind: number;
}

async function createTag({ name, kind }: TagFields): Promise<Tag> {
  const body = { name: name.trim(), kind };
  return normalizeTag(await requestJson("/tags", TagFailure.create, { method: "POST", body }));
}

async function updateTag({ id, name, kind }: TagFields & { id: string }): Promise<Tag> {
  const body = { name: name.trim(), kind };
  return normalizeTag(await requestJson(tagPath(id), TagFailure.update, { method: "PUT", body }));
}

/** Moves a tag to the trash; it leaves every task and note. */
async function deleteTag(id: string): Promise<void> {
  await collectionRequest(tagPath(id), TagFailure.delete, { method: "DELETE" });
}

/**
 * Never stale by age, yet fetched again whenever a screen starts using them (after a reload too, where the
 * list comes back from the saved cache) and whenever the window regains the focus, like every other
 * collection.
 */
const FRESH = { staleTime: Infinity, refetchOnMount: "always", refetchOnWindowFocus: "always" } as const;

export const tagsQueries = {
  all: () => queryOptions({ queryKey: tagKeys.all, queryFn: ({ signal }) => fetchTags(signal), ...FRESH }),
  items: (tagId: string) =>
    queryOptions({
      queryKey: tagKeys.items(tagId),
      queryFn: ({ signal }) => fetchTagItems(tagId, signal),
      enabled: tagId !== "",
      ...FRESH,
    }),
};

const TAGS = "tags";

/** Mutation options of the tag writes; each refreshes the tags (and a delete what carried the tag). */
const tagMutations = {
  create: () => collectionWrite({ collection: TAGS, stale: "tagCreate", run: createTag }),
  update: () => collectionWrite({ collection: TAGS, stale: "tagUpdate", run: updateTag }),
  delete: () => collectionWrite({ collection: TAGS, stale: "tagDelete", run: deleteTag }),
};

export const useCreateTag = () => useMutation(tagMutations.create());
export const useUpdateTag = () => useMutation(tagMutations.update());
export const useDeleteTag = () => useMutation(tagMutations.delete());
