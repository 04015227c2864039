import { parseDateKey } from "@/planning/calendar";

/** A project's date as day, abbreviated month and year, in the interface language's order and words. */
export function projectDateText(dateKey: string | null, locale: string): string {
  if (!dateKey || !/^\d{4}-\d{2}-\d{2}/.test(dateKey)) return "";
  return new Intl.DateTimeFormat(locale, { day: "numeric", month: "short", year: "numeric" }).format(
    parseDateKey(dateKey.slice(0, 10)),
  );
}
