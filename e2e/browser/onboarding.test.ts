import { describe, expect, it } from "vitest";
import { apiJson } from "./support/api";
import { axeSummary, openWithStorage, readLocalStorage, sessionStorageValues } from "./support/browser";
import { useBrowserSession } from "./support/browser-session";
import { dateKey, mondayOf, plusDays } from "./support/dates";
import { createAccount, type Account } from "./support/service";

const { page, service } = useBrowserSession();

interface ApiTask {
  id: string;
  text: string;
  flags: number;
  targetCount: number;
  roleIds: string[];
  calendarBindings: { date: string; time: string | null; durationMinutes: number }[];
}

const TODAY = new Date();
const MONDAY = mondayOf(TODAY);

function api<T>(account: Account, path: string): Promise<T> {
  return apiJson<T>(service().api, account, path, { clientDate: dateKey(TODAY) });
}

/** A new account at its first start, not yet set up. */
async function firstStart(storage: Record<string, string> = {}): Promise<Account> {
  const account = await createAccount(service().api, "onboarding");
  await openWithStorage(page(), service().origin, "/onboarding", {
    ...sessionStorageValues({ ...account, username: account.email, onboarded: "0" }),
    locale: "en",
    ...storage,
  });
  return account;
}

const button = (name: string) => page().getByRole("button", { name, exact: true });
const field = (name: string) => page().getByRole("textbox", { name, exact: true });
const heading = (name: string) => page().getByRole("heading", { level: 1, name }).waitFor();

describe("first run", () => {
  it("a new account walks the five steps in Russian and starts with its roles, tasks, habits, dreams and review", async () => {
    const account = await firstStart();
    await heading("A few words about yourself");
    await button("Русский").click();
    await heading("Несколько слов о себе");
    await button("Женщина").click();
    await field("Год рождения").fill("1990");
    await button("Далее").click();

    await heading("Жизненные роли");
    await page().getByRole("button", { name: /Мама/ }).click();
    await field("Своя роль").fill("Бег");
    await field("Своя роль").press("Enter");
    await button("Далее").click();

    await heading("Цели и мечты");
    await field("Мечта 1").fill("Увидеть Японию");
    await button("Далее").click();

    await heading("Большие камни недели");
    await field("Задача для роли «Работа»").fill("Сдать отчёт");
    await field("Задача для роли «Бег»").fill("Пробежать 5 км");
    // Back and forward again: what was typed is still there.
    await button("Назад").click();
    await heading("Цели и мечты");
    expect(await field("Мечта 1").inputValue()).toBe("Увидеть Японию");
    await button("Назад").click();
    await heading("Жизненные роли");
    expect(await page().getByRole("button", { name: /Мама/ }).getAttribute("aria-pressed")).toBe("true");
    await button("Далее").click();
    await button("Далее").click();
    expect(await field("Задача для роли «Работа»").inputValue()).toBe("Сдать отчёт");
    await button("Далее").click();

    await heading("Трекер целей");
    await field("Привычка 1").fill("Спорт");
    await button("Готово").click();
    await page().waitForURL(`${service().origin}/tasks`);
    expect((await readLocalStorage(page())).auth_onboarded).toBe("1");
    await page().getByRole("main").getByText("Сдать отчёт").waitFor();

    const roles = await api<{ id: string; name: string }[]>(account, "/roles");
    expect(roles.map((r) => r.name).sort()).toEqual(["Бег", "Дом", "Мама", "Работа", "Я"].sort());
    const week = await api<ApiTask[]>(account, `/weeks/${dateKey(MONDAY)}/tasks`);
    const roleOf = (text: string) => roles.find((r) => r.id === week.find((t) => t.text === text)?.roleIds[0])?.name;
    expect(roleOf("Сдать отчёт")).toBe("Работа");
    expect(roleOf("Пробежать 5 км")).toBe("Бег");
    expect(week.find((t) => t.text === "Спорт")).toMatchObject({ flags: 1, targetCount: 3 });
    const calendar = await api<ApiTask[]>(account, `/weeks/${dateKey(MONDAY)}/calendar`);
    const review = calendar.find((t) => t.text === "Подвести итоги недели");
    expect(review?.calendarBindings.map((b) => [b.date, b.time])).toEqual([[dateKey(plusDays(MONDAY, 6)), "18:00"]]);

    await page().goto(`${service().origin}/goals`);
    await page().getByRole("region", { name: "Мечты" }).getByRole("button", { name: "Увидеть Японию" }).waitFor();
  });

  it.each(["light", "dark"])("every step in the %s theme has no accessibility violations", async (theme) => {
    await firstStart({ theme });
    const steps = ["A few words about yourself", "Life roles", "Goals & dreams", "The big rocks of the week", "Goal tracker"];
    for (const [index, title] of steps.entries()) {
      await heading(title);
      if (index === 1) await button("Me").click(); // with the locked role's explanation showing
      expect(await axeSummary(page())).toEqual([]);
      if (index < steps.length - 1) await button("Next").click();
    }
  });
});
