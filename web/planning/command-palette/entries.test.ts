import { describe, expect, it } from "vitest";
import { firstLine, matchRanges, rankEntries, readRecent, withRecent, type PaletteEntry } from "./entries";

const ENTRIES: PaletteEntry[] = [
  { key: "action:dark", kind: "action", label: "Switch to the dark theme", keywords: ["night"] },
  { key: "screen:/week", kind: "screen", label: "Calendar" },
  { key: "screen:/tasks", kind: "screen", label: "Tasks" },
  { key: "role:1", kind: "role", label: "Family" },
  { key: "task:1", kind: "task", label: "Call the family doctor", closed: true },
  { key: "task:2", kind: "task", label: "Plan a family trip" },
  { key: "note:1", kind: "note", label: "Caffè con Giulia" },
  { key: "project:1", kind: "project", label: "Семейный отпуск" },
];

const labels = (query: string, recent: string[] = []) => rankEntries(ENTRIES, query, recent).map((r) => r.entry.label);

describe("palette ranking", () => {
  it.each([
    // a whole label, then a label that starts with the word, then a word inside; open tasks before done ones
    ["family", ["Family", "Plan a family trip", "Call the family doctor"]],
    ["fam trip", ["Plan a family trip"]],
    ["caffe", ["Caffè con Giulia"]],
    ["СЕМ", ["Семейный отпуск"]],
    ["night", ["Switch to the dark theme"]],
    ["xyz", []],
  ])("%s", (query, expected) => {
    expect(labels(query)).toEqual(expected);
  });

  it("with nothing typed lists the recent entries first, newest first, then actions and screens", () => {
    expect(labels("", ["task:2", "gone:1", "role:1"])).toEqual([
      "Plan a family trip",
      "Family",
      "Switch to the dark theme",
      "Calendar",
      "Tasks",
    ]);
  });

  it("marks where each typed word stands, accents and case folded", () => {
    expect(matchRanges("Plan a Family trip", "fam TRIP")?.ranges).toEqual([
      [7, 10],
      [14, 18],
    ]);
    expect(matchRanges("Caffè", "caffe")?.ranges).toEqual([[0, 5]]);
    expect(matchRanges("Plan", "x")).toBeNull();
  });

  it("keeps a short list of recent keys, the chosen one first", () => {
    expect(withRecent(["a", "b", "c"], "b")).toEqual(["b", "a", "c"]);
    expect(withRecent(["1", "2", "3", "4", "5", "6", "7", "8"], "9")).toHaveLength(8);
    expect(readRecent('["a", 3, "b"]')).toEqual(["a", "b"]);
    expect(readRecent("{broken")).toEqual([]);
  });

  it("names a note by its first line of text", () => {
    expect(firstLine("\n# Shopping\n- milk")).toBe("Shopping");
    expect(firstLine("- [ ] eggs")).toBe("eggs");
    expect(firstLine("x".repeat(100))).toHaveLength(80);
  });
});
