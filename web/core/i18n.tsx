// Interface language: the provider that holds the current language and the `useT`
// hook that screens use to look texts up.

import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import {
  chooseLocale,
  isLocale,
  loadCatalogue,
  loadedCatalogue,
  translate,
  translatePlural,
  type Locale,
  type MessageKey,
  type PluralFamily,
  type Vars,
  type VarsFor,
} from "../i18n";

export {
  LOCALES,
  fill,
  isLocale,
  loadCatalogue,
  pluralForm,
  pluralKey,
  translate,
  type Locale,
  type MessageKey,
  type PluralFamily,
  type Vars,
  type VarsFor,
} from "../i18n";

/** Local storage key of the chosen language; it survives sign-out. */
const LOCALE_STORAGE_KEY = "locale";

export type Translate = <K extends MessageKey>(key: K, vars?: VarsFor<K>) => string;

export interface I18nValue {
  /** The current language, also the locale for formatting dates and numbers. */
  locale: Locale;
  /** Switches the language (once its table is here, so no text shows as its key) and remembers the choice. */
  setLocale: (locale: Locale) => void;
  /** The text of a key in the current language, with the given placeholder values filled in. */
  t: Translate;
  /** The text of a count-dependent family (`One`/`Few`/`Many` keys) for n, {n} filled. */
  tn: (family: PluralFamily, n: number, vars?: Omit<Vars, "n">) => string;
}

function readStoredLocale(): string | null {
  try {
    return localStorage.getItem(LOCALE_STORAGE_KEY);
  } catch {
    return null;
  }
}

function storeLocale(locale: Locale): void {
  try {
    localStorage.setItem(LOCALE_STORAGE_KEY, locale);
  } catch {
    // Storage is unavailable or full: the choice holds for this page's life only.
  }
}

/** The language to start in, from local storage and the web view's preferred language. */
export function startLocale(): Locale {
  const preferred = typeof navigator === "undefined" ? undefined : navigator.language;
  return chooseLocale(readStoredLocale(), preferred);
}

const I18nContext = createContext<I18nValue | null>(null);

/**
 * Holds the current language. The table of the language to start in is normally loaded before the interface
 * is first drawn (see `startApp`); when it is not, the provider shows English until it has arrived.
 */
export function I18nProvider({ children, initialLocale }: { children: ReactNode; initialLocale?: Locale }) {
  const [wanted] = useState<Locale>(() => initialLocale ?? startLocale());
  const [locale, setLocaleState] = useState<Locale>(() => (loadedCatalogue(wanted) ? wanted : "en"));
  // The last language asked for: a slower table arriving after a later choice does not win.
  const requested = useRef<Locale>(wanted);

  const switchTo = useCallback((next: Locale) => {
    requested.current = next;
    if (loadedCatalogue(next)) {
      setLocaleState(next);
      return;
    }
    loadCatalogue(next).then(
      () => {
        if (requested.current === next) setLocaleState(next);
      },
      () => undefined,
    );
  }, []);

  useEffect(() => {
    if (!loadedCatalogue(wanted)) switchTo(wanted);
  }, [wanted, switchTo]);

  const setLocale = useCallback(
    (next: Locale) => {
      if (!isLocale(next)) return;
      storeLocale(next);
      switchTo(next);
    },
    [switchTo],
  );

  useEffect(() => {
    document.documentElement.lang = locale;
  }, [locale]);

  const value = useMemo<I18nValue>(
    () => ({
      locale,
      setLocale,
      t: (key, vars) => translate(locale, key, vars),
      tn: (family, n, vars) => translatePlural(locale, family, n, vars),
    }),
    [locale, setLocale],
  );

  return <I18nContext.Provider value={value}>{children}</I18nContext.Provider>;
}

/** The current language's texts, or null outside the provider (a screen drawn before the interface is). */
export function useOptionalT(): I18nValue | null {
  return useContext(I18nContext);
}

export function useT(): I18nValue {
  const value = useContext(I18nContext);
  if (!value) throw new Error("useT must be used inside I18nProvider");
  return value;
}
