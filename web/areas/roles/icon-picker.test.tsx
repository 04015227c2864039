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
    // Named in words from the catalogue, never by a colour code or a glyph's file name.
    const names = buttons.map((b) => b.getAttribute("aria-label"));
    expect(names.slice(0, 10)).toEqual(["Grey", "Red", "Orange", "Yellow", "Green", "Teal", "Blue", "Violet", "Pink", "Light grey"]);
    expect(names.slice(10, 17)).toEqual(["Person", "Baby", "Heart", "People", "Code", "Star", "Briefcase"]);
    expect(names).toHaveLength(10 + ROLE_ICON_NAMES.length);
    expect(new Set(names).size).toBe(names.length);
    for (const name of names) expect(name).toMatch(/^[A-Z][a-z]+( [a-z]+)?$/);
    expect(buttons.filter((b) => b.getAttribute("aria-pressed") === "true").map((b) => b.getAttribute("aria-label"))).toEqual([
      "Orange",
      "Heart",
    ]);
  });

  it.each([
    ["", "Grey"],
    ["#FECACA", "Red"],
  ])("the colour %j marks the swatch %s", (color, marked) => {
    const { dialog } = setup(color);
    expect(within(dialog).getByRole("button", { name: marked })).toHaveAttribute("aria-pressed", "true");
  });

  it("a swatch saves the colour and leaves the dialog open", async () => {
    const { user, dialog, onColorChange, onIconChange } = setup();
    await user.click(within(dialog).getByRole("button", { name: "Teal" }));
    expect(onColorChange).toHaveBeenCalledWith("#99f6e4");
    expect(onIconChange).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog", { name: "Choose Icon" })).toBeInTheDocument();
  });

  it("an icon saves the icon and closes the dialog", async () => {
    const { user, dialog, onIconChange } = setup();
    await user.click(within(dialog).getByRole("button", { name: "Piggy bank" }));
    expect(onIconChange).toHaveBeenCalledWith("piggy-bank");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });
});
