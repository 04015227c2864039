import { afterEach, describe, expect, it } from "vitest";
import { elapsedMinutes, elapsedText, parseFocusState, readFocusState } from "./focus-state";

const AT = "2026-03-02T09:00:00.000Z";

describe("reading the stored focus", () => {
  it.each([
    ["a role focus", { scope: { type: "role", roleId: "r1" }, startedAt: AT }, { scope: { type: "role", roleId: "r1" }, startedAt: AT }],
    [
      "a project focus with its role",
      { scope: { type: "project", projectId: "p1", roleId: "r1" }, startedAt: AT },
      { scope: { type: "project", projectId: "p1", roleId: "r1" }, startedAt: AT },
    ],
    [
      "a project focus without roleId reads it as null",
      { scope: { type: "project", projectId: "p1" }, startedAt: AT },
      { scope: { type: "project", projectId: "p1", roleId: null } , startedAt: AT },
    ],
    ["a tag scope", { scope: { type: "tag", tagId: "t1" }, startedAt: AT }, null],
    ["a numeric roleId", { scope: { type: "role", roleId: 7 }, startedAt: AT }, null],
    ["a project without projectId", { scope: { type: "project", roleId: "r1" }, startedAt: AT }, null],
    ["no scope", { startedAt: AT }, null],
    ["a startedAt that is not text", { scope: { type: "role", roleId: "r1" }, startedAt: 1700000000 }, null],
    ["the all scope", { scope: { type: "all" }, startedAt: AT }, null],
    ["an array", [], null],
  ])("%s", (_name, stored, expected) => {
    expect(parseFocusState(JSON.stringify(stored))).toEqual(expected);
  });

  it("reads no focus from a missing key or text that is not JSON", () => {
    expect(parseFocusState(null)).toBeNull();
    expect(parseFocusState("{role")).toBeNull();
  });

  afterEach(() => localStorage.clear());

  it("reads the value kept under the key 'focus'", () => {
    localStorage.setItem("focus", JSON.stringify({ scope: { type: "role", roleId: "r9" }, startedAt: AT }));
    expect(readFocusState()?.scope).toEqual({ type: "role", roleId: "r9" });
  });
});

describe("elapsed time", () => {
  const started = Date.parse(AT);
  it.each([
    [0, "0 min"],
    [59, "59 min"],
    [60, "1 h 00 min"],
    [65, "1 h 05 min"],
    [125, "2 h 05 min"],
    [24 * 60 + 1, "24 h 01 min"],
  ])("%i minutes read %s", (minutes, text) => {
    // Seconds past the whole minute do not count.
    expect(elapsedText(elapsedMinutes(AT, started + minutes * 60_000 + 59_000))).toBe(text);
  });

  it("never goes below zero for a start in the future, and reads 0 for a time that cannot be read", () => {
    expect(elapsedMinutes(AT, started - 5 * 60_000)).toBe(0);
    expect(elapsedMinutes("yesterday", started)).toBe(0);
  });
});
