import "./editor-test-dom";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { I18nProvider } from "@/core/i18n";
import { InlineEditArea } from "./inline-edit-area";

// The editor module arrives only when the test lets it.
const editorModule = vi.hoisted(() => {
  let release = () => {};
  const arrived = new Promise<void>((resolve) => {
    release = resolve;
  });
  return { arrived, release: () => release() };
});

vi.mock("./rich-edit-area", async (importOriginal) => {
  await editorModule.arrived;
  return importOriginal();
});

describe("InlineEditArea while the editor is still loading", { timeout: 30_000 }, () => {
  it("keeps every key typed, and the editor takes over the text with the caret where it was", async () => {
    const handlers = { onChange: vi.fn(), onCommit: vi.fn(), onCancel: vi.fn() };
    const ui = (value: string) => (
      <I18nProvider initialLocale="en">
        <InlineEditArea value={value} placeholder="Add a description" {...handlers} />
      </I18nProvider>
    );
    const { rerender } = render(ui("one"));
    const user = userEvent.setup();
    const box = () => screen.getByRole("textbox", { name: "Add a description" });

    // Escape and Control+Enter work before the editor is there.
    await user.click(screen.getByRole("button", { name: "Edit" }));
    expect(box()).toHaveFocus();
    await user.keyboard(" x{Escape}");
    expect(handlers.onCancel).toHaveBeenCalledTimes(1);
    expect(handlers.onChange).toHaveBeenLastCalledWith("one");
    await user.click(screen.getByRole("button", { name: "Edit" }));
    await user.keyboard(" two  {Control>}{Enter}{/Control}");
    expect(handlers.onCommit).toHaveBeenCalledExactlyOnceWith("one two");
    rerender(ui("one two"));

    // Typed at the end and then in the middle; the editor arrives and goes on from there.
    await user.click(screen.getByRole("button", { name: "Edit" }));
    await user.keyboard(" four");
    (box() as HTMLTextAreaElement).setSelectionRange(3, 3);
    await user.keyboard(",");
    expect(handlers.onChange).toHaveBeenLastCalledWith("one, two four");
    editorModule.release();
    await screen.findByRole("toolbar", {}, { timeout: 10_000 });
    await waitFor(() => expect(box()).toHaveFocus());
    expect(box().tagName).not.toBe("TEXTAREA");
    await user.keyboard("!");
    expect(box()).toHaveTextContent(/^one,! two four$/);
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(handlers.onCommit).toHaveBeenLastCalledWith("one,! two four");
  });
});
