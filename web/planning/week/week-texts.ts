// Accessible names and screen-reader messages of the week planner for which the catalogue has no text
// yet. Placeholders: {task} the task's text, {place} a day with a time or "All day".

import type { Locale } from "@/core/i18n";

const TEXTS = {
  previousWeek: { en: "Previous week", ru: "Предыдущая неделя", it: "Settimana precedente" },
  nextWeek: { en: "Next week", ru: "Следующая неделя", it: "Settimana successiva" },
  currentWeek: { en: "Current week", ru: "Текущая неделя", it: "Settimana corrente" },
  dragHelp: {
    en: "Press Space to pick the task up. The arrow keys move it by half an hour or a day, and up into the all-day row. Space drops it, Escape puts it back.",
    ru: "Нажмите пробел, чтобы взять задачу. Стрелки двигают её на полчаса или на день, а вверх — в строку «Весь день». Пробел отпускает, Escape возвращает на место.",
    it: "Premi Spazio per prendere l'attività. Le frecce la spostano di mezz'ora o di un giorno, e in su nella riga «Tutto il giorno». Spazio la rilascia, Esc la rimette a posto.",
  },
  pickedUp: { en: "Picked up {task}", ru: "Взята задача {task}", it: "Presa l'attività {task}" },
  over: { en: "{task}: {place}", ru: "{task}: {place}", it: "{task}: {place}" },
  dropped: { en: "{task} moved to {place}", ru: "{task} перенесена: {place}", it: "{task} spostata: {place}" },
  notMoved: { en: "{task} stays where it was", ru: "{task} осталась на месте", it: "{task} resta dov'era" },
} as const satisfies Record<string, Record<Locale, string>>;

export type WeekTextKey = keyof typeof TEXTS;

export function weekText(key: WeekTextKey, locale: Locale, vars: { task?: string; place?: string } = {}): string {
  return TEXTS[key][locale].replace("{task}", () => vars.task ?? "").replace("{place}", () => vars.place ?? "");
}
