import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { chooseLocale, translatePlural } from "../i18n";
import { fill, I18nProvider, LOCALES, pluralForm, translate, useT, type Locale } from "./i18n";

function preferLanguage(tag: string) {
  vi.spyOn(navigator, "language", "get").mockReturnValue(tag);
}

function Probe() {
  const { locale, setLocale, t, tn } = useT();
  return (
    <div>
      <p data-testid="locale">{locale}</p>
      <h1>{t("settings.title")}</h1>
      <p data-testid="years">{tn("dates.years", 3)}</p>
      <p data-testid="confirm">{t("tags.deleteConfirm", { name: "home" })}</p>
      {LOCALES.map((l) => (
        <button key={l.code} onClick={() => setLocale(l.code)}>
          {l.name}
        </button>
      ))}
    </div>
  );
}

afterEach(() => {
  document.documentElement.removeAttribute("lang");
});

describe("starting language", () => {
  it.each<[string | null, string | undefined, Locale]>([
    ["ru", "en-US", "ru"],
    ["it", undefined, "it"],
    [null, "ru-RU", "ru"],
    [null, "it-CH", "it"],
    [null, "RU", "ru"],
    [null, "en", "en"],
    [null, "de-DE", "en"],
    [null, "", "en"],
    [null, undefined, "en"],
    ["fr", "it-IT", "it"],
    ["RU", "de", "en"],
    ["", "ru", "ru"],
  ])("stored %j with web view language %j starts in %s", (stored, preferred, expected) => {
    expect(chooseLocale(stored, preferred)).toBe(expected);
  });

  it("the provider reads the stored choice before the web view's language", () => {
    localStorage.setItem("locale", "it");
    preferLanguage("ru-RU");
    render(
      <I18nProvider>
        <Probe />
      </I18nProvider>,
    );
    expect(screen.getByRole("heading")).toHaveTextContent("Impostazioni");
  });

  it("without a stored choice the provider follows the web view's language", () => {
    preferLanguage("ru-RU");
    render(
      <I18nProvider>
        <Probe />
      </I18nProvider>,
    );
    expect(screen.getByRole("heading")).toHaveTextContent("Настройки");
    expect(document.documentElement.lang).toBe("ru");
  });

  it("an unknown stored value is ignored and then overwritten by the next choice", async () => {
    localStorage.setItem("locale", "de");
    preferLanguage("fr-FR");
    render(
      <I18nProvider>
        <Probe />
      </I18nProvider>,
    );
    expect(screen.getByTestId("locale")).toHaveTextContent("en");
    await userEvent.click(screen.getByRole("button", { name: "Italiano" }));
    expect(localStorage.getItem("locale")).toBe("it");
  });
});

describe("switching language", () => {
  it("re-renders every text at once and remembers the choice", async () => {
    render(
      <I18nProvider initialLocale="en">
        <Probe />
      </I18nProvider>,
    );
    expect(screen.getByRole("heading")).toHaveTextContent("Settings");
    expect(screen.getByTestId("years")).toHaveTextContent("3 years");

    await userEvent.click(screen.getByRole("button", { name: "Русский" }));

    expect(screen.getByRole("heading")).toHaveTextContent("Настройки");
    expect(screen.getByTestId("years")).toHaveTextContent("3 года");
    expect(screen.getByTestId("confirm")).toHaveTextContent("Удалить тег «home»?");
    expect(document.documentElement.lang).toBe("ru");
    expect(localStorage.getItem("locale")).toBe("ru");
  });

  it("keeps the choice for the page's life when storage refuses writes", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("quota", "QuotaExceededError");
    });
    let setLocale: (l: Locale) => void = () => {};
    function Grab() {
      setLocale = useT().setLocale;
      return null;
    }
    render(
      <I18nProvider initialLocale="en">
        <Grab />
        <Probe />
      </I18nProvider>,
    );
    act(() => setLocale("it"));
    expect(screen.getByRole("heading")).toHaveTextContent("Impostazioni");
    expect(localStorage.getItem("locale")).toBeNull();
  });

  it("useT outside the provider is a wiring fault", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<Probe />)).toThrow(/I18nProvider/);
  });
});

describe("plural forms", () => {
  it.each<[number, "One" | "Few" | "Many"]>([
    [0, "Many"],
    [1, "One"],
    [2, "Few"],
    [4, "Few"],
    [5, "Many"],
    [11, "Many"],
    [12, "Many"],
    [14, "Many"],
    [21, "One"],
    [22, "Few"],
    [25, "Many"],
    [101, "One"],
    [104, "Few"],
    [111, "Many"],
    [112, "Many"],
  ])("Russian %i takes %s", (n, form) => {
    expect(pluralForm("ru", n)).toBe(form);
  });

  it.each<[Locale, number, "One" | "Few" | "Many"]>([
    ["en", 0, "Many"],
    ["en", 1, "One"],
    ["en", 2, "Many"],
    ["en", 21, "Many"],
    ["it", 0, "Many"],
    ["it", 1, "One"],
    ["it", 3, "Many"],
    ["it", 21, "Many"],
  ])("%s %i takes %s", (locale, n, form) => {
    expect(pluralForm(locale, n)).toBe(form);
  });

  it.each<[Locale, "week.timesPerWeek" | "dates.years", number, string]>([
    ["en", "week.timesPerWeek", 1, "Tracker: once a week"],
    ["en", "week.timesPerWeek", 3, "Tracker: 3 times a week"],
    ["ru", "week.timesPerWeek", 1, "Трекер: 1 раз в неделю"],
    ["ru", "week.timesPerWeek", 21, "Трекер: 21 раз в неделю"],
    ["ru", "week.timesPerWeek", 22, "Трекер: 22 раза в неделю"],
    ["ru", "week.timesPerWeek", 11, "Трекер: 11 раз в неделю"],
    ["it", "week.timesPerWeek", 1, "Tracker: una volta a settimana"],
    ["it", "week.timesPerWeek", 5, "Tracker: 5 volte a settimana"],
    ["ru", "dates.years", 1, "1 год"],
    ["ru", "dates.years", 2, "2 года"],
    ["ru", "dates.years", 5, "5 лет"],
    ["ru", "dates.years", 111, "111 лет"],
    ["it", "dates.years", 1, "1 anno"],
    ["en", "dates.years", 1000, "1000 years"],
  ])("%s %s for %i reads %j", (locale, family, n, text) => {
    expect(translatePlural(locale, family, n)).toBe(text);
  });
});

describe("filling placeholders", () => {
  it.each<[string, Parameters<typeof fill>[1], string]>([
    ["Ticks: {n}", { n: 12345 }, "Ticks: 12345"],
    ["{n} and {n}", { n: 2 }, "2 and {n}"],
    ['Delete "{name}"?', { name: "$& $1 $$" }, 'Delete "$& $1 $$"?'],
    ["{name} by {date}", { name: "{date}", date: "5 May" }, "{date} by 5 May"],
    ["Created {date}", {}, "Created {date}"],
    ["Created {date}", undefined, "Created {date}"],
    ["Monthly on day {day}", { day: 31 }, "Monthly on day 31"],
  ])("%j with %j gives %j", (text, vars, expected) => {
    expect(fill(text, vars)).toBe(expected);
  });

  it("looks the key up in the given language", () => {
    expect(translate("it", "dreams.deleteDescription", { name: "Vela" })).toBe("«Vela» sparirà per sempre.");
    expect(translate("en", "week.deadlineOn", { date: "May 5" })).toBe("Deadline May 5");
  });
});

// Compile-time checks: wrong or missing placeholder values are type errors.
export function typeChecks(t: ReturnType<typeof useT>["t"]) {
  t("common.save");
  t("roles.deleteConfirm", { name: "x" });
  // @ts-expect-error a text without placeholders takes no values
  t("common.save", { n: 1 });
  // @ts-expect-error the value for {name} is missing
  t("roles.deleteConfirm", {});
  // @ts-expect-error {date} is not a placeholder of this text
  t("tracker.ticks", { date: "x" });
  // @ts-expect-error not a key of the catalogue
  t("common.nothing");
}
