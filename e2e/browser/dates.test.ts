import { describe, expect, it } from "vitest";
import { apiJson } from "./support/api";
import { axeSummary } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { dateKey, plusDays } from "./support/dates";
import type { Account } from "./support/service";

const { page, service, openAsNewAccount } = useBrowserSession();

/**
 * The date is made with the browser's clock held two days back, so that its reminder (one day before a day three
 * days ahead) falls due on the real today, when the lists are read with the clock back at the real time: the
 * session's tokens keep counting in the service's time all along.
 */
const MADE_ON = plusDays(new Date(), -2);
const IN_THREE_DAYS = plusDays(MADE_ON, 3);
const BORN = IN_THREE_DAYS.getFullYear() - 36;
/** The other tests hold the clock at the real time. */
const NOW = new Date();

const main = () => page().getByRole("main");
const tabPanel = () => page().getByRole("tabpanel");

async function openWeekOf(day: Date) {
  await page().goto(`${service().origin}/week?date=${dateKey(day)}`);
  await main().getByRole("group", { name: /All day/ }).first().waitFor();
}

function dateRecord(title: string, on: Date, extra: Record<string, unknown> = {}) {
  return {
    title,
    month: on.getMonth() + 1,
    day: on.getDate(),
    year: null,
    kind: 0,
    note: null,
    sortOrder: 0,
    lifeRoleId: null,
    tasks: [],
    ...extra,
  };
}

async function addDate(account: Account, body: ReturnType<typeof dateRecord>): Promise<string> {
  return (await apiJson<{ id: string }>(service().api, account, "/anniversaries", { method: "POST", body, clientDate: dateKey(NOW) })).id;
}

describe("dates", () => {
  it("a birthday three days ahead shows in its week and in the plan with its reminder task; one year hides and comes back", async () => {
    await page().clock.setFixedTime(MADE_ON);
    await openAsNewAccount("/dates", { prefix: "dates" });

    // ---- created on the dates screen ----
    await main().getByText("No dates yet").waitFor();
    await main().getByRole("button", { name: "New date" }).click();
    const dialog = page().getByRole("dialog", { name: "Dates" });
    await dialog.getByRole("textbox", { name: "Whose date is it?" }).fill("Anna");
    await dialog.getByRole("combobox", { name: "Month" }).selectOption(String(IN_THREE_DAYS.getMonth() + 1));
    await dialog.getByRole("combobox", { name: "Day" }).selectOption(String(IN_THREE_DAYS.getDate()));
    await dialog.getByRole("spinbutton", { name: "Year" }).fill(String(BORN));
    await dialog.getByRole("button", { name: "Add task" }).click();
    const lead = dialog.getByRole("spinbutton", { name: "days before" });
    expect(await lead.inputValue()).toBe("14");
    await lead.fill("1");
    await dialog.getByRole("textbox", { name: "Reminder task" }).fill("Buy flowers");
    await dialog.getByRole("button", { name: "Save" }).click();
    await dialog.waitFor({ state: "hidden" });
    await main().getByRole("button", { name: /^Birthday: Anna,/ }).waitFor();

    // ---- in the week of the day, first in its all-day cell, opening the preview ----
    await openWeekOf(IN_THREE_DAYS);
    const chip = main().getByRole("button", { name: /Anna/ });
    await expect.poll(() => chip.textContent()).toBe("Birthday: Anna36 years");
    await chip.click();
    const preview = page().getByRole("dialog", { name: "Anna" });
    await preview.getByText("1 days before Buy flowers").waitFor();
    await preview.getByRole("button", { name: "Close" }).last().click();
    await preview.waitFor({ state: "hidden" });

    // ---- two days on, the reminder is due: its task is in the lists, the date tomorrow ----
    await page().clock.setFixedTime(new Date());
    await page().goto(`${service().origin}/tasks`);
    await tabPanel().getByText("Buy flowers").waitFor();
    const occurrence = tabPanel().getByRole("button", { name: /Anna/ });
    await occurrence.waitFor();

    // ---- this year's occurrence hidden: gone from the plan and the week ----
    await occurrence.click();
    await page().getByRole("dialog", { name: "Anna" }).getByRole("button", { name: "Hide this year" }).click();
    await page().getByRole("dialog", { name: "Anna" }).waitFor({ state: "hidden" });
    await occurrence.waitFor({ state: "detached" });
    await page().reload();
    await tabPanel().getByText("Buy flowers").waitFor();
    expect(await tabPanel().getByRole("button", { name: /Anna/ }).count()).toBe(0);
    await openWeekOf(IN_THREE_DAYS);
    expect(await main().getByRole("button", { name: /Anna/ }).count()).toBe(0);

    // ---- shown again from the dates screen ----
    await page().goto(`${service().origin}/dates`);
    await main().getByRole("button", { name: "Show again" }).click();
    const hidden = page().getByRole("dialog", { name: "Anna" });
    await hidden.getByText("Hidden from the calendar and the plan this year.", { exact: false }).waitFor();
    await hidden.getByRole("button", { name: "Show again" }).click();
    await hidden.waitFor({ state: "hidden" });
    expect(await main().getByRole("button", { name: "Show again" }).count()).toBe(0);
    await openWeekOf(IN_THREE_DAYS);
    await main().getByRole("button", { name: /Anna/ }).waitFor();
  });

  it.each(["light", "dark"])("the dates screen and a week with a date have no accessibility violations (%s theme)", async (theme) => {
    await page().clock.setFixedTime(NOW);
    const account = await openAsNewAccount("/dates", {
      prefix: "dates-axe",
      storage: { theme },
      seed: async (account) => {
        await addDate(account, dateRecord("Anna", NOW, { year: 1990, note: "Likes tulips", tasks: [{ id: null, leadDays: 3, text: "Buy flowers", priority: 2, sortOrder: 0 }] }));
        await addDate(account, dateRecord("Wedding", plusDays(NOW, 1), { kind: 1 }));
      },
    });
    const hiddenId = await addDate(account, dateRecord("Grandpa", plusDays(NOW, 2), { kind: 2, year: 1940 }));
    await apiJson(service().api, account, `/anniversaries/${hiddenId}/hidden/${plusDays(NOW, 2).getFullYear()}`, { method: "PUT" });
    await page().reload();

    await main().getByRole("button", { name: "Show again" }).waitFor();
    expect(await axeSummary(page())).toEqual([]);
    await main().getByRole("button", { name: /^Birthday: Anna,/ }).click();
    await page().getByRole("dialog", { name: "Dates" }).getByRole("textbox", { name: "Reminder task" }).waitFor();
    expect(await axeSummary(page())).toEqual([]);
    await page().keyboard.press("Escape");

    await openWeekOf(NOW);
    await main().getByRole("button", { name: /Anna/ }).waitFor();
    expect(await axeSummary(page())).toEqual([]);
    await main().getByRole("button", { name: /Anna/ }).click();
    await page().getByRole("dialog", { name: "Anna" }).getByText("Likes tulips").waitFor();
    expect(await axeSummary(page())).toEqual([]);
  });
});
