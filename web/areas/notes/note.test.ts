import { describe, expect, it } from "vitest";
import { normalizeNote, replayWrites, settleWithAnswer, updatedFields, type Note, type NoteWrite } from "./note";

const NOW = "2026-03-02T10:00:00.000Z";
const THEN = "2026-03-01T08:00:00.000Z";

function note(id: string, text: string, extra: Partial<Note> = {}): Note {
  return { id, text, lifeRoleId: null, projectId: null, sortOrder: 0, createdAt: THEN, updatedAt: THEN, tagIds: [], ...extra };
}

const create = (id: string, text: string, tagIds?: string[]): NoteWrite => ({
  action: "create",
  input: { id, text, lifeRoleId: "r1", projectId: null, sortOrder: 0, ...(tagIds ? { tagIds } : {}) },
});
const update = (id: string, text: string): NoteWrite => ({
  action: "update",
  input: { id, data: { text, lifeRoleId: null, projectId: null, sortOrder: 0, tagIds: [] } },
});
const remove = (id: string): NoteWrite => ({ action: "delete", input: id });

const summary = (list: Note[]) => list.map((n) => `${n.id}:${n.text}`);

describe("replaying pending writes over a fetched list", () => {
  const fetched = [note("a", "alpha"), note("b", "beta")];

  it.each<[string, NoteWrite[], string[]]>([
    ["nothing pending keeps the answer as it is", [], ["a:alpha", "b:beta"]],
    ["a create goes to the head", [create("c", "gamma")], ["c:gamma", "a:alpha", "b:beta"]],
    ["creates made in turn stack newest first", [create("c", "1"), create("d", "2")], ["d:2", "c:1", "a:alpha", "b:beta"]],
    ["a create the service already holds is not doubled", [create("a", "local")], ["a:alpha", "b:beta"]],
    ["an update changes its note in place", [update("b", "beta 2")], ["a:alpha", "b:beta 2"]],
    ["two updates of one note: the later wins", [update("a", "one"), update("a", "two")], ["a:two", "b:beta"]],
    ["an update of a note not in the list changes nothing", [update("x", "ghost")], ["a:alpha", "b:beta"]],
    ["a delete removes its note", [remove("a")], ["b:beta"]],
    ["a delete of a note already gone changes nothing", [remove("x")], ["a:alpha", "b:beta"]],
    [
      "created, edited and deleted offline: the order of issue decides",
      [create("c", "one"), create("d", "two"), create("e", "three"), update("d", "two edited"), remove("e")],
      ["d:two edited", "c:one", "a:alpha", "b:beta"],
    ],
    ["a note created then deleted never shows", [create("c", "x"), remove("c")], ["a:alpha", "b:beta"]],
    ["an update after a delete does not bring the note back", [remove("a"), update("a", "late")], ["b:beta"]],
  ])("%s", (_name, pending, expected) => {
    expect(summary(replayWrites(fetched, pending, NOW))).toEqual(expected);
    // The fetched list itself is never changed.
    expect(summary(fetched)).toEqual(["a:alpha", "b:beta"]);
  });

  it("a replayed create carries its fields, empty tags when none were given, and the time of the replay", () => {
    const [created] = replayWrites([], [create("c", "gamma")], NOW);
    expect(created).toEqual({
      id: "c",
      text: "gamma",
      lifeRoleId: "r1",
      projectId: null,
      sortOrder: 0,
      tagIds: [],
      createdAt: NOW,
      updatedAt: NOW,
    });
    expect(replayWrites([], [create("c", "gamma", ["t1"])], NOW)[0].tagIds).toEqual(["t1"]);
  });

  it("an update merges its fields and keeps the creation time", () => {
    const [changed] = replayWrites([note("a", "alpha", { tagIds: ["t1"], lifeRoleId: "r1" })], [update("a", "new")], NOW);
    expect(changed).toMatchObject({ text: "new", tagIds: [], lifeRoleId: null, createdAt: THEN, updatedAt: NOW });
  });
});

describe("an answer arriving while later writes wait", () => {
  const answer = note("a", "first", { createdAt: "2026-03-01T09:00:00.000Z", updatedAt: "2026-03-01T09:00:00.000Z" });

  it.each<[string, NoteWrite[], string[]]>([
    ["no later change: the answer takes the note's place", [], ["a:first", "b:beta"]],
    ["a later update of the same note is kept", [update("a", "second")], ["a:second", "b:beta"]],
    ["two later updates: the last is kept", [update("a", "second"), update("a", "third")], ["a:third", "b:beta"]],
    ["a later delete keeps the note out", [remove("a")], ["b:beta"]],
    ["later writes of other notes do not touch it", [update("b", "beta 2"), remove("b")], ["a:first", "b:beta"]],
  ])("%s", (_name, later, expected) => {
    const local = [note("a", "local"), note("b", "beta")];
    expect(summary(settleWithAnswer(local, answer, later, NOW))).toEqual(expected);
  });

  it("the service's creation time is kept under a later local change", () => {
    const [settled] = settleWithAnswer([note("a", "local")], answer, [update("a", "second")], NOW);
    expect(settled.createdAt).toBe(answer.createdAt);
  });
});

describe("reading and changing a note", () => {
  it("reads what the service sends, with odd fields as empty", () => {
    expect(normalizeNote({ id: "n1", text: 5, lifeRoleId: 7, projectId: "", tagIds: [3, "x"], sortOrder: "1" })).toEqual({
      id: "n1",
      text: "",
      lifeRoleId: "7",
      projectId: null,
      sortOrder: 0,
      createdAt: "",
      updatedAt: "",
      tagIds: ["3", "x"],
    });
  });

  it("an update sends the note's values with the change, clearing a role when asked", () => {
    const stored = note("a", "alpha", { lifeRoleId: "r1", projectId: "p1", sortOrder: 4, tagIds: ["t1"] });
    expect(updatedFields(stored, { text: "new" })).toEqual({ text: "new", lifeRoleId: "r1", projectId: "p1", sortOrder: 4, tagIds: ["t1"] });
    expect(updatedFields(stored, { lifeRoleId: null, projectId: null })).toMatchObject({ lifeRoleId: null, projectId: null, text: "alpha" });
  });
});
