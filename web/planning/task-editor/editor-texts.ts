// Accessible names of a few icon-only controls for which the catalogue has no text yet.

import type { Locale } from "@/core/i18n";

const TEXTS = {
  more: { en: "More", ru: "Ещё", it: "Altro" },
  clear: { en: "Clear", ru: "Очистить", it: "Cancella" },
  priority: { en: "Priority", ru: "Приоритет", it: "Priorità" },
} as const satisfies Record<string, Record<Locale, string>>;

export function editorText(key: keyof typeof TEXTS, locale: Locale): string {
  return TEXTS[key][locale];
}
