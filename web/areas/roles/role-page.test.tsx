import { screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { resetConnectionStateForTests } from "@/core/api";
import { setOnline } from "@/core/online";
import { setupMockServer } from "@/test/msw";
import { aProject, aRole, fakeRolesService } from "./roles-fixtures";
import { headerBar, openScreen } from "./screen-harness";

setupMockServer();

afterEach(() => {
  resetConnectionStateForTests();
  setOnline(true);
});

const family = () =>
  aRole("r1", { name: "Family", iconName: "house", color: "#fecaca", description: "- [ ] call mom", projects: [aProject("p1", { roleIds: ["r1"] })] });

/** The whole role as the service keeps it, projects reduced to what an update carries. */
function wireRole(changes: Record<string, unknown> = {}) {
  const { id: _id, projects, ...rest } = family();
  return {
    ...rest,
    projects: projects.map(({ sortOrder: _s, ...project }) => project),
    ...changes,
  };
}

async function openFamily() {
  const service = fakeRolesService([aRole("r0", { name: "Work" }), family()]);
  const opened = await openScreen("/roles/r1");
  await screen.findByRole("button", { name: "Family" });
  return { service, ...opened };
}

// The first test of the file loads the shell and the screen modules, which takes a while on a busy machine.
describe("role page", { timeout: 20_000 }, () => {
  it("shows the role in the header with a way back, and its name as the document title", async () => {
    const { user, router } = await openFamily();
    const header = headerBar();
    expect(within(header).getByRole("heading", { name: "Family" })).toBeInTheDocument();
    expect(document.title).toBe("Family — Orbela");
    await user.click(within(header).getByRole("link", { name: "Back" }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/roles"));
  });

  it("for an id not in the list says so once loading has ended", async () => {
    const service = fakeRolesService([family()]);
    const release = service.hold("GET");
    await openScreen("/roles/nope");
    expect(await screen.findByText("Loading...")).toBeInTheDocument();
    release();
    expect(await screen.findByText("Select a role to edit")).toBeInTheDocument();
    expect(within(headerBar()).getByRole("heading", { name: "Roles" })).toBeInTheDocument();
    expect(document.title).toBe("Roles — Orbela");
  });

  it.each([
    ["blanks only", "   {Enter}"],
    ["the same name", "Family{Enter}"],
    ["the same name with spaces around", "  Family  {Enter}"],
    ["a new name given up with Escape", "Home{Escape}"],
  ])("renaming to %s sends nothing and shows the old name", async (_what, typed) => {
    const { user, service } = await openFamily();
    await user.click(screen.getByRole("button", { name: "Family" }));
    const field = screen.getByRole("textbox", { name: "Role name" });
    expect(field).toHaveFocus();
    await user.clear(field);
    await user.type(field, typed);
    expect(screen.getByRole("button", { name: "Family" })).toBeInTheDocument();
    expect(service.writes()).toEqual([]);
  });

  it.each([
    ["Enter", "{Enter}"],
    ["leaving the field", "{Tab}"],
  ])("a new name is saved with the whole role on %s", async (_how, keys) => {
    const { user, service } = await openFamily();
    await user.click(screen.getByRole("button", { name: "Family" }));
    const field = screen.getByRole("textbox", { name: "Role name" });
    await user.clear(field);
    await user.type(field, ` Home ${keys}`);
    expect(await screen.findByRole("button", { name: "Home" })).toBeInTheDocument();
    await waitFor(() => expect(service.writes()).toHaveLength(1));
    expect(service.writes()[0]).toMatchObject({ method: "PUT", path: "/roles/r1", body: wireRole({ name: "Home" }) });
  });

  it("two quick edits each send the whole role, the second with the first in it", async () => {
    const { user, service } = await openFamily();
    const release = service.hold("PUT");
    await user.click(screen.getByRole("button", { name: "Family" }));
    await user.type(screen.getByRole("textbox", { name: "Role name" }), "{Control>}a{/Control}Home{Enter}");
    await user.click(screen.getByRole("checkbox", { name: "call mom" }));
    await waitFor(() => expect(service.writes()).toHaveLength(2));
    release();
    expect(service.writes().map((w) => w.body)).toEqual([
      wireRole({ name: "Home" }),
      wireRole({ name: "Home", description: "- [x] call mom" }),
    ]);
  });

  it("the icon picker saves a colour at once and an icon on closing, the badge following", async () => {
    const { user, service } = await openFamily();
    await user.click(screen.getByRole("button", { name: "Choose Icon" }));
    const picker = screen.getByRole("dialog", { name: "Choose Icon" });
    await user.click(within(picker).getByRole("button", { name: "Green" }));
    expect(within(picker).getByRole("button", { name: "Green" })).toHaveAttribute("aria-pressed", "true");
    await user.click(within(picker).getByRole("button", { name: "Sprout" }));
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    await waitFor(() => expect(service.writes()).toHaveLength(2));
    expect(service.writes().map((w) => w.body)).toEqual([
      wireRole({ color: "#bbf7d0" }),
      wireRole({ color: "#bbf7d0", iconName: "sprout" }),
    ]);
    const badge = screen.getByRole("button", { name: "Choose Icon" }).querySelector("[data-slot=role-badge]");
    expect(badge).toHaveAttribute("data-icon", "sprout");
  });

  it("a refused update puts the old name back and reports the failure", async () => {
    const { user, service } = await openFamily();
    service.refuse("PUT");
    // The list fetched again after the failure stays away: the old name comes from the copy kept before the write.
    service.hold("GET");
    await user.click(screen.getByRole("button", { name: "Family" }));
    await user.type(screen.getByRole("textbox", { name: "Role name" }), "{Control>}a{/Control}Home{Enter}");
    const toast = await screen.findByRole("alert");
    expect(within(toast).getByText("Could not save")).toHaveAttribute("title", "Failed to update role");
    expect(screen.getByRole("button", { name: "Family" })).toBeInTheDocument();
  });

  it("deleting asks first, then goes back to the roles once the service has accepted", async () => {
    const { user, service, router } = await openFamily();
    await user.click(screen.getByRole("button", { name: "More" }));
    await user.click(await screen.findByRole("menuitem", { name: "Delete role" }));
    const confirm = screen.getByRole("alertdialog", { name: "Delete Role" });
    expect(confirm).toHaveTextContent('Delete "Family"? This will also remove its goals and projects.');
    const release = service.hold("DELETE");
    await user.click(within(confirm).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(service.writes()).toHaveLength(1));
    expect(router.state.location.pathname).toBe("/roles/r1");
    release();
    await waitFor(() => expect(router.state.location.pathname).toBe("/roles"));
    expect(service.writes()).toMatchObject([{ method: "DELETE", path: "/roles/r1" }]);
    expect(await screen.findByRole("link", { name: "Work" })).toBeInTheDocument();
    expect(screen.queryByRole("link", { name: "Family" })).toBeNull();
  });

  it("a refused delete leaves the user on the role page with the failure reported", async () => {
    const { user, service, router } = await openFamily();
    service.refuse("DELETE");
    await user.click(screen.getByRole("button", { name: "More" }));
    await user.click(await screen.findByRole("menuitem", { name: "Delete role" }));
    await user.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Delete" }));
    const toast = await screen.findByRole("alert");
    expect(within(toast).getByText("Could not save")).toHaveAttribute("title", "Failed to delete role");
    expect(router.state.location.pathname).toBe("/roles/r1");
    expect(screen.getByRole("button", { name: "Family" })).toBeInTheDocument();
  });
});
