// The text catalogue: the language tables and the pure rules around them (choosing the starting language,
// filling placeholders, choosing plural forms). English, the reference, is always here; another language's
// table is fetched when it is first needed, and the interface switches to it only once it has arrived.

import { en, type MessageKey } from "./en";

export type { MessageKey };

/** Languages in the order language menus offer them, each named in its own language. */
export const LOCALES = [
  { code: "en", name: "English" },
  { code: "ru", name: "Русский" },
  { code: "it", name: "Italiano" },
] as const;

export type Locale = (typeof LOCALES)[number]["code"];

export const DEFAULT_LOCALE: Locale = "en";

export type Catalogue = Readonly<Record<MessageKey, string>>;

const tables: Partial<Record<Locale, Catalogue>> = { en };

const importers: Record<Exclude<Locale, "en">, () => Promise<Catalogue>> = {
  ru: () => import("./ru").then((module) => module.ru),
  it: () => import("./it").then((module) => module.it),
};

const pendingTables = new Map<Locale, Promise<Catalogue>>();

/** The table of a language when it has been loaded. */
export function loadedCatalogue(locale: Locale): Catalogue | undefined {
  return tables[locale];
}

/** The table of a language, fetched once; a failed fetch is tried again on the next call. */
export function loadCatalogue(locale: Locale): Promise<Catalogue> {
  const table = tables[locale];
  if (table) return Promise.resolve(table);
  let pending = pendingTables.get(locale);
  if (!pending) {
    pending = importers[locale as Exclude<Locale, "en">]().then(
      (loaded) => {
        tables[locale] = loaded;
        pendingTables.delete(locale);
        return loaded;
      },
      (error: unknown) => {
        pendingTables.delete(locale);
        throw error;
      },
    );
    pendingTables.set(locale, pending);
  }
  return pending;
}

/** The table texts of a language are looked up in: its own once loaded, English until then. */
function tableOf(locale: Locale): Catalogue {
  return tables[locale] ?? en;
}

export function isLocale(value: unknown): value is Locale {
  return LOCALES.some((l) => l.code === value);
}

/**
 * The language to start in: the stored choice when it is a known code, else the
 * primary subtag of the web view's preferred language ("ru-RU" → "ru") when known,
 * else English.
 */
export function chooseLocale(stored: string | null | undefined, preferred: string | null | undefined): Locale {
  if (isLocale(stored)) return stored;
  const primary = preferred?.split("-")[0]?.toLowerCase();
  return isLocale(primary) ? primary : DEFAULT_LOCALE;
}

// ---- placeholders ----

export type Placeholder = "n" | "name" | "date" | "day";

/** Values for placeholders; counts and days may be given as numbers. */
export type Vars = Partial<Record<Placeholder, string | number>>;

type PlaceholdersIn<S extends string> = S extends `${string}{${infer P}}${infer Rest}`
  ? (P & Placeholder) | PlaceholdersIn<Rest>
  : never;

/** The placeholders that the English text of a key carries. */
export type PlaceholdersOf<K extends MessageKey> = PlaceholdersIn<(typeof en)[K]>;

/**
 * The values a key's placeholders take: exactly its placeholders, or nothing for a
 * text without any. A key typed only as `MessageKey` (picked from a table at run
 * time) takes any of them.
 */
export type VarsFor<K extends MessageKey> = MessageKey extends K
  ? Vars
  : [PlaceholdersOf<K>] extends [never]
    ? never
    : Record<PlaceholdersOf<K>, string | number>;

const placeholderPattern = /\{(n|name|date|day)\}/g;

/**
 * Replaces the first occurrence of each given placeholder with its value, as plain
 * text. Numbers are written as decimal digits without grouping. Values are never
 * searched for placeholders themselves, so a name such as "{date}" stays as it is.
 */
export function fill(text: string, vars: Vars | undefined): string {
  if (!vars) return text;
  const done = new Set<string>();
  return text.replace(placeholderPattern, (whole, name: Placeholder) => {
    const value = vars[name];
    if (value === undefined || done.has(name)) return whole;
    done.add(name);
    return String(value);
  });
}

// ---- plural forms ----

type FamilyOf<K> = K extends `${infer Base}One` ? Base : never;

/** A count-dependent text: the common start of its `One`, `Few` and `Many` keys. */
export type PluralFamily = {
  [B in FamilyOf<MessageKey>]: `${B}Few` extends MessageKey ? (`${B}Many` extends MessageKey ? B : never) : never;
}[FamilyOf<MessageKey>];

export type PluralForm = "One" | "Few" | "Many";

const pluralRules = new Map<Locale, Intl.PluralRules>();

/**
 * The form of a count in a language, by the CLDR plural rules: "one" takes `One`,
 * "few" takes `Few`, every other category (many, other, zero, two) takes `Many`.
 */
export function pluralForm(locale: Locale, n: number): PluralForm {
  let rules = pluralRules.get(locale);
  if (!rules) {
    rules = new Intl.PluralRules(locale);
    pluralRules.set(locale, rules);
  }
  const category = rules.select(n);
  return category === "one" ? "One" : category === "few" ? "Few" : "Many";
}

/** The key of a plural family for a count in a language. */
export function pluralKey(locale: Locale, family: PluralFamily, n: number): MessageKey {
  return `${family}${pluralForm(locale, n)}`;
}

// ---- lookup ----

/** The text of a key in a language, its placeholders filled. */
export function translate<K extends MessageKey>(locale: Locale, key: K, vars?: VarsFor<K>): string {
  return fill(tableOf(locale)[key], vars as Vars | undefined);
}

/** The text of a plural family for a count, with {n} filled by the count. */
export function translatePlural(
  locale: Locale,
  family: PluralFamily,
  n: number,
  vars?: Omit<Vars, "n">,
): string {
  return fill(tableOf(locale)[pluralKey(locale, family, n)], { ...vars, n });
}
