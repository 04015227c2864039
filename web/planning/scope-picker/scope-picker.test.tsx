import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useRef, useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { I18nProvider } from "@/core/i18n";
import type { Scope } from "@/planning/tasks";
import { ScopePicker, projectsOfRoles, type ScopePickerProps, type ScopeRole } from "./scope-picker";

// Interaction tests render whole dialogs; on a busy machine the first of a file also loads them.
const SLOW = { timeout: 30_000 };

const KITCHEN = { id: "p1", name: "Kitchen", roleIds: ["r1"], isPaused: false, completedAt: null, sortOrder: 2 };
const GARDEN = { id: "p2", name: "Garden", roleIds: ["r2", "r1"], isPaused: true, completedAt: null, sortOrder: 1 };
const ROLES: ScopeRole[] = [
  { id: "r1", name: "Home", iconName: "house", color: "#fca5a5", projects: [KITCHEN, GARDEN] },
  { id: "r2", name: "Work", iconName: "briefcase", color: "#93c5fd", projects: [GARDEN] },
];

function setup(props: Partial<ScopePickerProps> = {}) {
  const onChange = vi.fn();
  render(
    <I18nProvider initialLocale="en">
      <ScopePicker value={{ type: "all" }} roles={ROLES} onChange={onChange} {...props} />
    </I18nProvider>,
  );
  return { user: userEvent.setup(), onChange };
}

describe("projectsOfRoles", SLOW, () => {
  it("gives each project once, by sort order", () => {
    expect(projectsOfRoles(ROLES).map((p) => p.id)).toEqual(["p2", "p1"]);
    expect(projectsOfRoles([])).toEqual([]);
  });
});

describe("ScopePicker", SLOW, () => {
  it.each([
    ["filter", ROLES, "All"],
    ["choose", ROLES, "No role / project"],
    ["choose", [{ ...ROLES[1], projects: [] }], "No Role"],
  ] as const)("in %s mode the entry for all reads as it should", async (mode, roles, label) => {
    const { user } = setup({ mode, roles });
    await user.click(screen.getByRole("button", { name: `Select role & project: ${label}` }));
    expect(screen.getByRole("button", { name: label, pressed: true })).toBeInTheDocument();
  });

  it("narrows the options by the search, case-insensitively, and clears it after a choice", async () => {
    const { user, onChange } = setup();
    await user.click(screen.getByRole("button", { name: "Select role & project: All" }));
    await user.type(screen.getByRole("searchbox", { name: "Search roles or projects..." }), "GAR");
    expect(screen.queryByRole("button", { name: "Kitchen" })).not.toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Home" })).not.toBeInTheDocument();
    expect(screen.getByRole("button", { name: "All" })).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Garden" }));
    expect(onChange).toHaveBeenCalledWith({ type: "project", projectId: "p2", roleId: "r2" });
    expect(screen.queryByRole("searchbox")).not.toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: "Select role & project: All" }));
    expect(screen.getByRole("searchbox", { name: "Search roles or projects..." })).toHaveValue("");
    await user.click(screen.getByRole("button", { name: "Work" }));
    expect(onChange).toHaveBeenLastCalledWith({ type: "role", roleId: "r2" });
  });

  it.each([
    [{ type: "project", projectId: "p1", roleId: "r1" }, "Kitchen"],
    [{ type: "role", roleId: "r2" }, "Work"],
    [{ type: "role", roleId: "gone" }, "All"],
  ] as const)("the trigger names the value %j", (value, name) => {
    setup({ value: value as Scope });
    expect(screen.getByRole("button", { name: `Select role & project: ${name}` })).toBeInTheDocument();
  });

  it("is an icon-only button in compact mode while the value is all", () => {
    setup({ compact: true });
    expect(screen.getByRole("button", { name: "Select role & project" })).not.toHaveTextContent("All");
  });

  it("can be anchored to another element and opened from outside", async () => {
    const onChange = vi.fn();
    function Outside() {
      const anchor = useRef<HTMLButtonElement>(null);
      const [open, setOpen] = useState(false);
      return (
        <>
          <button type="button" ref={anchor} onClick={() => setOpen(true)}>
            elsewhere
          </button>
          <ScopePicker value={{ type: "all" }} roles={ROLES} onChange={onChange} anchor={anchor} open={open} onOpenChange={setOpen} />
        </>
      );
    }
    render(
      <I18nProvider initialLocale="en">
        <Outside />
      </I18nProvider>,
    );
    const user = userEvent.setup();
    expect(screen.queryByRole("button", { name: /Select role/ })).not.toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "elsewhere" }));
    await user.click(screen.getByRole("button", { name: "Home" }));
    expect(onChange).toHaveBeenCalledWith({ type: "role", roleId: "r1" });
    expect(screen.queryByRole("searchbox")).not.toBeInTheDocument();
  });
});
