import { describe, expect, it } from "vitest";
import { filterTasks, type ListFilter } from "@/planning/task-list";
import { normalizeTask, type Task } from "@/planning/tasks";
import { TagKind, normalizeTag, offersCreation, tagsMatching, toggledSelection, type Tag } from "./api";
import { splitByClosed } from "./tag-page";
import { tagGroups } from "./tags-page";

function aTask(id: string, fields: Partial<Task>): Task {
  return normalizeTask({ id, text: id, ...fields });
}

function aTag(name: string, kind: number = TagKind.other): Tag {
  return { id: name.toLowerCase(), name, kind, taskCount: 0, noteCount: 0 };
}

const tags = [aTag("Anna", TagKind.person), aTag("Rome", TagKind.place), aTag("urgent"), aTag("anniversary")];

describe("the tag filter of the task lists", () => {
  const all: ListFilter = { scope: { type: "all" }, priority: null, tagId: null, search: "" };
  const list = [
    aTask("both", { text: "Dinner with Anna in Rome", tagIds: ["rome", "anna"] }),
    aTask("anna", { text: "Call Anna", tagIds: ["anna"] }),
    aTask("none", { text: "Call the bank", tagIds: [] }),
  ];
  it.each([
    { name: "no tag keeps every task", filter: {}, kept: ["both", "anna", "none"] },
    { name: "a tag keeps the tasks holding it among others", filter: { tagId: "anna" }, kept: ["both", "anna"] },
    { name: "a tag no task holds keeps none", filter: { tagId: "urgent" }, kept: [] },
    { name: "a tag and a search both narrow", filter: { tagId: "anna", search: "rome" }, kept: ["both"] },
  ])("$name", ({ filter, kept }) => {
    expect(filterTasks(list, { ...all, ...filter }, "en").map((t) => t.id)).toEqual(kept);
  });
});

describe("the tag picker", () => {
  it.each([
    { search: "", shown: ["Anna", "Rome", "urgent", "anniversary"], creates: false },
    { search: "  ANN ", shown: ["Anna", "anniversary"], creates: true },
    // Another case of an existing name offers no new tag.
    { search: "rome", shown: ["Rome"], creates: false },
    { search: "Milan", shown: [], creates: true },
    { search: "   ", shown: ["Anna", "Rome", "urgent", "anniversary"], creates: false },
  ])("typing '$search' shows $shown, offering a new tag: $creates", ({ search, shown, creates }) => {
    expect(tagsMatching(tags, search).map((t) => t.name)).toEqual(shown);
    expect(offersCreation(tags, search)).toBe(creates);
  });

  it("toggles a tag out of the selection, or appends it", () => {
    expect(toggledSelection(["a", "b"], "a")).toEqual(["b"]);
    expect(toggledSelection(["b"], "a")).toEqual(["b", "a"]);
  });
});

describe("the tags screen", () => {
  it("groups people, places and the rest in that order, each by name, leaving out empty groups", () => {
    const list = [aTag("Zoe", TagKind.person), aTag("bob", TagKind.person), aTag("misc"), aTag("odd", 7)];
    expect(tagGroups(list, "", "en").map((g) => [g.kind, g.tags.map((t) => t.name)])).toEqual([
      [TagKind.person, ["bob", "Zoe"]],
      [TagKind.other, ["misc", "odd"]],
    ]);
  });

  it("filters every group by the search", () => {
    expect(tagGroups(tags, "an", "en").map((g) => g.tags.map((t) => t.name))).toEqual([["Anna"], ["anniversary"]]);
  });

  it("reads a tag without counts or kind as an unused Other tag", () => {
    expect(normalizeTag({ id: 3, name: "x" })).toEqual({ id: "3", name: "x", kind: TagKind.other, taskCount: 0, noteCount: 0 });
  });
});

describe("the tag page", () => {
  it("counts a task closed today as closed and one closed tomorrow as open", () => {
    const list = [
      aTask("open", { closedAt: null }),
      aTask("today", { closedAt: "2026-03-10" }),
      aTask("tomorrow", { closedAt: "2026-03-11" }),
      aTask("stamp", { closedAt: "2026-03-09T18:00:00Z" }),
    ];
    const { open, closed } = splitByClosed(list, "2026-03-10");
    expect(open.map((t) => t.id)).toEqual(["open", "tomorrow"]);
    expect(closed.map((t) => t.id)).toEqual(["today", "stamp"]);
  });
});
