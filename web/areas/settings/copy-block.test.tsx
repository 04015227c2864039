import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { I18nProvider } from "@/core/i18n";
import { CopyBlock } from "./copy-block";

function renderBlock() {
  render(
    <I18nProvider initialLocale="en">
      <CopyBlock text={'export ORBELA_MCP_TOKEN="orb_x"'} />
    </I18nProvider>,
  );
  return screen.getByRole("button", { name: "Copy" });
}

const showsCheck = (button: HTMLElement) => button.querySelector("[data-copied]") !== null;

describe("copy block", () => {
  it("copies its text and shows a check mark for a moment", async () => {
    const user = userEvent.setup();
    const button = renderBlock();
    await user.click(button);
    expect(await navigator.clipboard.readText()).toBe('export ORBELA_MCP_TOKEN="orb_x"');
    expect(showsCheck(button)).toBe(true);
    await waitFor(() => expect(showsCheck(button)).toBe(false), { timeout: 4000 });
  });

  it("a refused clipboard shows nothing", async () => {
    const user = userEvent.setup();
    Object.defineProperty(navigator, "clipboard", {
      configurable: true,
      value: { writeText: () => Promise.reject(new DOMException("denied", "NotAllowedError")) },
    });
    const button = renderBlock();
    await user.click(button);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(showsCheck(button)).toBe(false);
  });
});
