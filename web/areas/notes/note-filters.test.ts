import { describe, expect, it } from "vitest";
import type { Scope } from "@/planning/tasks";
import { dealColumns, filterNotes, readStoredScope, searchHits, storeScope, NOTES_SCOPE_KEY } from "./note-filters";
import { aNote } from "./notes-fixtures";

const notes = [
  aNote("a", { text: "Call **Mum** about Sunday", lifeRoleId: "r1", tagIds: ["t1"] }),
  aNote("b", { text: "Quote: less is more", lifeRoleId: "r1", projectId: "p1" }),
  aNote("c", { text: "mum's recipe", lifeRoleId: "r2", tagIds: ["t1", "t2"] }),
];
const ids = (list: { id: string }[]) => list.map((n) => n.id);

describe("narrowing the notes", () => {
  it.each<[string, Scope, string | null, string, string[]]>([
    ["all", { type: "all" }, null, "", ["a", "b", "c"]],
    ["a role keeps its notes, project notes of the role included", { type: "role", roleId: "r1" }, null, "", ["a", "b"]],
    ["a project keeps only its notes", { type: "project", projectId: "p1", roleId: "r1" }, null, "", ["b"]],
    ["a tag", { type: "all" }, "t1", "", ["a", "c"]],
    ["search, trimmed and in any case", { type: "all" }, null, "  MUM ", ["a", "c"]],
    ["all three together", { type: "role", roleId: "r2" }, "t2", "recipe", ["c"]],
    ["nothing passes", { type: "role", roleId: "r2" }, null, "quote", []],
  ])("%s", (_name, scope, tagId, search, expected) => {
    expect(ids(filterNotes(notes, { scope, tagId, search }))).toEqual(expected);
  });
});

describe("the remembered scope", () => {
  it.each<[string, string | null, Scope]>([
    ["absent", null, { type: "all" }],
    ["unreadable", "{not json", { type: "all" }],
    ["another type", JSON.stringify({ type: "tag", tagId: "t1" }), { type: "all" }],
    ["a role", JSON.stringify({ type: "role", roleId: "r1" }), { type: "role", roleId: "r1" }],
    ["a project", JSON.stringify({ type: "project", projectId: "p1", roleId: "r1" }), { type: "project", projectId: "p1", roleId: "r1" }],
  ])("%s", (_name, stored, expected) => {
    if (stored !== null) localStorage.setItem(NOTES_SCOPE_KEY, stored);
    expect(readStoredScope()).toEqual(expected);
  });

  it("choosing all removes the key; a role or project is stored as JSON", () => {
    storeScope({ type: "role", roleId: "r1" });
    expect(JSON.parse(localStorage.getItem(NOTES_SCOPE_KEY) ?? "")).toEqual({ type: "role", roleId: "r1" });
    storeScope({ type: "all" });
    expect(localStorage.getItem(NOTES_SCOPE_KEY)).toBeNull();
  });
});

describe("the masonry and the search marks", () => {
  it.each([
    [3, [[1, 4, 7], [2, 5], [3, 6]]],
    [2, [[1, 3, 5, 7], [2, 4, 6]]],
    [1, [[1, 2, 3, 4, 5, 6, 7]]],
  ])("deals seven cards into %i columns in turn", (count, expected) => {
    expect(dealColumns([1, 2, 3, 4, 5, 6, 7], count)).toEqual(expected);
  });

  it.each<[string, string, string, [number, number][]]>([
    ["capitals at the start and small letters later", "Mum said: ask mum", "mu", [[0, 2], [14, 16]]],
    ["no overlaps, left to right", "aaaa", "aa", [[0, 2], [2, 4]]],
    ["an empty search marks nothing", "text", "  ", []],
    ["the search is trimmed", "a cat", " cat ", [[2, 5]]],
  ])("%s", (_name, text, search, expected) => {
    expect(searchHits(text, search)).toEqual(expected);
  });
});
