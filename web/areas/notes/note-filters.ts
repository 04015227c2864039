// The notes screen's narrowing (scope, tag, search), the scope it remembers, and the masonry's dealing.

import { readKey, removeKey, writeKey } from "@/core/storage";
import type { Scope } from "@/planning/tasks";
import type { Note, NoteFields } from "./note";

export const NOTES_SCOPE_KEY = "notes_filter_scope";

export interface NoteFilter {
  scope: Scope;
  tagId: string | null;
  search: string;
}

/** The notes that pass the scope, the tag and the search (trimmed, case-insensitive), in list order. */
export function filterNotes(notes: readonly Note[], { scope, tagId, search }: NoteFilter): Note[] {
  const needle = search.trim().toLowerCase();
  return notes.filter(
    (note) =>
      (scope.type !== "role" || note.lifeRoleId === scope.roleId) &&
      (scope.type !== "project" || note.projectId === scope.projectId) &&
      (tagId === null || note.tagIds.includes(tagId)) &&
      (needle === "" || note.text.toLowerCase().includes(needle)),
  );
}

/** The remembered scope: a stored role or project scope, anything else (absent, unreadable) is all. */
export function readStoredScope(): Scope {
  try {
    const value: unknown = JSON.parse(readKey(NOTES_SCOPE_KEY) ?? "null");
    if (value && typeof value === "object") {
      const scope = value as Record<string, unknown>;
      if (scope.type === "role" && typeof scope.roleId === "string") return { type: "role", roleId: scope.roleId };
      if (scope.type === "project" && typeof scope.projectId === "string") {
        return { type: "project", projectId: scope.projectId, roleId: typeof scope.roleId === "string" ? scope.roleId : null };
      }
    }
  } catch {
    // Unreadable: all.
  }
  return { type: "all" };
}

export function storeScope(scope: Scope): void {
  if (scope.type === "all") removeKey(NOTES_SCOPE_KEY);
  else writeKey(NOTES_SCOPE_KEY, JSON.stringify(scope));
}

/** A note's place as the scope picker shows it. */
export function scopeOfNote(note: Pick<Note, "lifeRoleId" | "projectId">): Scope {
  if (note.projectId) return { type: "project", projectId: note.projectId, roleId: note.lifeRoleId };
  if (note.lifeRoleId) return { type: "role", roleId: note.lifeRoleId };
  return { type: "all" };
}

/** The role and project a choice of the picker saves: a project brings its first role. */
export function placeOfScope(scope: Scope): Pick<NoteFields, "lifeRoleId" | "projectId"> {
  if (scope.type === "project") return { lifeRoleId: scope.roleId, projectId: scope.projectId };
  if (scope.type === "role") return { lifeRoleId: scope.roleId, projectId: null };
  return { lifeRoleId: null, projectId: null };
}

/** A new note in memory only, placed in the screen's scope. */
export function draftNote(id: string, scope: Scope, now: string): Note {
  return { id, text: "", ...placeOfScope(scope), sortOrder: 0, createdAt: now, updatedAt: now, tagIds: [] };
}

/** Deals the items into `count` columns in turn: the first to the first column, the second to the second... */
export function dealColumns<T>(items: readonly T[], count: number): T[][] {
  const columns: T[][] = Array.from({ length: Math.max(1, count) }, () => []);
  items.forEach((item, index) => columns[index % columns.length].push(item));
  return columns;
}

/**
 * The stretches of `text` that a search marks: every case-insensitive occurrence of the trimmed search,
 * scanning left to right without overlaps, as [start, end) pairs.
 */
export function searchHits(text: string, search: string): [number, number][] {
  const needle = search.trim().toLowerCase();
  if (needle === "") return [];
  const haystack = text.toLowerCase();
  const hits: [number, number][] = [];
  let from = 0;
  for (;;) {
    const at = haystack.indexOf(needle, from);
    if (at < 0) return hits;
    hits.push([at, at + needle.length]);
    from = at + needle.length;
  }
}
