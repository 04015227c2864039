import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { I18nProvider, LOCALES, translate, type Locale } from "@/core/i18n";
import { ListDrag, useListDraggable } from "./list-drag";
import type { ListEntry } from "./plan-groups";
import { aTask } from "./tasks-fixtures";

const ENTRY: ListEntry = { task: aTask("t1", { text: "Call mom" }), binding: null, dateKey: "" };

function Row() {
  const drag = useListDraggable("row", ENTRY, false);
  return (
    <div ref={drag.setNodeRef} {...drag.attributes} {...drag.listeners}>
      {ENTRY.task.text}
    </div>
  );
}

/** jsdom lays nothing out: the row sits at the top, the four drop zones side by side below it. */
function layOut(this: Element): DOMRect {
  const zone = ["today", "tomorrow", "pick", "calendar"].indexOf(this.getAttribute("data-zone") ?? "");
  const [x, y, width, height] = zone < 0 ? [0, 0, 200, 20] : [zone * 150, 300, 140, 100];
  return { x, y, width, height, left: x, top: y, right: x + width, bottom: y + height, toJSON: () => ({}) };
}

describe("the list's keyboard drag speaks the interface language", () => {
  beforeEach(() => {
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(layOut);
  });
  afterEach(() => {
    vi.restoreAllMocks();
  });

  it.each(LOCALES.map((l) => l.code))("%s", async (locale: Locale) => {
    const user = userEvent.setup();
    render(
      <I18nProvider initialLocale={locale}>
        <ListDrag onMove={() => undefined} onToCalendar={() => undefined}>
          <Row />
        </ListDrag>
      </I18nProvider>,
    );
    const row = screen.getByRole("button", { name: "Call mom" });
    expect(row).toHaveAttribute("aria-roledescription", translate(locale, "common.draggable"));
    expect(row).toHaveAccessibleDescription(translate(locale, "tasks.dragHelp"));

    // Everything the drag's live region says, in order.
    const status = screen.getByRole("status");
    const spoken: string[] = [];
    const observer = new MutationObserver(() => spoken.push(status.textContent ?? ""));
    observer.observe(status, { childList: true, characterData: true, subtree: true });

    row.focus();
    await user.keyboard("[Space]");
    await waitFor(() => expect(spoken).toContain(translate(locale, "week.dragPickedUp", { name: "Call mom" })));
    await user.keyboard("[ArrowRight]");
    const today = translate(locale, "tasks.today");
    await waitFor(() => expect(spoken).toContain(translate(locale, "week.dragOver", { name: "Call mom", date: today })));
    await user.keyboard("[Escape]");
    await waitFor(() => expect(spoken).toContain(translate(locale, "week.dragNotMoved", { name: "Call mom" })));
    observer.disconnect();
  });
});
