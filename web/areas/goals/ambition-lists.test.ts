import { describe, expect, it } from "vitest";
import { archivedGoals, dreamsOf, firstWoopAnswer, isOverdue, isSettledDeadline, openGoals, stageAfter, stageChangesOf } from "./ambition-lists";
import { Stage } from "./api";
import { anAmbition } from "./goals-fixtures";

const ids = (list: { id: string }[]) => list.map((a) => a.id);

describe("open goals", () => {
  it("go by deadline, earliest first, then those without one, older first; other stages stay out", () => {
    const list = [
      anAmbition("march", { deadline: "2025-03-01", createdAt: "2025-01-01T00:00:00Z" }),
      anAmbition("none-new", { createdAt: "2025-01-05T00:00:00Z" }),
      anAmbition("feb", { deadline: "2025-02-01", createdAt: "2025-01-03T00:00:00Z" }),
      anAmbition("none-old", { createdAt: "2025-01-02T00:00:00Z" }),
      anAmbition("feb-older", { deadline: "2025-02-01", createdAt: "2025-01-01T00:00:00Z" }),
      anAmbition("dream", { stage: Stage.dream, deadline: "2024-01-01" }),
      anAmbition("done", { stage: Stage.completed, deadline: "2024-01-01" }),
    ];
    expect(ids(openGoals(list))).toEqual(["feb-older", "feb", "march", "none-old", "none-new"]);
  });
});

describe("the archive", () => {
  it("holds completed and released goals together, most recently completed first, those without a time last", () => {
    const list = [
      anAmbition("old", { stage: Stage.completed, completedAt: "2025-01-10T08:00:00Z" }),
      anAmbition("untimed", { stage: Stage.released, completedAt: null }),
      anAmbition("recent", { stage: Stage.released, completedAt: "2025-03-02T08:00:00Z" }),
      anAmbition("middle", { stage: Stage.completed, completedAt: "2025-02-01T08:00:00Z" }),
      anAmbition("open", { stage: Stage.active, completedAt: "2025-09-01T08:00:00Z" }),
      anAmbition("dream", { stage: Stage.dream }),
    ];
    expect(ids(archivedGoals(list))).toEqual(["recent", "middle", "old", "untimed"]);
  });
});

describe("dreams", () => {
  it("are the ambitions in the dream stage, newest first", () => {
    const list = [
      anAmbition("a", { stage: Stage.dream, createdAt: "2025-01-01T00:00:00Z" }),
      anAmbition("goal", { createdAt: "2025-09-01T00:00:00Z" }),
      anAmbition("b", { stage: Stage.dream, createdAt: "2025-02-01T00:00:00Z" }),
    ];
    expect(ids(dreamsOf(list))).toEqual(["b", "a"]);
  });
});

describe("reading a goal", () => {
  it.each([
    [null, false],
    ["2025-06-10", false],
    ["2025-06-09", true],
    ["2024-12-31", true],
  ])("a deadline of %s on 2025-06-10 is overdue: %s", (deadline, overdue) => {
    expect(isOverdue(deadline, "2025-06-10")).toBe(overdue);
  });

  it.each([
    [{ outcome: "Fit", obstacle: "Lazy", plan: "Run" }, "Fit"],
    [{ outcome: "  ", obstacle: null, plan: "Run" }, "Run"],
    [{ outcome: null, obstacle: null, plan: null }, null],
  ])("the collapsed card's line of %o is %s", (answers, line) => {
    expect(firstWoopAnswer(answers)).toBe(line);
  });
});

describe("stage changes", () => {
  it.each([
    [Stage.active, [["complete", Stage.completed], ["release", Stage.released], ["toDream", Stage.dream]]],
    [Stage.completed, [["reopen", Stage.active]]],
    [Stage.released, [["reopen", Stage.active]]],
    [Stage.dream, [["makeGoal", Stage.active]]],
  ] as const)("stage %s offers these changes and targets", (stage, changes) => {
    expect(stageChangesOf(stage).map((change) => [change, stageAfter(change)])).toEqual(changes);
  });
});

describe("a deadline the date input reports", () => {
  it.each([
    ["2026-03-15", true],
    ["1999-12-31", true],
    ["2028-02-29", true],
    ["0002-03-15", false], // the year still being typed
    ["0202-03-15", false],
    ["2026-02-30", false],
    ["", false],
  ])("%j is settled: %s", (value, settled) => {
    expect(isSettledDeadline(value)).toBe(settled);
  });
});
