import { describe, expect, it as test } from "vitest";
import { en } from "./en";
import { it } from "./it";
import { loadCatalogue, LOCALES, type Catalogue, type Locale, type MessageKey } from "./index";
import { ru } from "./ru";

const keys = Object.keys(en) as MessageKey[];
const others = { ru, it } as const;
const catalogues: Record<Locale, Catalogue> = { en, ru, it };

function placeholders(text: string): string[] {
  return [...text.matchAll(/\{([^{}]*)\}/g)].map((m) => m[1]);
}

/** For a plural key, the keys of its whole family; otherwise the key alone. */
function family(key: MessageKey): MessageKey[] {
  const m = /^(.*)(One|Few|Many)$/.exec(key);
  if (!m) return [key];
  return (["One", "Few", "Many"] as const).map((f) => `${m[1]}${f}`).filter((k): k is MessageKey => k in en);
}

describe("catalogue tables", () => {
  test("every language table holds exactly the English keys", () => {
    for (const [name, table] of Object.entries(others)) {
      expect(Object.keys(table).sort(), name).toEqual([...keys].sort());
    }
    expect(Object.keys(catalogues).sort()).toEqual(LOCALES.map((l) => l.code).sort());
  });

  test("every offered language's table is what the loader brings", async () => {
    for (const { code } of LOCALES) expect(await loadCatalogue(code), code).toBe(catalogues[code]);
  });

  test("texts are single non-empty lines without stray spaces", () => {
    for (const locale of Object.keys(catalogues) as Locale[]) {
      for (const key of keys) {
        const text = catalogues[locale][key];
        expect(text.trim(), `${locale} ${key}`).toBe(text);
        expect(text.length, `${locale} ${key}`).toBeGreaterThan(0);
        expect(text, `${locale} ${key}`).not.toMatch(/[\r\n]/);
      }
    }
  });

  test("placeholders are the known ones, each at most once, with balanced braces", () => {
    for (const locale of Object.keys(catalogues) as Locale[]) {
      for (const key of keys) {
        const text = catalogues[locale][key];
        const found = placeholders(text);
        for (const p of found) expect(["n", "name", "date", "day"], `${locale} ${key}`).toContain(p);
        expect(new Set(found).size, `${locale} ${key} repeats a placeholder`).toBe(found.length);
        expect(text.replace(/\{(n|name|date|day)\}/g, ""), `${locale} ${key}`).not.toMatch(/[{}]/);
      }
    }
  });

  test("each key carries the same placeholders in every language", () => {
    for (const key of keys) {
      const forms = family(key);
      for (const [name, table] of Object.entries(others)) {
        if (forms.length === 1) {
          expect(placeholders(table[key]).sort(), `${name} ${key}`).toEqual(placeholders(en[key]).sort());
        } else {
          // A plural form may leave the count out ("once a week") or write it where
          // English does not (the Russian "one" form also serves 21, 31, ...), but a
          // family as a whole carries the same placeholders.
          const union = (table: Record<MessageKey, string>) =>
            [...new Set(forms.flatMap((k) => placeholders(table[k])))].sort();
          expect(union(table), `${name} family of ${key}`).toEqual(union(en));
        }
      }
    }
  });

  test("every plural family has its One, Few and Many keys", () => {
    const families = keys.filter((k) => /(One|Few|Many)$/.test(k)).map((k) => k.replace(/(One|Few|Many)$/, ""));
    expect(families.length).toBeGreaterThan(0);
    for (const base of new Set(families)) {
      for (const form of ["One", "Few", "Many"]) expect(keys, base).toContain(`${base}${form}`);
    }
  });
});

describe("texts with a fixed form in every language", () => {
  const rows: [MessageKey, string, string, string][] = [
    ["week.timesPerWeekOne", "Tracker: once a week", "Трекер: {n} раз в неделю", "Tracker: una volta a settimana"],
    ["week.timesPerWeekFew", "Tracker: {n} times a week", "Трекер: {n} раза в неделю", "Tracker: {n} volte a settimana"],
    ["week.timesPerWeekMany", "Tracker: {n} times a week", "Трекер: {n} раз в неделю", "Tracker: {n} volte a settimana"],
    ["dates.yearsOne", "{n} year", "{n} год", "{n} anno"],
    ["dates.yearsFew", "{n} years", "{n} года", "{n} anni"],
    ["dates.yearsMany", "{n} years", "{n} лет", "{n} anni"],
    ["week.durationMin", "{n}m", "{n} мин", "{n} min"],
    ["week.durationHour", "{n}h", "{n} ч", "{n} h"],
    ["week.monthlyOn", "Monthly on day {day}", "Ежемесячно, {day}-го", "Ogni mese, il {day}"],
    ["onboarding.role.friend", "Friend", "Друг", "Amico"],
    ["onboarding.role.girlfriend", "Friend", "Подруга", "Amica"],
    ["mcp.keyPlaceholder", "YOUR_KEY", "ВАШ_КЛЮЧ", "LA_TUA_CHIAVE"],
  ];
  test.each(rows)("%s", (key, english, russian, italian) => {
    expect([en[key], ru[key], it[key]]).toEqual([english, russian, italian]);
  });

  test("English texts keep their inner quotes", () => {
    expect(en["roles.deleteConfirm"]).toBe('Delete "{name}"? This will also remove its goals and projects.');
    expect(en["dreams.deleteDescription"]).toBe('"{name}" will be gone for good.');
  });

  test("the connection hint names the key placeholder of its own language", () => {
    for (const locale of Object.keys(catalogues) as Locale[]) {
      expect(catalogues[locale]["mcp.howToHint"], locale).toContain(catalogues[locale]["mcp.keyPlaceholder"]);
    }
  });
});

describe("Russian form of address", () => {
  // Texts about dreams and goals speak to the user informally; everything else formally.
  const informal = new Set<MessageKey>(["dreams.empty", "goals.titlePlaceholder", "goals.empty", "onboarding.dreams.subtitle"]);
  const word = (forms: string) => new RegExp(`(?<![\\p{L}])(${forms})(?![\\p{L}])`, "iu");
  const informalWords = word("ты|тебя|тебе|тобой|твой|твоя|твоё|твое|твои|твоих|твоим|твоими|твоего|твоей|твоему|добавь|запиши|напиши|выбери|открой|создай|нажми");
  const formalWords = word("вы|вас|вам|вами|ваш|ваша|ваше|ваши|вашего|вашей|вашим|ваших|добавьте|запишите|выберите|откройте|создайте|нажмите");

  test("informal words appear only in the dream and goal texts", () => {
    for (const key of keys) {
      if (!informal.has(key)) expect(ru[key], key).not.toMatch(informalWords);
    }
  });

  test("the dream and goal texts never switch to the formal address", () => {
    for (const key of informal) expect(ru[key], key).not.toMatch(formalWords);
    expect([...informal].filter((k) => informalWords.test(ru[k]))).toEqual([
      "dreams.empty",
      "goals.titlePlaceholder",
      "goals.empty",
      "onboarding.dreams.subtitle",
    ]);
  });
});
