import type { Page } from "playwright-core";
import { beforeEach, describe, expect, it } from "vitest";
import { apiJson, type ApiRequest } from "./support/api";
import { axeSummary, openWithStorage, signedInStorage } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { dateKey, mondayKey } from "./support/dates";
import type { Account } from "./support/service";

const { page, context, service, openAsNewAccount } = useBrowserSession();

/** The page's clock starts on a Wednesday at 09:50, whatever day the suite runs on. */
const NOW = new Date(2026, 5, 17, 9, 50);
const TODAY = dateKey(NOW);
/** What the page shows after loading may take more than the default second on a loaded machine. */
const SLOW = { timeout: 20_000 };
const at = (hour: number, minute: number, second = 0) => new Date(2026, 5, 17, hour, minute, second);

function api<T>(account: Account, path: string, request: ApiRequest = {}): Promise<T> {
  return apiJson<T>(service().api, account, path, { clientDate: TODAY, ...request });
}

/** A task placed today at `time` for an hour, reminded `reminderMinutes` before. */
async function addReminded(account: Account, text: string, time: string, reminderMinutes: number): Promise<void> {
  const task = await api<{ id: string }>(account, `/weeks/${mondayKey(NOW)}/goals`, {
    method: "POST",
    body: { roleIds: [], lifeRoleId: null, projectId: null, text, priority: 0 },
  });
  await api(account, `/weeks/goals/${task.id}/bindings`, {
    method: "POST",
    body: { date: TODAY, time, durationMinutes: 60, reminderMinutes },
  });
}

/**
 * Every page of the context records the notifications it makes (title, body, tag), and keeps them so that a
 * test can click one; the browser's own notification still runs underneath.
 */
function recordNotifications() {
  const Real = window.Notification;
  const shown: { title: string; body?: string; tag?: string }[] = [];
  const made: Notification[] = [];
  class Recorded extends Real {
    constructor(title: string, options?: NotificationOptions) {
      shown.push({ title, body: options?.body, tag: options?.tag });
      super(title, options);
      made.push(this);
    }
  }
  Object.assign(window, { Notification: Recorded, shownNotifications: shown, madeNotifications: made });
}

const shown = (p: Page = page()) =>
  p.evaluate(() => (window as unknown as { shownNotifications: { title: string; body?: string }[] }).shownNotifications.map((n) => `${n.title}: ${n.body}`));

beforeEach(async () => {
  await context().grantPermissions(["notifications"], { origin: service().origin });
  await context().addInitScript(recordNotifications);
  await page().clock.install({ time: NOW });
});

/** Opens the week on another tab of the same browser, signed in as the same account. */
async function openSignedInOn(other: Page, account: Account): Promise<void> {
  await openWithStorage(other, service().origin, "/week", signedInStorage(account));
  await other.locator("[data-week-grid]").waitFor();
}

async function openWeek(seed: (account: Account) => Promise<void>): Promise<Account> {
  const account = await openAsNewAccount("/week", { prefix: "remind", seed });
  await page().locator("[data-week-grid]").waitFor();
  return account;
}

describe("reminders", () => {
  it("a reminder shows once at its minute in one of two open tabs, and not again after a reload", async () => {
    const account = await openWeek(async (account) => {
      await addReminded(account, "Call the plumber", "10:00", 5);
      await addReminded(account, "Water the plants", "10:30", 0);
    });
    const first = page();
    const second = await context().newPage();
    await second.clock.install({ time: NOW });
    await openSignedInOn(second, account);
    const both = async () => [...(await shown(first)), ...(await shown(second))];
    const advanceBoth = (ms: number) => Promise.all([first.clock.runFor(ms), second.clock.runFor(ms)]);

    await advanceBoth(at(9, 54, 30).getTime() - NOW.getTime());
    expect(await both()).toEqual([]);
    await advanceBoth(60_000);
    await expect.poll(both, SLOW).toEqual(["Call the plumber: Starts at 10:00 AM"]);

    // The tab that showed it reloads: the other one takes over, and neither shows it again.
    const before = await shown(second);
    await first.reload();
    await first.locator("[data-week-grid]").waitFor();
    await advanceBoth(60_000);
    expect(await shown(first)).toEqual([]);
    expect(await shown(second)).toEqual(before);

    // The next one is shown once, by whichever tab now leads.
    await advanceBoth(at(10, 30, 10).getTime() - at(9, 56, 30).getTime());
    await expect.poll(async () => (await both()).filter((n) => n.startsWith("Water")), SLOW).toEqual([
      "Water the plants: Starts at 10:30 AM",
    ]);
    await second.close();
  });

  it("a date's reminder shows on its day, once, at nine", async () => {
    await page().clock.setSystemTime(at(8, 58));
    await openWeek(async (account) => {
      await api(account, "/anniversaries", {
        method: "POST",
        body: {
          title: "Anna's birthday",
          month: 6,
          day: 24,
          year: null,
          kind: 0,
          note: null,
          sortOrder: 0,
          lifeRoleId: null,
          tasks: [{ leadDays: 7, text: "", priority: 0, sortOrder: 0 }],
        },
      });
    });
    await page().clock.runFor(60_000);
    expect(await shown()).toEqual([]);
    await page().clock.runFor(90_000);
    await expect.poll(() => shown(), SLOW).toEqual([expect.stringMatching(/^Anna's birthday: .*24/)]);
    await page().reload();
    await page().locator("[data-week-grid]").waitFor();
    await page().clock.runFor(60_000);
    expect(await shown()).toEqual([]);
  });

  it("clicking a reminder brings up the week of its day with its task open", async () => {
    await openAsNewAccount("/tags", { prefix: "remind", seed: (account) => addReminded(account, "Call the plumber", "10:00", 10) });
    await page().getByRole("main").waitFor();
    await expect.poll(() => shown(), SLOW).toEqual(["Call the plumber: Starts at 10:00 AM"]);
    await page().evaluate(() => {
      const [notification] = (window as unknown as { madeNotifications: Notification[] }).madeNotifications;
      notification.onclick?.(new Event("click"));
    });
    await page().waitForURL((url) => url.pathname === "/week" && url.searchParams.get("date") === TODAY);
    // with its task open in the editor
    await page().getByRole("dialog").getByText("Call the plumber").first().waitFor();
  });

  it.each(["light", "dark"])("reminders that passed while the app was closed are listed once instead of shown (%s theme)", async (theme) => {
    await openAsNewAccount("/week", {
      prefix: "remind",
      storage: { theme },
      seed: async (account) => {
        await addReminded(account, "Morning run", "08:00", 0);
        await addReminded(account, "Stand-up", "09:30", 15);
      },
    });
    const missed = page().getByRole("region", { name: "Missed reminders" });
    await expect.poll(() => missed.getByRole("listitem").allInnerTexts(), SLOW).toEqual([
      expect.stringContaining("Morning run"),
      expect.stringContaining("Stand-up"),
    ]);
    expect(await shown()).toEqual([]);
    expect(await axeSummary(page(), "[data-missed-reminders]")).toEqual([]);
    await missed.getByRole("button", { name: "Close" }).click();
    await page().reload();
    await page().locator("[data-week-grid]").waitFor();
    await page().clock.runFor(5000);
    expect(await missed.count()).toBe(0);
    expect(await shown()).toEqual([]);
  });
});
