import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { I18nProvider, type Locale } from "@/core/i18n";
import { TrashRow, deletionDay } from "./trash-row";

describe("deletion day", () => {
  const now = new Date(2026, 5, 15, 12);
  it.each([
    ["this year, without the year", "2026-03-02T10:00:00", "en", "Mar 2"],
    ["another year, with the year", "2025-12-31T10:00:00", "en", "Dec 31, 2025"],
    ["in the interface language", "2026-03-02T10:00:00", "it", "2 mar"],
    ["an unreadable time, nothing", "yesterday", "en", ""],
    ["no time, nothing", "", "en", ""],
  ])("%s", (_case, iso, locale, shown) => {
    expect(deletionDay(iso, locale, now)).toBe(shown);
  });
});

describe("trash row", () => {
  it.each([
    ["en", "Untitled", "Restore"],
    ["ru", "Без названия", "Восстановить"],
  ] as [Locale, string, string][])("an item without a title reads as untitled in %s", (locale, untitled, restore) => {
    render(
      <I18nProvider initialLocale={locale}>
        <ul>
          <TrashRow
            item={{ kind: "note", id: "n1", title: "", deletedAt: "" }}
            restoreDisabled={false}
            nameTaken={false}
            onRestore={() => undefined}
            onPurge={() => undefined}
          />
        </ul>
      </I18nProvider>,
    );
    expect(screen.getByText(untitled)).toHaveClass("text-muted-foreground");
    expect(screen.getByRole("button", { name: restore })).toBeEnabled();
  });
});
