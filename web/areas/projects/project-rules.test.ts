import { describe, expect, it } from "vitest";
import {
  filterProjects,
  normalizeProject,
  projectStatus,
  projectWriteBody,
  reorderedIds,
  sortProjects,
  withPositions,
  type Project,
} from "./api";
import { statusGroups } from "./projects-table";

function aProject(id: string, fields: Partial<Project> = {}): Project {
  return {
    id,
    name: id,
    description: null,
    roleIds: [],
    isPaused: false,
    startedAt: "2026-01-05",
    completedAt: null,
    sortOrder: 0,
    ...fields,
  };
}

const ids = (list: readonly { id: string }[]) => list.map((p) => p.id);

describe("project status", () => {
  it.each([
    { isPaused: false, completedAt: null, status: "active" },
    { isPaused: true, completedAt: null, status: "paused" },
    { isPaused: false, completedAt: "2026-02-01", status: "completed" },
    // A completion date wins over the pause.
    { isPaused: true, completedAt: "2026-02-01", status: "completed" },
  ] as const)("paused $isPaused, completed $completedAt → $status", ({ isPaused, completedAt, status }) => {
    expect(projectStatus({ isPaused, completedAt })).toBe(status);
  });
});

describe("project order", () => {
  it("goes by status, then position, then name", () => {
    const list = [
      aProject("A", { sortOrder: 2 }),
      aProject("B", { isPaused: true, sortOrder: 0 }),
      aProject("C", { sortOrder: 1 }),
      aProject("D", { completedAt: "2026-03-01", sortOrder: 0 }),
    ];
    expect(ids(sortProjects(list))).toEqual(["C", "A", "B", "D"]);
  });

  it("breaks a tie of positions by name in the language's order", () => {
    const list = [aProject("2", { name: "Zebra" }), aProject("1", { name: "Élan" }), aProject("3", { name: "apple" })];
    expect(sortProjects(list, "en").map((p) => p.name)).toEqual(["apple", "Élan", "Zebra"]);
  });

  it("forms one group per run of a status", () => {
    const list = sortProjects([
      aProject("a1"),
      aProject("p1", { isPaused: true }),
      aProject("a2", { sortOrder: 1 }),
      aProject("c1", { completedAt: "2026-03-01" }),
    ]);
    expect(statusGroups(list).map((g) => [g.status, ids(g.projects)])).toEqual([
      ["active", ["a1", "a2"]],
      ["paused", ["p1"]],
      ["completed", ["c1"]],
    ]);
  });
});

describe("reordering", () => {
  const shown = ["a1", "a2", "a3", "p1"];
  it.each([
    { name: "the third onto the first", active: "a3", over: "a1", sent: ["a3", "a1", "a2", "p1"] },
    { name: "the first onto the third", active: "a1", over: "a3", sent: ["a2", "a3", "a1", "p1"] },
    { name: "onto a neighbour", active: "a2", over: "a3", sent: ["a1", "a3", "a2", "p1"] },
    { name: "onto itself", active: "a2", over: "a2", sent: null },
    { name: "onto a row not shown", active: "a2", over: "gone", sent: null },
  ])("$name", ({ active, over, sent }) => {
    expect(reorderedIds(shown, active, over)).toEqual(sent);
  });

  it("gives the listed projects their place in the list and leaves the others alone", () => {
    const list = [aProject("x", { sortOrder: 7 }), aProject("y", { sortOrder: 0 }), aProject("z", { sortOrder: 1 })];
    expect(withPositions(list, ["z", "y"]).map((p) => [p.id, p.sortOrder])).toEqual([
      ["x", 7],
      ["y", 1],
      ["z", 0],
    ]);
  });
});

describe("filtering the projects screen", () => {
  const list = [
    aProject("1", { name: "Garden shed", roleIds: ["home"] }),
    aProject("2", { name: "Tax return", roleIds: ["home", "money"] }),
    aProject("3", { name: "Launch", roleIds: ["work"] }),
  ];
  it.each([
    { name: "all, no search", scope: { type: "all" } as const, search: "", shown: ["1", "2", "3"] },
    { name: "a role", scope: { type: "role", roleId: "home" } as const, search: "", shown: ["1", "2"] },
    { name: "a project", scope: { type: "project", projectId: "3" } as const, search: "", shown: ["3"] },
    { name: "a search in another case, with blanks", scope: { type: "all" } as const, search: "  SHED ", shown: ["1"] },
    { name: "a role and a search", scope: { type: "role", roleId: "home" } as const, search: "launch", shown: [] },
  ])("$name", ({ scope, search, shown }) => {
    expect(ids(filterProjects(list, scope, search, "en"))).toEqual(shown);
  });
});

describe("the wire", () => {
  it("sends the six fields, trimmed name and an empty description as null", () => {
    const body = projectWriteBody({ ...aProject("1", { name: "  Shed ", description: "" }) });
    expect(body).toEqual({
      name: "Shed",
      description: null,
      roleIds: [],
      isPaused: false,
      startedAt: "2026-01-05",
      completedAt: null,
    });
  });

  it("reads a project with missing fields as open, unpaused and without roles", () => {
    expect(normalizeProject({ id: 4, name: "Shed", startedAt: "2026-01-05" })).toEqual(
      aProject("4", { name: "Shed" }),
    );
  });
});
