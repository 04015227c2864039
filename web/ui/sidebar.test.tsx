import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { Sidebar, SidebarProvider } from "./sidebar";

function renderShell() {
  render(
    <SidebarProvider>
      <Sidebar label="Main" closeLabel="Close">
        <a href="/week">Week</a>
      </Sidebar>
      <main>
        <input aria-label="Title" />
        <textarea aria-label="Notes" />
        <div contentEditable suppressContentEditableWarning aria-label="Text">
          <p>
            <strong>words</strong>
          </p>
        </div>
        <button type="button">Plain</button>
      </main>
    </SidebarProvider>,
  );
}

const shown = () => document.querySelector('nav[aria-label="Main"]')?.getAttribute("aria-hidden") !== "true";

describe("Ctrl+B", () => {
  it.each([
    { where: "a text field", target: () => screen.getByRole("textbox", { name: "Title" }) },
    { where: "a text area", target: () => screen.getByRole("textbox", { name: "Notes" }) },
    { where: "inside an editable text", target: () => screen.getByText("words") },
  ])("in $where keeps its own meaning and leaves the sidebar alone", ({ target }) => {
    renderShell();
    for (const modifier of [{ ctrlKey: true }, { metaKey: true }]) {
      const handled = !fireEvent.keyDown(target(), { key: "b", ...modifier });
      expect(handled).toBe(false);
      expect(shown()).toBe(true);
    }
  });

  it("elsewhere toggles the sidebar and takes the key from the browser", () => {
    renderShell();
    const button = screen.getByRole("button", { name: "Plain" });
    expect(fireEvent.keyDown(button, { key: "b", ctrlKey: true })).toBe(false);
    expect(shown()).toBe(false);
    expect(fireEvent.keyDown(document.body, { key: "B", metaKey: true })).toBe(false);
    expect(shown()).toBe(true);
  });
});
