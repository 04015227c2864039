import { describe, expect, it } from "vitest";
import { backlogGroups } from "./backlog-groups";
import { aTask } from "./week-fixtures";

describe("what the backlog offers", () => {
  const tasks = [
    aTask("a", { text: "Call mom", roleIds: ["home"] }),
    aTask("b", { text: "Write report", roleIds: ["gone", "work"] }),
    aTask("c", { text: "Standup", roleIds: ["work"] }),
    aTask("d", { text: "Old chore", roleIds: ["home"], done: true, closedAt: "2027-01-01" }),
    aTask("e", { text: "Buy MILK", lifeRoleId: "gone" }),
    aTask("f", { text: "Stretch" }),
  ];
  const roleOrder = ["work", "home"];

  it.each<[string, string, ReadonlySet<string>, { roleId: string | null; ids: string[] }[]]>([
    [
      "open tasks without a block this week, by their first role of the week in the roles' order, then no role",
      "",
      new Set(["c"]),
      [
        { roleId: "work", ids: ["b"] },
        { roleId: "home", ids: ["a"] },
        { roleId: null, ids: ["e", "f"] },
      ],
    ],
    ["narrowed by the search text, whatever its case", "  milk ", new Set(), [{ roleId: null, ids: ["e"] }]],
    ["a search that matches nothing offers nothing", "zzz", new Set(), []],
  ])("%s", (_, search, placedTaskIds, expected) => {
    const groups = backlogGroups(tasks, { placedTaskIds, search, locale: "en", roleOrder });
    expect(groups.map((group) => ({ roleId: group.roleId, ids: group.tasks.map((task) => task.id) }))).toEqual(expected);
  });
});
