import { describe, expect, it } from "vitest";
import type { Role } from "@/areas/roles";
import { focusedTarget } from "./focused-target";

const project = (id: string, roleIds: string[]) => ({
  id,
  name: id,
  roleIds,
  isPaused: false,
  startedAt: "2026-01-05",
  completedAt: null,
  sortOrder: 0,
});
const role = (id: string, projects: ReturnType<typeof project>[] = []): Role => ({
  id,
  name: id,
  iconName: "star",
  color: "#bfdbfe",
  description: null,
  projects,
});

const roles = [role("work", [project("launch", ["home", "work"])]), role("home")];

describe("what a focus names", () => {
  it.each([
    ["a role focus: its role", { type: "role", roleId: "work" } as const, "work", null],
    ["a deleted role: nothing known yet", { type: "role", roleId: "gone" } as const, null, null],
    ["a loaded project: its first role, not the stored one", { type: "project", projectId: "launch", roleId: "work" } as const, "home", "launch"],
    ["a project not loaded: the role stored with the focus", { type: "project", projectId: "old", roleId: "work" } as const, "work", null],
    ["a project not loaded without a stored role: no role", { type: "project", projectId: "old", roleId: null } as const, null, null],
  ])("%s", (_name, scope, roleId, projectId) => {
    const target = focusedTarget(scope, roles);
    expect(target.role?.id ?? null).toBe(roleId);
    expect(target.project?.id ?? null).toBe(projectId);
  });

  it("a project whose roles list is empty is named by itself, with no role", () => {
    const target = focusedTarget({ type: "project", projectId: "solo", roleId: null }, roles, [project("solo", [])]);
    expect(target).toMatchObject({ role: null, project: { id: "solo" } });
  });
});
