import { DndContext } from "@dnd-kit/core";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { I18nProvider } from "@/core/i18n";
import { AllDayCell } from "./all-day-row";
import type { WeekItem } from "./layout";
import { aBinding, aTask } from "./week-fixtures";

const DAY = new Date(2026, 2, 9);

function items(n: number): WeekItem[] {
  return Array.from({ length: n }, (_, i) => ({ task: aTask(`t${i}`, { text: `Task ${i}` }), binding: aBinding("2026-03-09", null, 0), day: 0 }));
}

function cell(taskCount: number, dateTitles: string[] = [], onPlace: ((day: number) => void) | null = null) {
  const dates = dateTitles.map((title) => (
    <button key={title} type="button">
      {title}
    </button>
  ));
  render(
    <I18nProvider initialLocale="en">
      <DndContext>
        <AllDayCell
          day={0}
          date={DAY}
          items={items(taskCount)}
          dates={dates}
          roleColors={new Map()}
          widthPercent={100}
          isToday={false}
          isWeekend={false}
          label="Monday, All day"
          blockLabel={(item) => item.task.text}
          onOpen={() => undefined}
          onPlace={onPlace}
        />
      </DndContext>
    </I18nProvider>,
  );
  return screen.getByRole("group", { name: "Monday, All day" });
}

const shownTexts = (group: HTMLElement) =>
  within(group)
    .getAllByRole("button")
    .map((b) => b.textContent);

describe("a crowded all-day cell", () => {
  it.each([
    { name: "three items all show", tasks: 3, dates: [], shown: ["Task 0", "Task 1", "Task 2"] },
    { name: "four fold to two and the rest behind +2 more", tasks: 4, dates: [], shown: ["Task 0", "Task 1", "+2 more"] },
    { name: "dates come first and count", tasks: 5, dates: ["Anna"], shown: ["Anna", "Task 0", "+4 more"] },
  ])("$name", ({ tasks, dates, shown }) => {
    expect(shownTexts(cell(tasks, dates))).toEqual(shown);
  });

  it("reveals the rest from the keyboard, says it is expanded, and folds back; a placing click is not taken", async () => {
    const user = userEvent.setup();
    const onPlace = vi.fn();
    const group = cell(6, ["Anna"], onPlace);
    const more = within(group).getByRole("button", { name: "+5 more" });
    expect(more).toHaveAttribute("aria-expanded", "false");
    more.focus();
    await user.keyboard("[Enter]");
    expect(shownTexts(group)).toEqual(["Anna", "Task 0", "Task 1", "Task 2", "Task 3", "Task 4", "Task 5", "Show fewer"]);
    const fewer = within(group).getByRole("button", { name: "Show fewer" });
    expect(fewer).toHaveAttribute("aria-expanded", "true");
    expect(fewer).toHaveFocus();
    await user.click(fewer);
    expect(shownTexts(group)).toEqual(["Anna", "Task 0", "+5 more"]);
    expect(onPlace).not.toHaveBeenCalled();
  });
});
