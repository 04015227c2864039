import "./editor-test-dom";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { StrictMode } from "react";
import { describe, expect, it, vi } from "vitest";
import { I18nProvider } from "@/core/i18n";
import { InlineEditArea, type InlineEditAreaProps } from "./inline-edit-area";

function setup(props: Partial<InlineEditAreaProps> = {}) {
  const handlers = { onChange: vi.fn(), onCommit: vi.fn(), onCancel: vi.fn() };
  const ui = (extra: Partial<InlineEditAreaProps>) => (
    <I18nProvider initialLocale="en">
      <InlineEditArea value="hello" placeholder="Add a description" {...handlers} {...props} {...extra} />
      <button type="button">elsewhere</button>
    </I18nProvider>
  );
  const view = render(ui({}));
  return { ...handlers, user: userEvent.setup(), rerender: (extra: Partial<InlineEditAreaProps>) => view.rerender(ui(extra)) };
}

/** Switches to editing and waits for the lazily loaded editor to take the focus. */
async function edit(user: ReturnType<typeof userEvent.setup>): Promise<HTMLElement> {
  await user.click(screen.getByRole("button", { name: "Edit" }));
  return waitForEditor();
}

/** The rich-text editor, not the plain box that takes the keys until it is ready, once it has the focus. */
async function waitForEditor(): Promise<HTMLElement> {
  await screen.findByRole("toolbar", {}, { timeout: 10000 });
  const box = screen.getByRole("textbox", { name: "Add a description" });
  await waitFor(() => expect(box).toHaveFocus(), { timeout: 5000 });
  return box;
}

const editorGone = () => expect(screen.queryByRole("textbox", { name: "Add a description" })).not.toBeInTheDocument();

describe("InlineEditArea", { timeout: 30_000 }, () => {
  it("shows the text rendered, or the placeholder when there is none", () => {
    setup({ value: "**bold** text" });
    expect(screen.getByText("bold").tagName).toBe("STRONG");
    expect(screen.getByRole("button", { name: "Edit" })).toHaveAttribute("title", "Edit");
  });

  it.each([null, "", "  \n"])("shows the placeholder for %j", (value) => {
    setup({ value });
    expect(screen.getByText("Add a description")).toBeInTheDocument();
  });

  it("ticking a box in the display commits the changed text at once", async () => {
    const { user, onCommit } = setup({ value: "[ ] milk\n- [ ] bread" });
    await user.click(screen.getByRole("checkbox", { name: "bread" }));
    expect(onCommit).toHaveBeenCalledWith("[ ] milk\n- [x] bread");
  });

  it("commits the trimmed text with the save button and returns to display", async () => {
    const { user, onCommit, onChange, onCancel } = setup();
    await edit(user);
    await user.keyboard(" world  ");
    expect(onChange).toHaveBeenLastCalledWith("hello world  ");
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(onCommit).toHaveBeenCalledExactlyOnceWith("hello world");
    expect(onCancel).not.toHaveBeenCalled();
    editorGone();
  });

  it("commits when the focus leaves the box, but not for toolbar clicks", async () => {
    const { user, onCommit } = setup();
    const box = await edit(user);
    await user.keyboard("!");
    await user.click(screen.getByRole("button", { name: "Bold" }));
    await user.click(screen.getByRole("button", { name: "Link" }));
    await user.keyboard("{Escape}");
    expect(box).toHaveFocus();
    expect(onCommit).not.toHaveBeenCalled();
    await user.click(screen.getByRole("button", { name: "elsewhere" }));
    expect(onCommit).toHaveBeenCalledExactlyOnceWith("hello!");
    editorGone();
  });

  it("leaving the box by a press elsewhere commits at once, but keeps the box until the press is released", async () => {
    const { user, onCommit } = setup();
    await edit(user);
    await user.keyboard("!");
    const elsewhere = screen.getByRole("button", { name: "elsewhere" });
    await user.pointer({ keys: "[MouseLeft>]", target: elsewhere });
    expect(onCommit).toHaveBeenCalledExactlyOnceWith("hello!");
    expect(screen.getByRole("textbox", { name: "Add a description" })).toBeInTheDocument();
    await user.pointer({ keys: "[/MouseLeft]", target: elsewhere });
    await waitFor(editorGone);
    expect(onCommit).toHaveBeenCalledTimes(1);
  });

  it("Control+Enter commits", async () => {
    const { user, onCommit } = setup();
    await edit(user);
    await user.keyboard("?{Control>}{Enter}{/Control}");
    expect(onCommit).toHaveBeenCalledExactlyOnceWith("hello?");
    editorGone();
  });

  it("an emptied text is committed as null", async () => {
    const { user, onCommit } = setup();
    await edit(user);
    await user.keyboard("{Backspace>5/}");
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(onCommit).toHaveBeenCalledExactlyOnceWith(null);
  });

  it("an unchanged text calls no save, only the cancel handler", async () => {
    const { user, onCommit, onCancel } = setup({ value: "[ ] as stored" });
    await edit(user);
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(onCommit).not.toHaveBeenCalled();
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("checkbox", { name: "as stored" })).toBeInTheDocument();
  });

  it.each([
    ["Escape", async (user: ReturnType<typeof userEvent.setup>) => user.keyboard("{Escape}")],
    ["the cancel button", async (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole("button", { name: "Cancel" }))],
  ])("%s restores the text", async (_name, cancel) => {
    const { user, onCommit, onCancel, onChange } = setup();
    await edit(user);
    await user.keyboard(" changed");
    await cancel(user);
    expect(onChange).toHaveBeenLastCalledWith("hello");
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(onCommit).not.toHaveBeenCalled();
    expect(screen.getByText("hello")).toBeInTheDocument();
    const box = await edit(user);
    expect(box).toHaveTextContent(/^hello$/);
  });

  it("starts editing when forced, and again whenever the flag becomes set", async () => {
    const { user, rerender } = setup({ forceEdit: true });
    await waitForEditor();
    await user.keyboard("{Escape}");
    editorGone();
    rerender({ forceEdit: false });
    editorGone();
    rerender({ forceEdit: true });
    await waitForEditor();
  });

  it("the editor takes over under the development double render too", async () => {
    render(
      <StrictMode>
        <I18nProvider initialLocale="en">
          <InlineEditArea value="" placeholder="Add a description" forceEdit onCommit={vi.fn()} />
        </I18nProvider>
      </StrictMode>,
    );
    const user = userEvent.setup();
    await user.keyboard("ab");
    const box = await waitForEditor();
    await user.keyboard("c");
    expect(box).toHaveTextContent(/^abc$/);
  });

  it("follows a value changed from outside", async () => {
    const { user, rerender } = setup({ value: "first" });
    rerender({ value: "second" });
    expect(screen.getByText("second")).toBeInTheDocument();
    const box = await edit(user);
    rerender({ value: "third" });
    await waitFor(() => expect(box).toHaveTextContent(/^third$/));
  });
});
