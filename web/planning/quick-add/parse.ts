// Quick add: one typed line read into the fields of a new task. Pure: the language's word table, today's date
// key and the user's roles, tags and projects come in; nothing reads the clock or the locale.
//
// The line is read word by word from the left. At each word the readers below are tried; the first that
// understands the words from there on takes them and they become one part (a chip the user can remove). A word
// that no reader takes stays in the title, and so does every later part of a kind already found (one date, one
// time, one length, one priority, one project), so "Move the call from monday to friday" keeps "to friday".

import { WORDS, type LanguageWords, type QuickAddLanguage } from "./words";

export type { QuickAddLanguage };

export const QuickPriority = { Normal: 0, Important: 2, NotImportant: 4 } as const;
export type QuickPriority = (typeof QuickPriority)[keyof typeof QuickPriority];

export interface Named {
  id: string;
  name: string;
}

export interface QuickAddContext {
  language: QuickAddLanguage;
  /** Today's date key (YYYY-MM-DD). */
  today: string;
  roles: readonly Named[];
  tags: readonly Named[];
  projects: readonly Named[];
}

export type QuickAddPart =
  | { kind: "date"; start: number; end: number; date: string }
  | { kind: "time"; start: number; end: number; time: string }
  | { kind: "duration"; start: number; end: number; minutes: number }
  | { kind: "role"; start: number; end: number; id: string; name: string }
  | { kind: "tag"; start: number; end: number; id: string; name: string }
  | { kind: "project"; start: number; end: number; id: string; name: string }
  | { kind: "priority"; start: number; end: number; priority: QuickPriority }
  | { kind: "repeat"; start: number; end: number; days: number };

export interface QuickAddResult {
  /** What no reader took, words joined by single spaces. */
  title: string;
  /** Date key of the day named, or of a repeat's first day; null when the line names none. */
  date: string | null;
  /** Time key; null when the line names none. */
  time: string | null;
  durationMinutes: number | null;
  roleIds: string[];
  tagIds: string[];
  priority: QuickPriority | null;
  projectId: string | null;
  /** A weekly repeat's days (Monday 1 … Sunday 64), or null. */
  repeatDays: number | null;
  /** The parts found, in the order they stand in the line. */
  parts: QuickAddPart[];
}

/** A part's identity in the line, for telling the parser to leave it as text (a removed chip). */
export function partKey(part: Pick<QuickAddPart, "start" | "end">): string {
  return `${part.start}-${part.end}`;
}

/** Lower case with accents, "ё" and apostrophe forms folded, so typed words meet the tables whatever their marks. */
export function fold(text: string): string {
  return text
    .toLowerCase()
    .replace(/ё/g, "е")
    .replace(/й/g, "\uE000")
    .normalize("NFD")
    .replace(/\p{M}/gu, "")
    .replace(/\uE000/g, "й")
    .replace(/[\u2019\u02bc`]/g, "'");
}

interface Word {
  /** Where the word stands in the line. */
  start: number;
  end: number;
  /** Folded, without trailing punctuation (the "," of "fri, 10:00"). */
  key: string;
}

function splitWords(line: string): Word[] {
  const words: Word[] = [];
  const re = /\S+/g;
  for (let m = re.exec(line); m; m = re.exec(line)) {
    const raw = m[0];
    let key = fold(raw);
    // Closing punctuation is not part of the word ("fri," "a.m."); a lone "," stays a word (a list joiner),
    // and "!" opens a priority.
    if (key.length > 1 && !key.startsWith("!")) key = key.replace(/[,;!?)]+$/u, "").replace(/\.$/, "") || key;
    words.push({ start: m.index, end: m.index + raw.length, key });
  }
  return words;
}

// ---------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------

function pad2(n: number): string {
  return String(n).padStart(2, "0");
}

function keyOf(y: number, m: number, d: number): string {
  return `${String(y).padStart(4, "0")}-${pad2(m)}-${pad2(d)}`;
}

/** Days since 1970-01-01 of a calendar date (no time zone: plain calendar arithmetic). */
function dayNumber(y: number, m: number, d: number): number {
  return Math.floor(Date.UTC(y, m - 1, d) / 86_400_000);
}

function fromDayNumber(n: number): string {
  const date = new Date(n * 86_400_000);
  return keyOf(date.getUTCFullYear(), date.getUTCMonth() + 1, date.getUTCDate());
}

function parseKey(key: string): [number, number, number] {
  return [Number(key.slice(0, 4)), Number(key.slice(5, 7)), Number(key.slice(8, 10))];
}

function shift(key: string, days: number): string {
  const [y, m, d] = parseKey(key);
  return fromDayNumber(dayNumber(y, m, d) + days);
}

/** 0 = Monday … 6 = Sunday. */
function weekdayIndex(key: string): number {
  const [y, m, d] = parseKey(key);
  return (((dayNumber(y, m, d) + 3) % 7) + 7) % 7; // 1970-01-01 was a Thursday
}

function isValidDate(y: number, m: number, d: number): boolean {
  if (m < 1 || m > 12 || d < 1) return false;
  return d <= new Date(Date.UTC(y, m, 0)).getUTCDate();
}

/** The first day on or after today that falls on the weekday. */
function comingWeekday(today: string, index: number): string {
  return shift(today, (index - weekdayIndex(today) + 7) % 7);
}

/** The weekday in the week after today's (weeks run Monday to Sunday). */
function nextWeeksWeekday(today: string, index: number): string {
  return shift(today, 7 - weekdayIndex(today) + index);
}

/** A day and month without a year: this year's, or next year's when this year's has passed. */
function comingDate(today: string, month: number, day: number, year?: number): string | null {
  if (year !== undefined) return isValidDate(year, month, day) ? keyOf(year, month, day) : null;
  const [ty] = parseKey(today);
  for (const y of [ty, ty + 1, ty + 2, ty + 3, ty + 4]) {
    if (!isValidDate(y, month, day)) continue;
    const key = keyOf(y, month, day);
    if (key >= today) return key;
  }
  return null;
}

function fullYear(text: string | undefined): number | undefined {
  if (text === undefined) return undefined;
  const n = Number(text);
  return text.length <= 2 ? 2000 + n : n;
}

// ---------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------

/** What a reader found: how many words it took and the part's value. */
type Found = { take: number } & DistributiveOmit<QuickAddPart, "start" | "end">;
type DistributiveOmit<T, K extends PropertyKey> = T extends unknown ? Omit<T, K> : never;

interface Reading {
  words: Word[];
  at: number;
  words_: LanguageWords;
  ctx: QuickAddContext;
}

/** The number of words from `at` that spell the phrase, or 0. */
function phraseAt(words: Word[], at: number, phrase: string): number {
  const parts = fold(phrase).split(" ");
  if (at + parts.length > words.length) return 0;
  for (let i = 0; i < parts.length; i++) if (words[at + i].key !== parts[i]) return 0;
  return parts.length;
}

/** The longest of the phrases found at `at`: its index and length. */
function anyPhraseAt(words: Word[], at: number, phrases: readonly string[]): { index: number; take: number } | null {
  let best: { index: number; take: number } | null = null;
  phrases.forEach((phrase, index) => {
    const take = phraseAt(words, at, phrase);
    if (take > 0 && (!best || take > best.take)) best = { index, take };
  });
  return best;
}

function weekdayAt(words: Word[], at: number, table: ReadonlyArray<readonly string[]>): number {
  if (at >= words.length) return -1;
  return table.findIndex((forms) => forms.some((form) => fold(form) === words[at].key));
}

function monthAt(words: Word[], at: number, lang: LanguageWords): number {
  if (at >= words.length) return -1;
  const key = words[at].key.replace(/\.$/, "");
  const index = lang.months.findIndex((forms) => forms.some((form) => fold(form) === key));
  return index < 0 ? -1 : index + 1;
}

const DAY_NUMBER = /^(\d{1,2})(?:st|nd|rd|th|°|-?го|-?е)?$/;
const YEAR = /^\d{4}$/;

function readDate(r: Reading): Found | null {
  const { words, at, words_: lang, ctx } = r;
  const key = words[at].key;

  const relative = anyPhraseAt(
    words,
    at,
    lang.relativeDays.map(([phrase]) => phrase),
  );
  if (relative) return { take: relative.take, kind: "date", date: shift(ctx.today, lang.relativeDays[relative.index][1]) };

  const nextWeek = anyPhraseAt(words, at, lang.nextWeek);
  if (nextWeek) return { take: nextWeek.take, kind: "date", date: nextWeeksWeekday(ctx.today, 0) };

  // "next friday", "в следующую пятницу", "il prossimo venerdì"
  const next = anyPhraseAt(words, at, lang.nextBefore);
  if (next) {
    const day = weekdayAt(words, at + next.take, lang.weekdays);
    if (day >= 0) return { take: next.take + 1, kind: "date", date: nextWeeksWeekday(ctx.today, day) };
  }

  const day = weekdayAt(words, at, lang.weekdays);
  if (day >= 0) {
    // "venerdì prossimo"
    const after = anyPhraseAt(words, at + 1, lang.nextAfter);
    if (after) return { take: 1 + after.take, kind: "date", date: nextWeeksWeekday(ctx.today, day) };
    return { take: 1, kind: "date", date: comingWeekday(ctx.today, day) };
  }

  // "in 3 days", "через 2 недели", "tra 3 giorni"
  if (lang.inWords.some((w) => fold(w) === key) && /^\d{1,3}$/.test(words[at + 1]?.key ?? "")) {
    const unit = lang.dayUnits.find(([u]) => fold(u) === words[at + 2]?.key);
    if (unit) return { take: 3, kind: "date", date: shift(ctx.today, Number(words[at + 1].key) * unit[1]) };
  }

  // 2027-03-12
  const iso = /^(\d{4})-(\d{2})-(\d{2})$/.exec(key);
  if (iso) {
    const [y, m, d] = [Number(iso[1]), Number(iso[2]), Number(iso[3])];
    return isValidDate(y, m, d) ? { take: 1, kind: "date", date: keyOf(y, m, d) } : null;
  }

  // 12.03, 12/03, 12/03/2027, 12.03.27 in the language's order
  const numeric = /^(\d{1,2})([./])(\d{1,2})(?:\2(\d{2}|\d{4}))?$/.exec(key);
  if (numeric) {
    const [a, b] = [Number(numeric[1]), Number(numeric[3])];
    const [month, dayOfMonth] = lang.dateOrder === "mdy" ? [a, b] : [b, a];
    const date = comingDate(ctx.today, month, dayOfMonth, fullYear(numeric[4]));
    return date ? { take: 1, kind: "date", date } : null;
  }

  // "12 march", "12 марта 2027", "march 12", "mar 12th"
  const dayFirst = DAY_NUMBER.exec(key);
  if (dayFirst) {
    const month = monthAt(words, at + 1, lang);
    if (month > 0) {
      const year = YEAR.test(words[at + 2]?.key ?? "") ? Number(words[at + 2].key) : undefined;
      const date = comingDate(ctx.today, month, Number(dayFirst[1]), year);
      return date ? { take: year === undefined ? 2 : 3, kind: "date", date } : null;
    }
  }
  const month = monthAt(words, at, lang);
  if (month > 0 && at + 1 < words.length) {
    const dayAfter = DAY_NUMBER.exec(words[at + 1].key);
    if (dayAfter) {
      const year = YEAR.test(words[at + 2]?.key ?? "") ? Number(words[at + 2].key) : undefined;
      const date = comingDate(ctx.today, month, Number(dayAfter[1]), year);
      return date ? { take: year === undefined ? 2 : 3, kind: "date", date } : null;
    }
  }
  return null;
}

/** "on friday", "в пятницу", "il 12 marzo": a filler word taken only together with the date after it. */
function readFilledDate(r: Reading): Found | null {
  const filler = anyPhraseAt(r.words, r.at, r.words_.dateFillers);
  if (!filler || r.at + filler.take >= r.words.length) return null;
  const found = readDate({ ...r, at: r.at + filler.take });
  return found ? { ...found, take: found.take + filler.take } : null;
}

/** A clock time written on its own: "10:00", "9:30", "10am", "10:30pm", "10 pm", or a range "10:00-11:30". */
function clockAt(words: Word[], at: number, lang: LanguageWords): { take: number; hour: number; minute: number; end?: number } | null {
  const key = words[at]?.key;
  if (key === undefined) return null;
  const range = /^(\d{1,2}):(\d{2})[-–](\d{1,2}):(\d{2})$/.exec(key);
  if (range) {
    const [h1, m1, h2, m2] = range.slice(1).map(Number);
    if (h1 > 23 || m1 > 59 || h2 > 24 || m2 > 59) return null;
    return { take: 1, hour: h1, minute: m1, end: h2 * 60 + m2 };
  }
  const marks = [...lang.am.map((m) => [m, "am"] as const), ...lang.pm.map((m) => [m, "pm"] as const)];
  for (const [written, half] of marks) {
    const mark = fold(written).replace(/\.$/, "");
    const glued = new RegExp(`^(\\d{1,2})(?::(\\d{2}))?${mark.replace(/\./g, "\\.")}$`).exec(key);
    const apart = words[at + 1]?.key === mark ? /^(\d{1,2})(?::(\d{2}))?$/.exec(key) : null;
    const found = glued ?? apart;
    if (!found) continue;
    const hour = Number(found[1]);
    const minute = found[2] ? Number(found[2]) : 0;
    if (hour < 1 || hour > 12 || minute > 59) return null;
    return { take: glued ? 1 : 2, hour: (hour % 12) + (half === "pm" ? 12 : 0), minute };
  }
  const plain = /^(\d{1,2}):(\d{2})$/.exec(key);
  if (plain) {
    const [hour, minute] = [Number(plain[1]), Number(plain[2])];
    if (hour > 23 || minute > 59) return null;
    return { take: 1, hour, minute };
  }
  return null;
}

/** The half-of-day words after an hour: "в 7 вечера", "alle 9 di sera", "at 8 in the morning". */
function dayHalf(words: Word[], at: number, lang: LanguageWords, hour: number): { take: number; hour: number } | null {
  const tests: Array<[readonly string[], (h: number) => number | null]> = [
    [lang.morning, (h) => (h >= 1 && h <= 11 ? h : h === 12 ? 0 : null)],
    [lang.afternoon, (h) => (h >= 1 && h <= 6 ? h + 12 : h === 12 ? 12 : null)],
    [lang.evening, (h) => (h >= 4 && h <= 11 ? h + 12 : null)],
    [lang.night, (h) => (h === 12 ? 0 : h >= 1 && h <= 4 ? h : h >= 9 && h <= 11 ? h + 12 : null)],
  ];
  for (const [phrases, convert] of tests) {
    const found = anyPhraseAt(words, at, phrases);
    if (!found) continue;
    const converted = convert(hour);
    if (converted !== null) return { take: found.take, hour: converted };
  }
  return null;
}

function readTime(r: Reading): Found | Found[] | null {
  const { words, at, words_: lang } = r;
  const noon = anyPhraseAt(words, at, lang.noon);
  if (noon) return { take: noon.take, kind: "time", time: "12:00" };

  const timed = (take: number, hour: number, minute: number, end?: number): Found | Found[] => {
    const time: Found = { take, kind: "time", time: `${pad2(hour)}:${pad2(minute)}` };
    if (end === undefined) return time;
    const minutes = end - (hour * 60 + minute);
    return minutes > 0 ? [time, { take: 0, kind: "duration", minutes }] : time;
  };

  const clock = clockAt(words, at, lang);
  if (clock) {
    const half = clock.end === undefined && clock.hour <= 12 ? dayHalf(words, at + clock.take, lang, clock.hour) : null;
    if (half) return timed(clock.take + half.take, half.hour, clock.minute);
    return timed(clock.take, clock.hour, clock.minute, clock.end);
  }

  // "at 10", "в 10", "alle 10", "ore 18:30", with the half of the day after it
  const before = anyPhraseAt(words, at, lang.timeBefore);
  if (before) {
    const after = at + before.take;
    const noonAfter = anyPhraseAt(words, after, lang.noon);
    if (noonAfter) return { take: before.take + noonAfter.take, kind: "time", time: "12:00" };
    const clockAfter = clockAt(words, after, lang);
    if (clockAfter) {
      const half = clockAfter.end === undefined && clockAfter.hour <= 12 ? dayHalf(words, after + clockAfter.take, lang, clockAfter.hour) : null;
      if (half) return timed(before.take + clockAfter.take + half.take, half.hour, clockAfter.minute);
      return timed(before.take + clockAfter.take, clockAfter.hour, clockAfter.minute, clockAfter.end);
    }
    const bare = /^(\d{1,2})$/.exec(words[after]?.key ?? "");
    if (bare) {
      const hour = Number(bare[1]);
      if (hour > 23) return null;
      // "в 3 дня" is a time, "через 3 дня" a date: only the half-of-day words follow a bare hour here.
      const half = hour <= 12 ? dayHalf(words, after + 1, lang, hour) : null;
      if (half) return timed(before.take + 1 + half.take, half.hour, 0);
      return timed(before.take + 1, hour, 0);
    }
    // Italian writes "all'una"-like elisions glued to the hour: "all'8".
  }
  const elided = /^all'(\d{1,2})(?::(\d{2}))?$/.exec(words[at].key);
  if (elided && lang === WORDS.it) {
    const hour = Number(elided[1]);
    const minute = elided[2] ? Number(elided[2]) : 0;
    if (hour <= 23 && minute <= 59) return timed(1, hour, minute);
  }
  return null;
}

function unitMinutes(unit: string, lang: LanguageWords): number | null {
  if (lang.minuteUnits.some((u) => fold(u) === unit)) return 1;
  if (lang.hourUnits.some((u) => fold(u) === unit)) return 60;
  return null;
}

/** "30m", "90 min", "1h30", "1h30m", "1,5 ч", "2 ore", "полчаса". */
function readDuration(r: Reading): Found | null {
  const { words, at, words_: lang } = r;
  const half = anyPhraseAt(words, at, lang.halfHour);
  if (half) return { take: half.take, kind: "duration", minutes: 30 };

  const before = anyPhraseAt(words, at, lang.durationBefore);
  const start = before && at + before.take < words.length ? at + before.take : at;
  const lead = start - at;
  const key = words[start].key;
  const ok = (take: number, minutes: number): Found | null =>
    minutes > 0 && minutes <= 24 * 60 ? { take: lead + take, kind: "duration", minutes: Math.round(minutes) } : null;

  // "1h30", "1h30m", "1ч30", "2h15min"
  const mixed = /^(\d{1,2})(\p{L}+)(\d{1,2})(\p{L}*)$/u.exec(key);
  if (mixed && unitMinutes(mixed[2], lang) === 60 && (mixed[4] === "" || unitMinutes(mixed[4], lang) === 1)) {
    return ok(1, Number(mixed[1]) * 60 + Number(mixed[3]));
  }
  // "30m", "1.5h", "1,5ч"
  const glued = /^(\d+(?:[.,]\d+)?)(\p{L}+)$/u.exec(key);
  if (glued) {
    const unit = unitMinutes(glued[2], lang);
    if (unit !== null) return ok(1, Number(glued[1].replace(",", ".")) * unit);
  }
  // "90 min", "1,5 ч", "2 ore"
  const number = /^(\d+(?:[.,]\d+)?)$/.exec(key);
  if (number && start + 1 < words.length) {
    const unit = unitMinutes(words[start + 1].key.replace(/\.$/, ""), lang);
    if (unit !== null) return ok(2, Number(number[1].replace(",", ".")) * unit);
  }
  return null;
}

/** "every monday", "every mon and thu", "каждую пятницу", "по понедельникам", "ogni lunedì", "every day". */
function readRepeat(r: Reading): Found | null {
  const { words, at, words_: lang } = r;
  const fixed = anyPhraseAt(
    words,
    at,
    lang.everyDays.map(([phrase]) => phrase),
  );
  if (fixed) return { take: fixed.take, kind: "repeat", days: lang.everyDays[fixed.index][1] };

  const list = (from: number, table: ReadonlyArray<readonly string[]>): { take: number; days: number } | null => {
    let i = from;
    let days = 0;
    for (;;) {
      const day = weekdayAt(words, i, table);
      if (day < 0) break;
      days |= 1 << day;
      i += 1;
      // a "," glued to the day ("mon,") or standing alone, or "and", joins the next day
      const joiner = i < words.length && lang.and.some((a) => fold(a) === words[i].key) ? 1 : 0;
      if (joiner && weekdayAt(words, i + 1, table) >= 0) i += joiner;
      else if (weekdayAt(words, i, table) < 0) break;
    }
    return days ? { take: i - from, days } : null;
  };

  const every = anyPhraseAt(words, at, lang.every);
  if (every) {
    const days = list(at + every.take, lang.weekdays);
    if (days) return { take: every.take + days.take, kind: "repeat", days: days.days };
  }
  const plural = lang.pluralWeekdaysBefore.length ? anyPhraseAt(words, at, lang.pluralWeekdaysBefore) : null;
  const pluralFrom = plural ? at + plural.take : at;
  const days = list(pluralFrom, lang.pluralWeekdays);
  if (days) return { take: pluralFrom - at + days.take, kind: "repeat", days: days.days };
  return null;
}

function readPriority(r: Reading): Found | null {
  const key = r.words[r.at].key;
  if (!key.startsWith("!")) return null;
  const rest = key.slice(1);
  if (rest === "" || rest === "!" || rest === "1") return { take: 1, kind: "priority", priority: QuickPriority.Important };
  if (rest === "2") return { take: 1, kind: "priority", priority: QuickPriority.Normal };
  if (rest === "3") return { take: 1, kind: "priority", priority: QuickPriority.NotImportant };
  const lang = r.words_;
  const pick: Array<[readonly string[], QuickPriority]> = [
    [lang.important, QuickPriority.Important],
    [lang.normal, QuickPriority.Normal],
    [lang.notImportant, QuickPriority.NotImportant],
  ];
  // A whole word first, then a beginning of at least three letters ("!imp").
  for (const [list, priority] of pick) if (list.some((w) => fold(w) === rest)) return { take: 1, kind: "priority", priority };
  if (rest.length >= 3) {
    for (const [list, priority] of pick) if (list.some((w) => fold(w).startsWith(rest))) return { take: 1, kind: "priority", priority };
  }
  return null;
}

interface NameMatch {
  take: number;
  record: Named;
  /** Lower is better: 0 the whole name in words, 1 the whole name run together, 2 a beginning. */
  rank: number;
}

/** A name after "#" or "@": the whole name (over several words when it has spaces) or its beginning. */
function matchName(words: Word[], at: number, sign: string, records: readonly Named[]): NameMatch | null {
  const first = words[at].key;
  if (!first.startsWith(sign) || first.length === 1) return null;
  const typed = first.slice(1);
  let best: NameMatch | null = null;
  const better = (m: NameMatch) =>
    !best || m.rank < best.rank || (m.rank === best.rank && (m.take > best.take || (m.take === best.take && m.record.name.length < best.record.name.length)));
  for (const record of records) {
    const nameWords = fold(record.name).split(/\s+/).filter(Boolean);
    if (nameWords.length === 0) continue;
    // "#big project" for "Big project"
    if (nameWords[0] === typed && nameWords.length > 1) {
      let i = 1;
      while (i < nameWords.length && words[at + i]?.key === nameWords[i]) i++;
      if (i === nameWords.length) {
        const m = { take: i, record, rank: 0 };
        if (better(m)) best = m;
        continue;
      }
    }
    const compact = nameWords.join("");
    const dashed = nameWords.join("-");
    const candidate: NameMatch | null =
      compact === typed || dashed === typed || (nameWords.length === 1 && nameWords[0] === typed)
        ? { take: 1, record, rank: nameWords.length === 1 ? 0 : 1 }
        : compact.startsWith(typed) || dashed.startsWith(typed)
          ? { take: 1, record, rank: 2 }
          : null;
    if (candidate && better(candidate)) best = candidate;
  }
  return best;
}

function readRoleOrTag(r: Reading): Found | null {
  const role = matchName(r.words, r.at, "#", r.ctx.roles);
  const tag = matchName(r.words, r.at, "#", r.ctx.tags);
  // roles win a tie: they are what the planner is built around
  if (role && (!tag || role.rank <= tag.rank)) return { take: role.take, kind: "role", id: role.record.id, name: role.record.name };
  if (tag) return { take: tag.take, kind: "tag", id: tag.record.id, name: tag.record.name };
  return null;
}

function readProject(r: Reading): Found | null {
  const project = matchName(r.words, r.at, "@", r.ctx.projects);
  return project ? { take: project.take, kind: "project", id: project.record.id, name: project.record.name } : null;
}

const READERS: ReadonlyArray<(r: Reading) => Found | Found[] | null> = [
  readPriority,
  readRoleOrTag,
  readProject,
  readRepeat,
  readDuration,
  readTime,
  readDate,
  readFilledDate,
];

/** Kinds that a line holds once; later ones stay in the title. */
const SINGLE = new Set<QuickAddPart["kind"]>(["date", "time", "duration", "priority", "project", "repeat"]);

/**
 * Reads a quick-add line. `ignored` holds `partKey`s of parts the user removed: their words stay in the title.
 */
export function parseQuickAdd(line: string, ctx: QuickAddContext, ignored: ReadonlySet<string> = new Set()): QuickAddResult {
  const words = splitWords(line);
  const lang = WORDS[ctx.language];
  const parts: QuickAddPart[] = [];
  const titleWords: string[] = [];
  const seen = new Set<QuickAddPart["kind"]>();

  let at = 0;
  while (at < words.length) {
    let taken = 0;
    for (const reader of READERS) {
      const result = reader({ words, at, words_: lang, ctx });
      if (!result) continue;
      const found = Array.isArray(result) ? result : [result];
      const take = Math.max(...found.map((f) => f.take));
      const start = words[at].start;
      const end = words[at + take - 1].end;
      if (ignored.has(partKey({ start, end }))) {
        // a removed chip: its words are title, and no shorter reading of them comes back as another part
        for (let i = at; i < at + take; i++) titleWords.push(line.slice(words[i].start, words[i].end));
        taken = take;
        break;
      }
      const kinds = found.map((f) => f.kind);
      if (kinds.some((k) => SINGLE.has(k) && seen.has(k))) continue;
      // a repeat names the first day itself; a date and a repeat together keep the date as the start
      for (const f of found) {
        const { take: _take, ...value } = f;
        parts.push({ ...value, start, end } as QuickAddPart);
        seen.add(f.kind);
      }
      taken = take;
      break;
    }
    if (taken === 0) {
      titleWords.push(line.slice(words[at].start, words[at].end));
      at += 1;
    } else {
      at += taken;
    }
  }

  const first = <K extends QuickAddPart["kind"]>(kind: K) =>
    parts.find((p): p is Extract<QuickAddPart, { kind: K }> => p.kind === kind);
  const repeat = first("repeat");
  const explicitDate = first("date")?.date ?? null;
  const date = explicitDate ?? (repeat ? firstDayOf(ctx.today, repeat.days) : null);

  return {
    title: titleWords.join(" ").trim(),
    date,
    time: first("time")?.time ?? null,
    durationMinutes: first("duration")?.minutes ?? null,
    roleIds: unique(parts.flatMap((p) => (p.kind === "role" ? [p.id] : []))),
    tagIds: unique(parts.flatMap((p) => (p.kind === "tag" ? [p.id] : []))),
    priority: first("priority")?.priority ?? null,
    projectId: first("project")?.id ?? null,
    repeatDays: repeat?.days ?? null,
    parts,
  };
}

/** The first day on or after today that is one of the days. */
function firstDayOf(today: string, days: number): string {
  for (let i = 0; i < 7; i++) {
    const key = shift(today, i);
    if (days & (1 << weekdayIndex(key))) return key;
  }
  return today;
}

function unique(ids: string[]): string[] {
  return [...new Set(ids)];
}
