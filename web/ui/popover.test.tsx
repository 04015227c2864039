import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { Popover, PopoverContent, PopoverTrigger } from "./popover";

describe("popover", () => {
  it.each([
    { case: "is named after its trigger", label: undefined, name: "Add tag" },
    { case: "takes a name of its own over the trigger's", label: "Tags", name: "Tags" },
  ])("as a dialog $case", async ({ label, name }) => {
    render(
      <Popover>
        <PopoverTrigger asChild>
          <button type="button">Add tag</button>
        </PopoverTrigger>
        <PopoverContent aria-label={label}>
          <input aria-label="Search" />
        </PopoverContent>
      </Popover>,
    );
    await userEvent.setup().click(screen.getByRole("button", { name: "Add tag" }));
    expect(await screen.findByRole("dialog", { name })).toContainElement(screen.getByRole("textbox", { name: "Search" }));
  });
});
