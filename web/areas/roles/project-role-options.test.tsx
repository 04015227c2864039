import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { I18nProvider } from "@/core/i18n";
import { ProjectRoleOptions, orderProjectOptions, type ProjectRoleOptionsProps } from "./project-role-options";
import { aProject, aRole } from "./roles-fixtures";

const roles = [aRole("r1", { name: "Family" }), aRole("r2", { name: "Work" })];

function setup(props: Partial<ProjectRoleOptionsProps<ReturnType<typeof aProject>, (typeof roles)[number]>> = {}) {
  const onSelectProject = vi.fn();
  const onSelectRole = vi.fn();
  render(
    <I18nProvider initialLocale="en">
      <ProjectRoleOptions
        projects={[]}
        roles={roles}
        onSelectProject={onSelectProject}
        onSelectRole={onSelectRole}
        {...props}
      />
    </I18nProvider>,
  );
  return { user: userEvent.setup(), onSelectProject, onSelectRole };
}

describe("orderProjectOptions", () => {
  it.each([
    {
      given: [["a", false, null], ["b", true, null], ["c", false, null]],
      open: ["a", "c", "b"],
      completed: [],
    },
    {
      given: [["a", true, null], ["b", false, "2025-01-01"], ["c", true, "2025-02-01"], ["d", true, null]],
      open: ["a", "d"],
      completed: ["b", "c"],
    },
    { given: [], open: [], completed: [] },
  ] as const)("running, then paused, then completed, each in the given order: $open / $completed", ({ given, open, completed }) => {
    const projects = given.map(([id, isPaused, completedAt]) => aProject(id, { isPaused, completedAt }));
    const ordered = orderProjectOptions(projects);
    expect(ordered.open.map((p) => p.id)).toEqual(open);
    expect(ordered.completed.map((p) => p.id)).toEqual(completed);
  });
});

describe("ProjectRoleOptions", () => {
  const projects = [
    aProject("p1", { name: "Garden", completedAt: "2025-01-10" }),
    aProject("p2", { name: "Kitchen", isPaused: true }),
    aProject("p3", { name: "Move", completedAt: "2025-02-10" }),
    aProject("p4", { name: "Novel" }),
  ];

  it("keeps completed projects in a collapsed group with their count", async () => {
    const { user } = setup({ projects });
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(["Novel", "Kitchen", "Completed projects2", "Family", "Work"]);
    expect(screen.queryByRole("button", { name: "Garden" })).toBeNull();
    const group = screen.getByRole("button", { name: /Completed projects/ });
    expect(group).toHaveAttribute("aria-expanded", "false");
    await user.click(group);
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual([
      "Novel", "Kitchen", "Completed projects2", "Garden", "Move", "Family", "Work",
    ]);
    expect(screen.getByText("Garden")).toHaveClass("line-through");
    expect(screen.getByRole("button", { name: "Kitchen" }).querySelector(".lucide-pause")).not.toBeNull();
  });

  it("shows no completed group when no project is completed", () => {
    setup({ projects: [aProject("p4", { name: "Novel" })] });
    expect(screen.queryByRole("button", { name: /Completed projects/ })).toBeNull();
  });

  it.each([
    { selectedProjectId: "p4", selectedRoleId: "r1", pressed: ["Novel"] },
    { selectedProjectId: null, selectedRoleId: "r2", pressed: ["Work"] },
    { selectedProjectId: "gone", selectedRoleId: "r2", pressed: [] },
    { selectedProjectId: null, selectedRoleId: null, pressed: [] },
  ])("with project $selectedProjectId and role $selectedRoleId, $pressed is highlighted", ({ selectedProjectId, selectedRoleId, pressed }) => {
    setup({ projects, selectedProjectId, selectedRoleId });
    expect(screen.queryAllByRole("button", { pressed: true }).map((b) => b.textContent)).toEqual(pressed);
  });

  it("hands the chosen project or role back", async () => {
    const { user, onSelectProject, onSelectRole } = setup({ projects });
    await user.click(screen.getByRole("button", { name: "Kitchen" }));
    await user.click(screen.getByRole("button", { name: "Family" }));
    expect(onSelectProject).toHaveBeenCalledWith(projects[1]);
    expect(onSelectRole).toHaveBeenCalledWith(roles[0]);
  });

  it("in two columns puts projects and roles under their headings", () => {
    setup({ projects, twoColumns: true });
    const projectColumn = screen.getByRole("region", { name: "Projects" });
    const roleColumn = screen.getByRole("region", { name: "Roles" });
    expect(within(projectColumn).getByRole("heading", { name: "Projects" })).toBeInTheDocument();
    expect(within(projectColumn).getByRole("button", { name: "Novel" })).toBeInTheDocument();
    expect(within(roleColumn).getAllByRole("button").map((b) => b.textContent)).toEqual(["Family", "Work"]);
  });

  it.each([
    [roles, 1],
    [[], 0],
  ])("in one list a divider stands before the roles only when there are roles", (shownRoles, dividers) => {
    const { container } = render(
      <I18nProvider initialLocale="en">
        <ProjectRoleOptions projects={projects} roles={shownRoles} onSelectProject={vi.fn()} onSelectRole={vi.fn()} />
      </I18nProvider>,
    );
    expect(container.querySelectorAll("[data-orientation=horizontal]")).toHaveLength(dividers);
  });
});
