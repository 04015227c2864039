import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { I18nProvider } from "@/core/i18n";
import type { QuickAddResult } from "@/planning/quick-add";
import { CommandPalette } from "./command-palette";
import type { PaletteEntry } from "./entries";
import type { PaletteRecords } from "./use-palette-entries";

const ENTRIES: PaletteEntry[] = [
  { key: "action:add-task", kind: "action", label: "Add task" },
  { key: "screen:/week", kind: "screen", label: "Calendar" },
  { key: "role:1", kind: "role", label: "Family" },
  { key: "task:1", kind: "task", label: "Plan a family trip" },
];

const RECORDS: PaletteRecords = {
  entries: ENTRIES,
  tasks: [],
  notes: [],
  roles: [],
  named: { roles: [{ id: "1", name: "Family" }], tags: [], projects: [] },
  tasksRead: true,
};

function open() {
  const onRun = vi.fn();
  const onQuickAdd = vi.fn((_: QuickAddResult) => Promise.resolve());
  render(
    <I18nProvider initialLocale="en">
      <CommandPalette open onOpenChange={() => undefined} startText="" records={RECORDS} onRun={onRun} onQuickAdd={onQuickAdd} />
    </I18nProvider>,
  );
  return { onRun, onQuickAdd, user: userEvent.setup(), box: screen.getByRole("combobox", { name: "Search and commands" }) };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2027, 2, 10, 9, 0)); // Wednesday 10 March 2027
});
afterEach(() => vi.useRealTimers());

describe("the command palette", () => {
  it("is a combobox over its results: typing filters, arrows move the active option, Enter opens it", async () => {
    const { user, box, onRun } = open();
    expect(box).toHaveFocus();
    await user.type(box, "fam");
    const list = screen.getByRole("listbox");
    const options = within(list).getAllByRole("option");
    expect(options.map((o) => o.textContent)).toEqual(["FamilyRole", "Plan a family tripTask"]);
    expect(screen.getByRole("status")).toHaveTextContent("2 results");
    expect(box).toHaveAttribute("aria-activedescendant", options[0].id);
    expect(options[0]).toHaveAttribute("aria-selected", "true");
    expect(within(options[1]).getByText("fam").tagName).toBe("MARK");

    await user.keyboard("{ArrowDown}");
    expect(box).toHaveAttribute("aria-activedescendant", options[1].id);
    await user.keyboard("{ArrowDown}"); // wraps round
    expect(box).toHaveAttribute("aria-activedescendant", options[0].id);
    await user.keyboard("{ArrowUp}{Enter}");
    expect(onRun).toHaveBeenCalledWith(ENTRIES[3]);
  });

  it("says when nothing matches", async () => {
    const { user, box } = open();
    await user.type(box, "zzz");
    expect(screen.getByRole("status")).toHaveTextContent("Nothing found");
  });

  it("reads a line after + into removable chips and adds the task with Enter", async () => {
    const { user, box, onQuickAdd } = open();
    await user.type(box, "+Call mom fri 10:00 #fam");
    expect(screen.getByRole("button", { name: "Add “Call mom”" })).toBeInTheDocument();
    const chips = within(screen.getByRole("list", { name: "Understood" }));
    await user.click(chips.getByRole("button", { name: /^Remove Time/ }));
    // the removed time's words are the title's again; the rest stays understood
    expect(screen.getByRole("button", { name: "Add “Call mom 10:00”" })).toBeInTheDocument();
    expect(chips.queryByRole("button", { name: /^Remove Time/ })).toBeNull();
    expect(chips.getByRole("button", { name: "Remove Role Family" })).toBeInTheDocument();
    await user.keyboard("{Enter}");
    expect(onQuickAdd).toHaveBeenCalledTimes(1);
    expect(onQuickAdd.mock.calls[0][0]).toMatchObject({ title: "Call mom 10:00", date: "2027-03-12", time: null, roleIds: ["1"] });
  });

  it("refuses a line with no title and says why", async () => {
    const { user, box, onQuickAdd } = open();
    await user.type(box, "+tomorrow 10:00{Enter}");
    expect(onQuickAdd).not.toHaveBeenCalled();
    expect(screen.getByRole("status")).toHaveTextContent("Give the task a title");
  });

  it("the add-task action turns the field into quick add without closing", async () => {
    const { user, box, onRun } = open();
    await user.type(box, "add task{Enter}");
    expect(onRun).not.toHaveBeenCalled();
    expect(box).toHaveValue("+");
  });
});
