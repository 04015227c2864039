// Dates as the device sees them: local calendar days, weeks starting on Monday.

const pad = (n: number) => String(n).padStart(2, "0");

/** "2024-03-11": the local calendar day of `date`. */
export function dateKey(date: Date): string {
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** `date` moved by `n` calendar days (negative goes back), time of day kept. */
export function plusDays(date: Date, n: number): Date {
  const d = new Date(date);
  d.setDate(d.getDate() + n);
  return d;
}

export function daysFromNow(n: number): Date {
  return plusDays(new Date(), n);
}

/** Midnight of the Monday that starts the week of `date`. */
export function mondayOf(date: Date): Date {
  const d = new Date(date.getFullYear(), date.getMonth(), date.getDate());
  d.setDate(d.getDate() - ((d.getDay() + 6) % 7));
  return d;
}

/** The key of the week holding `date`: its Monday's date key. */
export function mondayKey(date: Date): string {
  return dateKey(mondayOf(date));
}

/** "Wed Dec 16", as the week's day headers read in English. */
export function dayName(date: Date): string {
  const weekday = new Intl.DateTimeFormat("en", { weekday: "short" }).format(date);
  return `${weekday} ${new Intl.DateTimeFormat("en", { day: "numeric", month: "short" }).format(date)}`;
}

/** "09:30 AM", as the week's slots and blocks read a time in English. */
export function clock(hour: number, minute = 0): string {
  return new Intl.DateTimeFormat("en", { hour: "2-digit", minute: "2-digit" }).format(new Date(2000, 0, 1, hour, minute));
}
