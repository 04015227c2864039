import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { I18nProvider } from "@/core/i18n";
import { IconPicker } from "./icon-picker";
import { ROLE_ICON_NAMES } from "./role-icons";

function Harness({ color, onColorChange, onIconChange }: { color: string; onColorChange: (c: string) => void; onIconChange: (i: string) => void }) {
  const [open, setOpen] = useState(true);
  return (
    <I18nProvider initialLocale="en">
      <IconPicker open={open} onOpenChange={setOpen} iconName="heart" color={color} onColorChange={onColorChange} onIconChange={onIconChange} />
    </I18nProvider>
  );
}

function setup(color = "#fed7aa") {
  const onColorChange = vi.fn();
  const onIconChange = vi.fn();
  render(<Harness color={color} onColorChange={onColorChange} onIconChange={onIconChange} />);
  return { user: userEvent.setup(), onColorChange, onIconChange, dialog: screen.getByRole("dialog", { name: "Choose Icon" }) };
}

describe("IconPicker", () => {
  it("offers the palette and the icons in table order, the current ones marked", () => {
    const { dialog } = setup();
    const buttons = within(dialog).getAllByRole("button").filter((b) => b.getAttribute("aria-pressed") !== null);
    expect(buttons.map((b) => b.getAttribute("aria-label"))).toEqual([
      "#cbd5e1", "#fecaca", "#fed7aa", "#fef08a", "#bbf7d0", "#99f6e4", "#bfdbfe", "#ddd6fe", "#fbcfe8", "#e5e7eb",
      ...ROLE_ICON_NAMES,
    ]);
    expect(buttons.filter((b) => b.getAttribute("aria-pressed") === "true").map((b) => b.getAttribute("aria-label"))).toEqual([
      "#fed7aa",
      "heart",
    ]);
  });

  it.each([
    ["", "#cbd5e1"],
    ["#FECACA", "#fecaca"],
  ])("the colour %j marks the swatch %s", (color, marked) => {
    const { dialog } = setup(color);
    expect(within(dialog).getByRole("button", { name: marked })).toHaveAttribute("aria-pressed", "true");
  });

  it("a swatch saves the colour and leaves the dialog open", async () => {
    const { user, dialog, onColorChange, onIconChange } = setup();
    await user.click(within(dialog).getByRole("button", { name: "#99f6e4" }));
    expect(onColorChange).toHaveBeenCalledWith("#99f6e4");
    expect(onIconChange).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog", { name: "Choose Icon" })).toBeInTheDocument();
  });

  it("an icon saves the icon and closes the dialog", async () => {
    const { user, dialog, onIconChange } = setup();
    await user.click(within(dialog).getByRole("button", { name: "piggy-bank" }));
    expect(onIconChange).toHaveBeenCalledWith("piggy-bank");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });
});
