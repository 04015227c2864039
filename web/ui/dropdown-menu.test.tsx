import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { Dialog, DialogContent, DialogTitle } from "./dialog";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "./dropdown-menu";

function Page({ open, modal, inDialog = false }: { open: boolean; modal?: boolean; inDialog?: boolean }) {
  const menu = (
    <DropdownMenu open={open} modal={modal}>
      <DropdownMenuTrigger>Actions</DropdownMenuTrigger>
      <DropdownMenuContent>
        <DropdownMenuItem>Rename</DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
  return (
    <>
      <nav aria-label="Main">
        <a href="/week">Week</a>
      </nav>
      <main>{inDialog ? <div role="dialog" aria-label="Edit">{menu}</div> : menu}</main>
    </>
  );
}

describe("drop-down menu", () => {
  it.each([
    { case: "a page's menu is mounted in the trigger's landmark", inDialog: false, home: "main" },
    { case: "a dialog's menu is mounted in the body", inDialog: true, home: "body" },
  ])("$case", async ({ inDialog, home }) => {
    render(<Page open inDialog={inDialog} />);
    const menu = await screen.findByRole("menu");
    expect(menu.closest("main, body")?.tagName.toLowerCase()).toBe(home);
    // Nothing else is hidden from assistive technology.
    expect(document.querySelector("[aria-hidden=true]")).toBeNull();
  });

  it("a modal menu makes what it hides inert while open, and gives it back on closing", async () => {
    const view = render(<Page open modal />);
    await screen.findByRole("menu");
    const nav = document.querySelector("nav")!;
    expect(nav.inert).toBe(true);
    expect(screen.getByRole("menuitem", { name: "Rename" }).closest("[inert]")).toBeNull();
    view.rerender(<Page open={false} modal />);
    expect(screen.queryByRole("menu")).toBeNull();
    expect(nav.inert).toBe(false);
  });

  it("inside a dialog is modal by default and floats in the body, the page left as the dialog made it", async () => {
    const Editor = ({ menuOpen }: { menuOpen: boolean }) => (
      <Dialog open>
        <DialogContent closeLabel="Close" aria-describedby={undefined}>
          <DialogTitle>Edit</DialogTitle>
          <DropdownMenu open={menuOpen}>
            <DropdownMenuTrigger>Actions</DropdownMenuTrigger>
            <DropdownMenuContent>
              <DropdownMenuItem>Rename</DropdownMenuItem>
            </DropdownMenuContent>
          </DropdownMenu>
        </DialogContent>
      </Dialog>
    );
    const view = render(<Editor menuOpen={false} />);
    await screen.findByRole("dialog", { name: "Edit" });
    view.rerender(<Editor menuOpen />);
    const menu = await screen.findByRole("menu");
    expect(menu.closest("[role=dialog]")).toBeNull();
    // Radix hides the dialog behind a modal menu; nothing is made inert.
    expect(screen.getByRole("dialog", { hidden: true }).closest("[aria-hidden=true]")).not.toBeNull();
    expect(document.querySelector("[inert]")).toBeNull();
  });
});
