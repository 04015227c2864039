import { screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { resetConnectionStateForTests } from "@/core/api";
import { setOnline } from "@/core/online";
import { setupMockServer } from "@/test/msw";
import { aRole, fakeRolesService } from "./roles-fixtures";
import { headerBar, openScreen } from "./screen-harness";

setupMockServer();

afterEach(() => {
  resetConnectionStateForTests();
  setOnline(true);
});

// The first test of the file loads the shell and the screen modules, which takes a while on a busy machine.
describe("roles screen", { timeout: 20_000 }, () => {
  it("with no roles offers no Add button; the empty block's action creates one with the trimmed name", async () => {
    const service = fakeRolesService([]);
    const { user } = await openScreen("/roles");
    await screen.findByText("No roles yet");
    expect(within(headerBar()).getByRole("heading", { name: "Roles" })).toBeInTheDocument();
    expect(within(headerBar()).queryByRole("button", { name: "Add" })).toBeNull();
    expect(document.title).toBe("Roles — Orbela");

    await user.click(screen.getByRole("button", { name: "Create a role" }));
    const dialog = screen.getByRole("dialog", { name: "New Role" });
    const field = within(dialog).getByRole("textbox", { name: "Role name" });
    expect(field).toHaveFocus();
    await user.type(field, "  Family  {Enter}");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(await screen.findByRole("link", { name: "Family" })).toHaveAttribute("href", "/roles/new-1");
    expect(service.writes()).toEqual([
      {
        method: "POST",
        path: "/roles",
        search: "",
        body: { name: "Family", iconName: "star", color: "#cbd5e1", description: null, projects: [] },
      },
    ]);
    expect(within(headerBar()).getByRole("button", { name: "Add" })).toBeInTheDocument();
  });

  it("a blank name creates nothing and keeps the dialog open; Cancel closes it", async () => {
    const service = fakeRolesService([aRole("r1", { name: "Work" })]);
    const { user } = await openScreen("/roles");
    await user.click(await within(headerBar()).findByRole("button", { name: "Add" }));
    const dialog = screen.getByRole("dialog", { name: "New Role" });
    await user.type(within(dialog).getByRole("textbox", { name: "Role name" }), "   ");
    await user.click(within(dialog).getByRole("button", { name: "Create" }));
    expect(screen.getByRole("dialog", { name: "New Role" })).toBeInTheDocument();
    await user.click(within(dialog).getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(service.writes()).toEqual([]);
  });

  it("shows the roles in the service's order, each card leading to its page with its description or the prompt", async () => {
    fakeRolesService([
      aRole("r2", { name: "Work", description: "Ship **one** thing" }),
      aRole("r1", { name: "Family", description: "- [ ] call mom" }),
      aRole("r3", { name: "Health", description: "   " }),
    ]);
    const { user, router } = await openScreen("/roles");
    const cards = await screen.findAllByRole("article");
    expect(cards.map((card) => within(card).getByRole("link").textContent)).toEqual(["Work", "Family", "Health"]);
    expect(within(cards[0]).getByText("one").tagName).toBe("STRONG");
    expect(within(cards[1]).getByRole("checkbox")).toBeDisabled();
    expect(within(cards[2]).getByText("What matters in this role? That is what motivates")).toBeInTheDocument();
    await user.click(within(cards[1]).getByRole("link", { name: "Family" }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/roles/r1"));
  });

  it("says it is loading until the list arrives", async () => {
    const service = fakeRolesService([aRole("r1", { name: "Work" })]);
    const release = service.hold("GET");
    await openScreen("/roles");
    expect(await screen.findByText("Loading...")).toBeInTheDocument();
    release();
    expect(await screen.findByRole("link", { name: "Work" })).toBeInTheDocument();
    expect(screen.queryByText("Loading...")).toBeNull();
  });
});
