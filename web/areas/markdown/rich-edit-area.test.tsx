import "./editor-test-dom";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Editor } from "@tiptap/react";
import { describe, expect, it, vi } from "vitest";
import { I18nProvider } from "@/core/i18n";
import { RichEditArea, type RichEditAreaProps } from "./rich-edit-area";
import { isInRichEditArea } from "./rich-edit-target";

/** Renders the editor and waits until it has taken the focus (it does so just after mounting). */
async function setup(props: Partial<RichEditAreaProps> = {}) {
  const handlers = { onChange: vi.fn(), onCommit: vi.fn(), onCancel: vi.fn() };
  const view = render(
    <I18nProvider initialLocale="en">
      <RichEditArea value="hello" placeholder="Write here" {...handlers} {...props} />
    </I18nProvider>,
  );
  const box = screen.getByRole("textbox", { name: "Write here" });
  const editor = (box as HTMLElement & { editor: Editor }).editor;
  await waitFor(() => expect(box).toHaveFocus(), { timeout: 5000 });
  return { ...handlers, ...view, box, editor, user: userEvent.setup() };
}

const lastChange = (onChange: ReturnType<typeof vi.fn>) => onChange.mock.calls.at(-1)?.[0];

describe("RichEditArea", { timeout: 30_000 }, () => {
  it("takes the focus with the cursor at the end and hands out Markdown after each change", async () => {
    const { editor, user, onChange } = await setup({ value: "[ ] milk" });
    expect(editor.state.selection.from).toBe(editor.state.doc.content.size - 3);
    await user.keyboard("s");
    expect(lastChange(onChange)).toBe("- [ ] milks");
  });

  it("names its toolbar buttons and shows which formatting is on", async () => {
    const { user, editor } = await setup({ value: "**strong** [a](https://a.example)" });
    for (const name of ["Bold", "Italic", "Checklist", "Link", "Cancel", "Save"]) {
      expect(screen.getByRole("button", { name })).toBeInTheDocument();
    }
    editor.commands.setTextSelection(3);
    await waitFor(() => expect(screen.getByRole("button", { name: "Bold" })).toHaveAttribute("aria-pressed", "true"));
    expect(screen.getByRole("button", { name: "Link" })).toHaveAttribute("aria-pressed", "false");
    await user.click(screen.getByRole("button", { name: "Italic" }));
    expect(screen.getByRole("button", { name: "Italic" })).toHaveAttribute("aria-pressed", "true");
  });

  it("keeps the focus in the text when a toolbar button is clicked", async () => {
    const { box, user, onCommit, onChange } = await setup({ value: "task" });
    await user.click(screen.getByRole("button", { name: "Checklist" }));
    expect(box).toHaveFocus();
    expect(lastChange(onChange)).toBe("- [ ] task");
    expect(onCommit).not.toHaveBeenCalled();
  });

  it.each([
    ["Escape", "{Escape}", "onCancel"],
    ["Control+Enter", "{Control>}{Enter}{/Control}", "onCommit"],
    ["Meta+Enter", "{Meta>}{Enter}{/Meta}", "onCommit"],
  ] as const)("%s calls its handler", async (_name, keys, handler) => {
    const result = await setup();
    await result.user.keyboard(keys);
    expect(result[handler]).toHaveBeenCalledTimes(1);
    if (handler === "onCommit") expect(result.onCommit).toHaveBeenCalledWith("hello");
    expect(result.box).toHaveTextContent(/^hello$/);
  });

  it("typing at the end of a text that closes with a table keeps the table", async () => {
    const { user, onChange } = await setup({ value: "intro\n\n| a |\n|---|\n| 1 |" });
    await user.keyboard("z");
    expect(lastChange(onChange)).toBe("introz\n\n| a |\n|---|\n| 1 |");
  });

  it.each([
    ["a code block", "intro\n\n```\ncode\n```"],
    ["a kept table", "intro\n\n| a |\n|---|\n| 1 |"],
    ["a rule", "intro\n\n---"],
  ])("Control+End when the text closes with %s opens a paragraph after it", async (_name, value) => {
    const { user, onChange } = await setup({ value });
    await user.keyboard("{Control>}{End}{/Control}next");
    expect(lastChange(onChange)).toBe(`${value}\n\nnext`);
  });

  it("tells events from inside the editor from others", async () => {
    const { box } = await setup();
    expect(isInRichEditArea(box)).toBe(true);
    expect(isInRichEditArea(screen.getByRole("button", { name: "Save" }))).toBe(true);
    expect(isInRichEditArea(document.body)).toBe(false);
    expect(isInRichEditArea(null)).toBe(false);
  });

  it("save and cancel buttons call the commit and cancel handlers", async () => {
    const { user, onCommit, onCancel } = await setup({ value: "one\ntwo" });
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(onCommit).toHaveBeenCalledWith("one\ntwo");
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  describe("link field", () => {
    it.each([
      ["an address without a scheme gets https", "example.com/a", "hello https://example.com/a"],
      ["a mail address with its scheme is stored as typed", "mailto:me@example.com", "hello [mailto:me@example.com](mailto:me@example.com)"],
    ])("%s, inserted as linked text at the cursor", async (_name, typed, written) => {
      const { box, user, onChange } = await setup();
      await user.keyboard(" ");
      await user.click(screen.getByRole("button", { name: "Link" }));
      const field = screen.getByRole("textbox", { name: "Link" });
      expect(field).toHaveFocus();
      expect(field).toHaveAttribute("placeholder", "https://…");
      await user.type(field, `  ${typed} {Enter}`);
      expect(lastChange(onChange)).toBe(written);
      expect(screen.queryByRole("textbox", { name: "Link" })).not.toBeInTheDocument();
      expect(box).toHaveFocus();
    });

    it("leaves what is typed after an inserted link out of it", async () => {
      const { user, onChange } = await setup();
      await user.click(screen.getByRole("button", { name: "Link" }));
      await user.type(screen.getByRole("textbox", { name: "Link" }), "example.com{Enter}");
      await user.keyboard("x");
      expect(lastChange(onChange)).toBe("hello<https://example.com>x");
    });

    it("links the selection, and unlinks the whole link from inside it", async () => {
      const { user, editor, onChange } = await setup({ value: "see the site" });
      editor.commands.setTextSelection({ from: 9, to: 13 });
      await user.click(screen.getByRole("button", { name: "Link" }));
      await user.type(screen.getByRole("textbox", { name: "Link" }), "example.com");
      await user.click(screen.getByRole("button", { name: "Link" }));
      expect(lastChange(onChange)).toBe("see the [site](https://example.com)");

      editor.commands.setTextSelection(10);
      await waitFor(() => expect(screen.getByRole("button", { name: "Link" })).toHaveAttribute("aria-pressed", "true"));
      await user.click(screen.getByRole("button", { name: "Link" }));
      expect(lastChange(onChange)).toBe("see the site");
    });

    it("Escape closes the field without cancelling the editor; an empty address just closes it", async () => {
      const { box, user, onCancel, onChange } = await setup();
      await user.click(screen.getByRole("button", { name: "Link" }));
      expect(isInRichEditArea(screen.getByRole("textbox", { name: "Link" }))).toBe(true);
      await user.keyboard("{Escape}");
      expect(screen.queryByRole("textbox", { name: "Link" })).not.toBeInTheDocument();
      expect(onCancel).not.toHaveBeenCalled();
      expect(box).toHaveFocus();

      await user.click(screen.getByRole("button", { name: "Link" }));
      await user.type(screen.getByRole("textbox", { name: "Link" }), "   {Enter}");
      expect(screen.queryByRole("textbox", { name: "Link" })).not.toBeInTheDocument();
      expect(box).toHaveFocus();
      expect(onChange).not.toHaveBeenCalled();
    });

    it("refuses script addresses", async () => {
      const { user, onChange } = await setup();
      await user.click(screen.getByRole("button", { name: "Link" }));
      await user.type(screen.getByRole("textbox", { name: "Link" }), "javascript:alert(1){Enter}");
      expect(onChange).not.toHaveBeenCalled();
    });
  });

  it("replaces its contents when the value changes from outside, but not for its own changes", async () => {
    const onChange = vi.fn();
    const Host = ({ value }: { value: string }) => (
      <I18nProvider initialLocale="en">
        <RichEditArea value={value} placeholder="Write here" onChange={onChange} />
      </I18nProvider>
    );
    const { rerender } = render(<Host value="first" />);
    const box = screen.getByRole("textbox", { name: "Write here" });
    await waitFor(() => expect(box).toHaveFocus(), { timeout: 5000 });
    await userEvent.keyboard("!");
    rerender(<Host value={lastChange(onChange)} />);
    expect(box).toHaveTextContent("first!");
    rerender(<Host value="- [x] second" />);
    expect(screen.getByRole("checkbox", { name: "second" })).toBeChecked();
    expect(onChange).toHaveBeenCalledTimes(1);
  });
});
