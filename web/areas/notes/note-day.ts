/** The day a note was made: day and abbreviated month, with the year when it is not this year; "" when unreadable. */
export function noteDayText(createdAt: string, locale: string, now: Date = new Date()): string {
  const time = Date.parse(createdAt);
  if (Number.isNaN(time)) return "";
  const date = new Date(time);
  const options: Intl.DateTimeFormatOptions = { day: "numeric", month: "short" };
  if (date.getFullYear() !== now.getFullYear()) options.year = "numeric";
  return new Intl.DateTimeFormat(locale, options).format(date);
}
