// Light or dark theme: held by the provider, remembered in local storage and applied
// to the document as the root "dark" class and the `theme-color` meta tag.

import { createContext, useCallback, useContext, useLayoutEffect, useMemo, useState, type ReactNode } from "react";

export type Theme = "light" | "dark";

/** Local storage key of the chosen theme; it survives sign-out. */
const THEME_STORAGE_KEY = "theme";

const DEFAULT_THEME: Theme = "light";

/** The browser chrome colour for each theme; the entry page starts with the light one. */
export const THEME_COLORS: Readonly<Record<Theme, string>> = { light: "#ffffff", dark: "#0a0a0a" };

export function isTheme(value: unknown): value is Theme {
  return value === "light" || value === "dark";
}

/** The stored theme, or light when none or an unknown value is stored. The system preference is not consulted. */
function startTheme(): Theme {
  try {
    const stored = localStorage.getItem(THEME_STORAGE_KEY);
    return isTheme(stored) ? stored : DEFAULT_THEME;
  } catch {
    return DEFAULT_THEME;
  }
}

/** Puts a theme on the document: the root class "dark" and the `theme-color` meta content. */
export function applyTheme(theme: Theme, doc: Document = document): void {
  doc.documentElement.classList.toggle("dark", theme === "dark");
  let meta = doc.querySelector<HTMLMetaElement>('meta[name="theme-color"]');
  if (!meta) {
    meta = doc.createElement("meta");
    meta.name = "theme-color";
    doc.head.appendChild(meta);
  }
  meta.content = THEME_COLORS[theme];
}

export interface ThemeValue {
  theme: Theme;
  /** Switches the theme at once and remembers the choice. */
  setTheme: (theme: Theme) => void;
}

const ThemeContext = createContext<ThemeValue | null>(null);

export function ThemeProvider({ children }: { children: ReactNode }) {
  const [theme, setThemeState] = useState<Theme>(startTheme);

  const setTheme = useCallback((next: Theme) => {
    if (!isTheme(next)) return;
    setThemeState(next);
    try {
      localStorage.setItem(THEME_STORAGE_KEY, next);
    } catch {
      // Storage is unavailable or full: the choice holds for this page's life only.
    }
  }, []);

  // Before paint, so a stored dark theme shows without a light flash.
  useLayoutEffect(() => {
    applyTheme(theme);
  }, [theme]);

  const value = useMemo(() => ({ theme, setTheme }), [theme, setTheme]);
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeValue {
  const value = useContext(ThemeContext);
  if (!value) throw new Error("useTheme must be used inside ThemeProvider");
  return value;
}
