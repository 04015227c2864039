import { describe, expect, it } from "vitest";
import { parseQuickAdd } from "@/planning/quick-add";
import { quickAddPlan } from "./quick-add-plan";

const TODAY = "2027-03-10"; // a Wednesday
const CTX = {
  language: "en" as const,
  today: TODAY,
  roles: [{ id: "family", name: "Family" }],
  tags: [{ id: "errands", name: "errands" }],
  projects: [{ id: "garden", name: "Garden" }],
};
const plan = (line: string) => quickAddPlan(parseQuickAdd(line, CTX), TODAY);

describe("quick add into writes", () => {
  it.each([
    ["Call mom fri 10:00 45m", { date: "2027-03-12", time: "10:00", durationMinutes: 45 }],
    ["Call mom fri 10:00", { date: "2027-03-12", time: "10:00", durationMinutes: 30 }],
    ["Call mom 10:00", { date: TODAY, time: "10:00", durationMinutes: 30 }],
    ["Call mom fri", { date: "2027-03-12", time: null, durationMinutes: 0 }],
    ["Call mom", null],
  ])("%s places %j", (line, binding) => {
    expect(plan(line).binding).toEqual(binding);
    expect(plan(line).repeat).toBeNull();
  });

  it("carries roles, the primary role, project, priority and tags, in the week of the day named", () => {
    expect(plan("Fence next monday #family @garden #errands !high")).toEqual({
      input: { weekKey: "2027-03-15", text: "Fence", roleIds: ["family"], lifeRoleId: "family", projectId: "garden", priority: 2 },
      tagIds: ["errands"],
      binding: { date: "2027-03-15", time: null, durationMinutes: 0 },
      repeat: null,
    });
  });

  it("a weekly repeat is a rule with the time and length, and no single placement", () => {
    const { binding, repeat, input } = plan("Standup every mon and thu 9:00 15m");
    expect(binding).toBeNull();
    expect(input.weekKey).toBe("2027-03-08");
    expect(repeat).toMatchObject({ kind: 0, days: 9, timeOfDay: "09:00", durationMinutes: 15, dayOfMonth: null, untilDate: null });
    expect(plan("Stretch every day").repeat).toMatchObject({ days: 127, timeOfDay: null, durationMinutes: 0 });
  });

  it("sends no priority when the line names none", () => {
    expect("priority" in plan("Call mom").input).toBe(false);
  });
});
