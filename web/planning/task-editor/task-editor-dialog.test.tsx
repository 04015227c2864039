import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { BottomStack } from "@/core/bottom-stack";
import { I18nProvider } from "@/core/i18n";
import { RepeatKind, TaskFlag, type BindingRepeat, type CalendarBinding, type Task } from "@/planning/tasks";
import type { ScopeRole } from "@/planning/scope-picker";
import { clockStoppedAt } from "@/test/clock";
import { aTask as aRoleTask } from "@/test/tasks";
import { TaskEditorDialog } from "./task-editor-dialog";
import type { TaskEditorDialogProps } from "./types";

// The description's rich-text editor measures boxes, which jsdom does not do: every box measures as empty.
for (const proto of [Range.prototype, Element.prototype, Text.prototype] as object[]) {
  const target = proto as { getClientRects?: unknown; getBoundingClientRect?: unknown };
  target.getClientRects ??= () => Object.assign([] as unknown as DOMRectList, { item: () => null });
  target.getBoundingClientRect ??= () => new DOMRect(0, 0, 0, 0);
}
document.elementFromPoint ??= () => null;

// The fixtures are dated March 2026, and labels drop the year of the current one: the clock stands there.
clockStoppedAt(new Date(2026, 2, 10, 12));

// Interaction tests render whole dialogs; on a busy machine the first of a file also loads them.
const SLOW = { timeout: 30_000 };

function aTask(extra: Partial<Task> = {}): Task {
  return aRoleTask({ roleIds: ["r1"], lifeRoleId: "r1", ...extra });
}

function aBinding(extra: Partial<CalendarBinding> = {}): CalendarBinding {
  return {
    id: "b1",
    date: "2026-03-11",
    time: "10:00",
    durationMinutes: 75,
    reminderMinutes: null,
    completed: false,
    repeatId: null,
    isVirtual: false,
    ...extra,
  };
}

const WEEKLY: BindingRepeat = {
  id: "r1",
  kind: RepeatKind.Weekly,
  days: 1,
  dayOfMonth: null,
  timeOfDay: "07:00",
  durationMinutes: 30,
  reminderMinutes: null,
  untilDate: null,
  showMissed: false,
  showInPlan: true,
};

const ROLES: ScopeRole[] = [
  {
    id: "r1",
    name: "Home",
    iconName: "house",
    color: "#fca5a5",
    projects: [
      { id: "p1", name: "Kitchen", roleIds: ["r1"], isPaused: false, completedAt: null },
      { id: "p2", name: "Garden", roleIds: ["r1", "r2"], isPaused: true, completedAt: null },
    ],
  },
  { id: "r2", name: "Work", iconName: "briefcase", color: "#93c5fd", projects: [] },
];

function setup(props: Partial<TaskEditorDialogProps> = {}) {
  const handlers = {
    onClose: vi.fn(),
    onChangeTask: vi.fn(),
    onDeleteTask: vi.fn(),
    onToCalendar: vi.fn(),
    onChangeBinding: vi.fn(),
    onDeleteBinding: vi.fn(),
    onAddRepeat: vi.fn(),
    onChangeRepeat: vi.fn(),
    onDeleteRepeat: vi.fn(),
    onGoTo: vi.fn(),
  };
  const ui = (extra: Partial<TaskEditorDialogProps>) => (
    <I18nProvider initialLocale="en">
      <TaskEditorDialog task={aTask()} roles={ROLES} {...handlers} {...props} {...extra} />
    </I18nProvider>
  );
  const view = render(ui({}));
  return { ...handlers, user: userEvent.setup(), rerender: (extra: Partial<TaskEditorDialogProps>) => view.rerender(ui(extra)) };
}

const editor = () => screen.getByRole("dialog", { name: "Call the plumber" });

async function openAddMenu(user: ReturnType<typeof userEvent.setup>, command: string) {
  await user.click(screen.getByRole("button", { name: "Add..." }));
  await user.click(await screen.findByRole("menuitem", { name: command }));
}

describe("TaskEditorDialog title row", SLOW, () => {
  it.each([
    ["a blank title", "   ", null],
    ["the same title", "Call the plumber ", null],
    ["a new title", "  Call the electrician  ", "Call the electrician"],
  ])("leaving the title with %s", async (_, typed, sent) => {
    const { user, onChangeTask } = setup();
    await user.click(within(editor()).getByRole("button", { name: "Call the plumber" }));
    const box = screen.getByRole("textbox", { name: "What needs to be done?" });
    await user.clear(box);
    await user.type(box, typed);
    await user.tab();
    if (sent) expect(onChangeTask).toHaveBeenCalledWith({ text: sent });
    else expect(onChangeTask).not.toHaveBeenCalled();
    expect(screen.queryByRole("textbox", { name: "What needs to be done?" })).not.toBeInTheDocument();
  });

  it("Escape in the title restores it and keeps the editor open", async () => {
    const { user, onChangeTask, onClose } = setup();
    await user.click(within(editor()).getByRole("button", { name: "Call the plumber" }));
    await user.type(screen.getByRole("textbox", { name: "What needs to be done?" }), " now");
    await user.keyboard("{Escape}");
    expect(onChangeTask).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    expect(within(editor()).getByRole("button", { name: "Call the plumber" })).toBeInTheDocument();
  });

  it("a plain task has a done check; the menu deletes it", async () => {
    const { user, onChangeTask, onDeleteTask } = setup();
    await user.click(screen.getByRole("button", { name: "Complete task" }));
    expect(onChangeTask).toHaveBeenCalledWith({ done: true });
    await user.click(screen.getByRole("button", { name: "More" }));
    expect(screen.queryByRole("menuitem", { name: "Complete task" })).not.toBeInTheDocument();
    await user.click(screen.getByRole("menuitem", { name: "Delete" }));
    expect(onDeleteTask).toHaveBeenCalled();
  });

  it.each([
    ["a tracker", { flags: TaskFlag.RegularTarget, targetCount: 3 }, "Complete task", true],
    ["a done task with rules", { bindingRepeats: [WEEKLY], done: true, closedAt: "2026-03-02" }, "Reopen task", false],
  ])("%s has no check button; its menu completes or reopens it", async (_, extra, command, done) => {
    const { user, onChangeTask } = setup({ task: aTask(extra) });
    expect(screen.queryByRole("button", { name: /Complete task|Reopen task/ })).not.toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "More" }));
    await user.click(screen.getByRole("menuitem", { name: command }));
    expect(onChangeTask).toHaveBeenCalledWith({ done });
  });
});

describe("TaskEditorDialog closing", SLOW, () => {
  it("Escape closes the editor when none of its dialogs is open", async () => {
    const { user, onClose } = setup();
    await user.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("Escape in the description throws the typed text away and keeps the editor open", async () => {
    const { user, onChangeTask, onClose } = setup({ task: aTask({ description: "notes" }) });
    await user.click(within(editor()).getByRole("button", { name: "Edit" }));
    const box = await screen.findByRole("textbox", { name: "Description" }, { timeout: 10_000 });
    await vi.waitFor(() => expect(box).toHaveFocus(), { timeout: 5000 });
    await user.keyboard(" to drop");
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("textbox", { name: "Description" })).not.toBeInTheDocument();
    await user.click(within(editor()).getByRole("button", { name: "Add..." }));
    expect(onChangeTask).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it("Escape in an open sub-dialog closes only that dialog", async () => {
    const { user, onClose } = setup();
    await openAddMenu(user, "Deadline");
    expect(await screen.findByRole("dialog", { name: "Deadline" })).toBeInTheDocument();
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog", { name: "Deadline" })).not.toBeInTheDocument();
    expect(onClose).not.toHaveBeenCalled();
    await user.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("a press on a toast leaves the editor and its open dialog open; a press elsewhere still closes them", async () => {
    const { onClose } = setup();
    render(
      <>
        <p>Behind</p>
        <BottomStack>
          <button type="button">Retry</button>
        </BottomStack>
      </>,
    );
    // jsdom has no style sheet, so the stack's own pointer-events rule is not seen under the modal editor.
    const user = userEvent.setup({ pointerEventsCheck: 0 });
    await openAddMenu(user, "Deadline");
    await screen.findByRole("dialog", { name: "Deadline" });

    await user.click(screen.getByRole("button", { name: "Retry" }));
    expect(screen.getByRole("dialog", { name: "Deadline" })).toBeInTheDocument();
    await user.click(screen.getByText("Behind"));
    expect(screen.queryByRole("dialog", { name: "Deadline" })).not.toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: "Retry" }));
    expect(onClose).not.toHaveBeenCalled();
    await user.click(screen.getByText("Behind"));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe("TaskEditorDialog priority and scope", SLOW, () => {
  it("sets the priority from its menu", async () => {
    const { user, onChangeTask } = setup();
    await user.click(screen.getByRole("button", { name: "Priority: Normal" }));
    await user.click(screen.getByRole("menuitemradio", { name: "Important" }));
    expect(onChangeTask).toHaveBeenCalledWith({ priority: 2 });
  });

  it("the role leads to its page or opens the picker, whose choice links the project and its roles", async () => {
    const { user, onChangeTask, onGoTo } = setup();
    await user.click(screen.getByRole("button", { name: "Home" }));
    await user.click(screen.getByRole("menuitem", { name: "Go to" }));
    expect(onGoTo).toHaveBeenCalledWith({ type: "role", roleId: "r1" });

    await user.click(screen.getByRole("button", { name: "Home" }));
    await user.click(screen.getByRole("menuitem", { name: "Edit" }));
    await user.type(await screen.findByRole("searchbox", { name: "Search roles or projects..." }), "gar");
    expect(screen.queryByRole("button", { name: "Kitchen" })).not.toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Garden" }));
    expect(onChangeTask).toHaveBeenCalledWith({ roleIds: ["r1", "r2"], lifeRoleId: "r1", projectId: "p2" });
  });

  it("a task without a known role shows No Role, which opens the picker directly", async () => {
    const { user, onChangeTask } = setup({ task: aTask({ roleIds: [], lifeRoleId: null }) });
    await user.click(screen.getByRole("button", { name: "No Role" }));
    await user.click(await screen.findByRole("button", { name: "Work" }));
    expect(onChangeTask).toHaveBeenCalledWith({ roleIds: ["r2"], lifeRoleId: "r2", projectId: null });
  });
});

describe("TaskEditorDialog lines and add menu", SLOW, () => {
  it("shows the attribute lines of a tracker with a deadline, a postponement and a rule", () => {
    setup({
      task: aTask({
        flags: TaskFlag.RegularTarget | TaskFlag.Postponed,
        targetCount: 3,
        deadlineAt: "2026-04-02",
        startAt: "2026-03-20",
        bindingRepeats: [{ ...WEEKLY, untilDate: "2026-06-30" }],
      }),
    });
    for (const line of ["Tracker: 3 times a week", "Deadline Apr 2", "Postponed until Mar 20", "Mon 07:00 until Jun 30"]) {
      expect(screen.getByRole("button", { name: line })).toBeInTheDocument();
    }
  });

  it("ticking a checklist item in the description reports the changed text at once", async () => {
    const { user, onChangeTask } = setup({ task: aTask({ description: "- [ ] milk\n- [ ] bread" }) });
    await user.click(screen.getByRole("checkbox", { name: "bread" }));
    expect(onChangeTask).toHaveBeenCalledWith({ description: "- [ ] milk\n- [x] bread" });
  });

  it("disables the commands whose attribute is set, and offers no repeat without a handler", async () => {
    const { user } = setup({
      task: aTask({ description: "notes", flags: TaskFlag.RegularTarget | TaskFlag.Postponed, deadlineAt: "2026-04-02" }),
      onAddRepeat: undefined,
    });
    await user.click(screen.getByRole("button", { name: "Add..." }));
    for (const name of ["Description", "Tracker", "Deadline", "Postpone"]) {
      expect(screen.getByRole("menuitem", { name })).toHaveAttribute("aria-disabled", "true");
    }
    expect(screen.getByRole("menuitem", { name: "To calendar" })).not.toHaveAttribute("aria-disabled");
    expect(screen.queryByRole("menuitem", { name: "Repeat" })).not.toBeInTheDocument();
  });

  it("toggles the meta bit and opens the creation date, which cannot pass the closing date", async () => {
    const { user, onChangeTask, rerender } = setup();
    await user.click(screen.getByRole("button", { name: "Add..." }));
    await user.click(screen.getByRole("menuitemcheckbox", { name: "Meta" }));
    expect(onChangeTask).toHaveBeenCalledWith({ flags: TaskFlag.Meta });

    rerender({ task: aTask({ flags: TaskFlag.Meta, closedAt: "2026-03-05", done: true }) });
    await user.click(screen.getByRole("button", { name: "Created Mar 1" }));
    const dialog = await screen.findByRole("dialog", { name: "Meta" });
    const field = within(dialog).getByLabelText("Creation date");
    await user.clear(field);
    await user.type(field, "2026-03-06");
    expect(within(dialog).getByRole("button", { name: "Save" })).toBeDisabled();
    await user.clear(field);
    await user.type(field, "2026-03-04");
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(onChangeTask).toHaveBeenLastCalledWith({ createdAt: "2026-03-04", startAt: "2026-03-04" });
  });

  it("the tracker dialog starts at one and never goes below it", async () => {
    const { user, onChangeTask } = setup();
    await openAddMenu(user, "Tracker");
    const dialog = await screen.findByRole("dialog", { name: "Tracker" });
    expect(within(dialog).getByRole("button", { name: "Times per week −" })).toBeDisabled();
    expect(within(dialog).queryByRole("button", { name: "Delete" })).not.toBeInTheDocument();
    await user.click(within(dialog).getByRole("button", { name: "Times per week +" }));
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(onChangeTask).toHaveBeenCalledWith({ flags: TaskFlag.RegularTarget, targetCount: 2 });
  });
});

describe("TaskEditorDialog bindings", SLOW, () => {
  it("lists the bindings latest first and opens the one clicked", async () => {
    const { user } = setup({
      task: aTask({
        calendarBindings: [
          aBinding({ id: "b1", date: "2026-03-09", time: null, durationMinutes: 0, completed: true }),
          aBinding({ id: "b2", date: "2026-03-12", time: "09:00", durationMinutes: 90 }),
        ],
      }),
    });
    const rows = within(editor()).getAllByRole("button", { name: /^Mar \d+/ });
    expect(rows.map((row) => row.textContent)).toEqual(["Mar 12 Thu09:00 AM · 1h 30m", "Mar 9 MonAll day"]);
    expect(within(rows[1]).getByRole("img", { name: "Goal completed" })).toBeInTheDocument();
    await user.click(rows[0]);
    expect(screen.getByRole("button", { name: "All dates" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "09:00 AM–10:30 AM · 1h 30m" })).toBeInTheDocument();
    // A stored binding of a plain task has no completion switch.
    expect(screen.queryByRole("switch", { name: "Goal completed" })).not.toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "All dates" }));
    expect(screen.getByText("In calendar:")).toBeInTheDocument();
  });

  it.each([
    // starting duration, button, shown after the click
    [75, "minus", "1h"],
    [75, "plus", "1h 30m"],
    [600, "minus", "8h"],
    [0, "minus", "15m"],
  ])("the duration stepper from %i minutes, %s, shows %s", async (durationMinutes, button, shown) => {
    const binding = aBinding({ durationMinutes });
    const { user, onChangeBinding } = setup({ task: aTask({ calendarBindings: [binding] }), selectedBindingId: "b1" });
    await user.click(screen.getByRole("button", { name: "Mar 11 Wed" }));
    const dialog = await screen.findByRole("dialog", { name: "Edit" });
    await user.click(within(dialog).getByRole("button", { name: `Duration ${button === "minus" ? "−" : "+"}` }));
    expect(within(dialog).getByRole("status")).toHaveTextContent(shown);
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(onChangeBinding).toHaveBeenCalledWith(binding, expect.objectContaining({ date: "2026-03-11", time: "10:00" }));
  });

  it("the duration stepper stops at the ends of the presets", async () => {
    const { user } = setup({
      task: aTask({ calendarBindings: [aBinding({ durationMinutes: 480 })] }),
      selectedBindingId: "b1",
    });
    await user.click(screen.getByRole("button", { name: "Mar 11 Wed" }));
    const dialog = await screen.findByRole("dialog", { name: "Edit" });
    expect(within(dialog).getByRole("button", { name: "Duration +" })).toBeDisabled();
    for (let i = 0; i < 10; i++) await user.click(within(dialog).getByRole("button", { name: "Duration −" }));
    expect(within(dialog).getByRole("status")).toHaveTextContent("15m");
    expect(within(dialog).getByRole("button", { name: "Duration −" })).toBeDisabled();
  });

  it("an all-day save sends an empty time and no duration; turning it off starts at 09:00 for 30 minutes", async () => {
    const allDay = aBinding({ time: null, durationMinutes: 0 });
    const { user, onChangeBinding } = setup({ task: aTask({ calendarBindings: [allDay] }), selectedBindingId: "b1" });
    await user.click(screen.getByRole("button", { name: "Mar 11 Wed" }));
    let dialog = await screen.findByRole("dialog", { name: "Edit" });
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(onChangeBinding).toHaveBeenLastCalledWith(allDay, { date: "2026-03-11", time: "", durationMinutes: 0 });

    await user.click(screen.getByRole("button", { name: "Mar 11 Wed" }));
    dialog = await screen.findByRole("dialog", { name: "Edit" });
    await user.click(within(dialog).getByRole("switch", { name: "All day" }));
    expect(within(dialog).getByLabelText("Time")).toHaveValue("09:00");
    const date = within(dialog).getByLabelText("Date");
    await user.clear(date);
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(onChangeBinding).toHaveBeenLastCalledWith(allDay, { date: "2026-03-11", time: "09:00", durationMinutes: 30 });
  });

  it("the reminder select offers none, the start and minutes before; only a changed reminder is sent", async () => {
    const reminded = aBinding({ reminderMinutes: 10 });
    const { user, onChangeBinding } = setup({ task: aTask({ calendarBindings: [reminded] }), selectedBindingId: "b1" });
    await user.click(screen.getByRole("button", { name: "Mar 11 Wed" }));
    let dialog = await screen.findByRole("dialog", { name: "Edit" });
    const select = within(dialog).getByRole("combobox", { name: "Reminder" });
    expect(within(select).getAllByRole("option").map((o) => o.textContent)).toEqual([
      "None",
      "At event time",
      "5 min before",
      "10 min before",
      "15 min before",
      "30 min before",
      "60 min before",
    ]);
    expect(select).toHaveDisplayValue("10 min before");
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(onChangeBinding).toHaveBeenLastCalledWith(reminded, { date: "2026-03-11", time: "10:00", durationMinutes: 75 });

    await user.click(screen.getByRole("button", { name: "Mar 11 Wed" }));
    dialog = await screen.findByRole("dialog", { name: "Edit" });
    await user.selectOptions(within(dialog).getByRole("combobox", { name: "Reminder" }), "None");
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(onChangeBinding).toHaveBeenLastCalledWith(reminded, {
      date: "2026-03-11",
      time: "10:00",
      durationMinutes: 75,
      reminderMinutes: null,
    });
  });

  it("an occurrence of a rule can be completed, and deleting a binding returns to the list", async () => {
    const occurrence = aBinding({ id: "virtual-r1-2026-03-11", repeatId: "r1", isVirtual: true });
    const { user, onChangeBinding, onDeleteBinding } = setup({
      task: aTask({ bindingRepeats: [WEEKLY], calendarBindings: [occurrence] }),
      selectedBindingId: occurrence.id,
    });
    await user.click(screen.getByRole("switch", { name: "Goal completed" }));
    expect(onChangeBinding).toHaveBeenCalledWith(occurrence, { completed: true });
    // The second menu is the binding's own, after the task's.
    await user.click(within(editor()).getAllByRole("button", { name: "More" })[1]);
    await user.click(screen.getByRole("menuitem", { name: "Delete" }));
    expect(onDeleteBinding).toHaveBeenCalledWith(occurrence);
    expect(screen.getByText("In calendar:")).toBeInTheDocument();
  });
});

describe("TaskEditorDialog repeat dialog", SLOW, () => {
  it("a new rule starts weekly on Mon, Wed and Fri at 09:00; a monthly one on day 1", async () => {
    const { user, onAddRepeat } = setup();
    await openAddMenu(user, "Repeat");
    const dialog = await screen.findByRole("dialog", { name: "Repeat" });
    const pressed = within(dialog)
      .getAllByRole("button", { pressed: true })
      .map((b) => b.textContent);
    expect(pressed).toEqual(["Mon", "Wed", "Fri"]);
    expect(within(dialog).getByLabelText("Time")).toHaveValue("09:00");
    expect(within(dialog).queryByRole("button", { name: "Delete" })).not.toBeInTheDocument();
    for (const switchName of ["Show in today/tomorrow", "Show in missed"]) {
      expect(within(dialog).getByRole("switch", { name: switchName })).not.toBeChecked();
    }

    await user.click(within(dialog).getByRole("tab", { name: "Monthly" }));
    expect(within(dialog).getByRole("button", { name: "1" })).toHaveAttribute("aria-pressed", "true");
    expect(within(dialog).queryByText("In a shorter month it lands on the last day.")).not.toBeInTheDocument();
    await user.click(within(dialog).getByRole("button", { name: "30" }));
    expect(within(dialog).getByText("In a shorter month it lands on the last day.")).toBeInTheDocument();
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(onAddRepeat).toHaveBeenCalledWith({
      kind: RepeatKind.Monthly,
      days: 0,
      dayOfMonth: 30,
      timeOfDay: null,
      durationMinutes: 30,
      reminderMinutes: null,
      untilDate: null,
      showMissed: false,
      showInPlan: false,
    });
  });

  it("a weekly rule with all days cleared cannot be saved", async () => {
    const { user } = setup();
    await openAddMenu(user, "Repeat");
    const dialog = await screen.findByRole("dialog", { name: "Repeat" });
    for (const day of ["Mon", "Wed", "Fri"]) await user.click(within(dialog).getByRole("button", { name: day }));
    expect(within(dialog).getByRole("button", { name: "Save" })).toBeDisabled();
  });

  it("an existing rule opens from its line and can be changed or deleted", async () => {
    const { user, onChangeRepeat, onDeleteRepeat } = setup({ task: aTask({ bindingRepeats: [WEEKLY] }) });
    await user.click(screen.getByRole("button", { name: "Mon 07:00" }));
    let dialog = await screen.findByRole("dialog", { name: "Repeat" });
    await user.click(within(dialog).getByRole("button", { name: "Tue" }));
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(onChangeRepeat).toHaveBeenCalledWith("r1", expect.objectContaining({ days: 3, timeOfDay: "07:00", showInPlan: true }));

    await user.click(screen.getByRole("button", { name: "Mon 07:00" }));
    dialog = await screen.findByRole("dialog", { name: "Repeat" });
    await user.selectOptions(within(dialog).getByRole("combobox", { name: "Reminder" }), "At event time");
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(onChangeRepeat).toHaveBeenLastCalledWith("r1", expect.objectContaining({ days: 1, reminderMinutes: 0 }));

    await user.click(screen.getByRole("button", { name: "Mon 07:00" }));
    dialog = await screen.findByRole("dialog", { name: "Repeat" });
    await user.click(within(dialog).getByRole("button", { name: "Delete" }));
    expect(onDeleteRepeat).toHaveBeenCalledWith("r1");
  });
});
