// The words quick add understands, one table per language. Every entry is written as a person types it; the
// parser compares them folded (lower case, accents and "ё" folded, see `fold`), so "lunedi" finds "lunedì".

export type QuickAddLanguage = "en" | "ru" | "it";

/** Which of a day-first or month-first numeric date ("12/03", "12.03") the language writes. */
export type DateOrder = "dmy" | "mdy";

export interface LanguageWords {
  dateOrder: DateOrder;
  /** Words for a day counted from today ("tomorrow" → 1). Several words form one phrase. */
  relativeDays: ReadonlyArray<readonly [phrase: string, days: number]>;
  /** Monday to Sunday, every form a person may type (full, short, the accusative after "в"). */
  weekdays: ReadonlyArray<readonly string[]>;
  /** January to December, every form (the genitive after a day number in Russian). */
  months: ReadonlyArray<readonly string[]>;
  /** Phrases that name the Monday of next week. */
  nextWeek: readonly string[];
  /** Words before a weekday that move it to next week ("next friday"); `nextAfter` stand after it. */
  nextBefore: readonly string[];
  nextAfter: readonly string[];
  /** Words before a weekday or a date that add nothing ("on friday", "в пятницу"). */
  dateFillers: readonly string[];
  /** "in 3 days": the word before the number, and the units with their length in days. */
  inWords: readonly string[];
  dayUnits: ReadonlyArray<readonly [unit: string, days: number]>;
  /** Words before a time ("at 10", "в 10", "alle 10"). */
  timeBefore: readonly string[];
  /** Words after an hour that say which half of the day it is in. */
  morning: readonly string[];
  afternoon: readonly string[];
  evening: readonly string[];
  night: readonly string[];
  /** The am/pm marks written after an hour ("10am", "10 pm"). */
  am: readonly string[];
  pm: readonly string[];
  /** Phrases for 12:00. */
  noon: readonly string[];
  /** Words before a length ("for 30m", "на 30 минут", "per 30 minuti"). */
  durationBefore: readonly string[];
  minuteUnits: readonly string[];
  hourUnits: readonly string[];
  /** Phrases for half an hour. */
  halfHour: readonly string[];
  /** "every monday": the words before weekdays; "daily"-like phrases with their days. */
  every: readonly string[];
  everyDays: ReadonlyArray<readonly [phrase: string, days: number]>;
  /** Plural weekday forms after "по" ("по понедельникам") with the words before them. */
  pluralWeekdaysBefore: readonly string[];
  pluralWeekdays: ReadonlyArray<readonly string[]>;
  /** Words that join weekdays in a list ("mon and thu"). */
  and: readonly string[];
  /** Words after "!" for each priority. */
  important: readonly string[];
  normal: readonly string[];
  notImportant: readonly string[];
}

const DIGIT_UNITS_MIN = ["m", "min", "mins"];
const DIGIT_UNITS_HOUR = ["h", "hr", "hrs"];

export const WORDS: Readonly<Record<QuickAddLanguage, LanguageWords>> = {
  en: {
    dateOrder: "mdy",
    relativeDays: [
      ["today", 0],
      ["tod", 0],
      ["tonight", 0],
      ["tomorrow", 1],
      ["tmr", 1],
      ["tmrw", 1],
      ["day after tomorrow", 2],
      ["yesterday", -1],
    ],
    weekdays: [
      ["monday", "mon"],
      ["tuesday", "tue", "tues"],
      ["wednesday", "wed"],
      ["thursday", "thu", "thur", "thurs"],
      ["friday", "fri"],
      ["saturday", "sat"],
      ["sunday", "sun"],
    ],
    months: [
      ["january", "jan"],
      ["february", "feb"],
      ["march", "mar"],
      ["april", "apr"],
      ["may"],
      ["june", "jun"],
      ["july", "jul"],
      ["august", "aug"],
      ["september", "sep", "sept"],
      ["october", "oct"],
      ["november", "nov"],
      ["december", "dec"],
    ],
    nextWeek: ["next week"],
    nextBefore: ["next"],
    nextAfter: [],
    dateFillers: ["on", "this"],
    inWords: ["in"],
    dayUnits: [
      ["day", 1],
      ["days", 1],
      ["week", 7],
      ["weeks", 7],
    ],
    timeBefore: ["at", "@"],
    morning: ["in the morning"],
    afternoon: ["in the afternoon"],
    evening: ["in the evening", "tonight"],
    night: ["at night"],
    am: ["am", "a.m."],
    pm: ["pm", "p.m."],
    noon: ["noon", "midday"],
    durationBefore: ["for"],
    minuteUnits: [...DIGIT_UNITS_MIN, "minute", "minutes"],
    hourUnits: [...DIGIT_UNITS_HOUR, "hour", "hours"],
    halfHour: ["half an hour", "half hour"],
    every: ["every", "each"],
    everyDays: [
      ["every day", 127],
      ["each day", 127],
      ["daily", 127],
      ["every weekday", 31],
      ["weekdays", 31],
      ["every weekend", 96],
      ["weekends", 96],
    ],
    pluralWeekdaysBefore: ["on"],
    pluralWeekdays: [["mondays"], ["tuesdays"], ["wednesdays"], ["thursdays"], ["fridays"], ["saturdays"], ["sundays"]],
    and: ["and", "&", ","],
    important: ["important", "high", "urgent", "imp"],
    normal: ["normal", "medium"],
    notImportant: ["low", "unimportant", "not-important", "notimportant", "later"],
  },
  ru: {
    dateOrder: "dmy",
    relativeDays: [
      ["сегодня", 0],
      ["сегодня вечером", 0],
      ["завтра", 1],
      ["послезавтра", 2],
      ["вчера", -1],
    ],
    weekdays: [
      ["понедельник", "пн", "пон"],
      ["вторник", "вт"],
      ["среда", "среду", "ср"],
      ["четверг", "чт", "чет"],
      ["пятница", "пятницу", "пт", "пят"],
      ["суббота", "субботу", "сб", "суб"],
      ["воскресенье", "вс", "воскр"],
    ],
    months: [
      ["января", "январь", "янв"],
      ["февраля", "февраль", "фев"],
      ["марта", "март", "мар"],
      ["апреля", "апрель", "апр"],
      ["мая", "май"],
      ["июня", "июнь", "июн"],
      ["июля", "июль", "июл"],
      ["августа", "август", "авг"],
      ["сентября", "сентябрь", "сен", "сент"],
      ["октября", "октябрь", "окт"],
      ["ноября", "ноябрь", "ноя", "нояб"],
      ["декабря", "декабрь", "дек"],
    ],
    nextWeek: ["на следующей неделе", "следующая неделя", "на след неделе"],
    nextBefore: ["в следующий", "в следующую", "в следующее", "следующий", "следующую", "следующее", "следующая"],
    nextAfter: [],
    dateFillers: ["в", "во", "на"],
    inWords: ["через"],
    dayUnits: [
      ["день", 1],
      ["дня", 1],
      ["дней", 1],
      ["неделю", 7],
      ["недели", 7],
      ["недель", 7],
    ],
    timeBefore: ["в", "во", "к"],
    morning: ["утра", "утром"],
    afternoon: ["дня", "днем"],
    evening: ["вечера", "вечером"],
    night: ["ночи", "ночью"],
    am: [],
    pm: [],
    noon: ["в полдень", "полдень"],
    durationBefore: ["на"],
    minuteUnits: ["м", "мин", "минут", "минуты", "минута", "минуту", ...DIGIT_UNITS_MIN],
    hourUnits: ["ч", "час", "часа", "часов", ...DIGIT_UNITS_HOUR],
    halfHour: ["полчаса", "на полчаса"],
    every: ["каждый", "каждую", "каждое", "каждая"],
    everyDays: [
      ["каждый день", 127],
      ["ежедневно", 127],
      ["по будням", 31],
      ["каждый будний день", 31],
      ["по выходным", 96],
      ["каждые выходные", 96],
    ],
    pluralWeekdaysBefore: ["по"],
    pluralWeekdays: [
      ["понедельникам"],
      ["вторникам"],
      ["средам"],
      ["четвергам"],
      ["пятницам"],
      ["субботам"],
      ["воскресеньям"],
    ],
    and: ["и", ","],
    important: ["важно", "важный", "важная", "важное", "срочно", "высокий"],
    normal: ["обычный", "обычная", "обычно", "средний", "нормально"],
    notImportant: ["неважно", "неважный", "неважная", "низкий", "потом"],
  },
  it: {
    dateOrder: "dmy",
    relativeDays: [
      ["oggi", 0],
      ["stasera", 0],
      ["domani", 1],
      ["dopodomani", 2],
      ["ieri", -1],
    ],
    weekdays: [
      ["lunedì", "lun"],
      ["martedì", "mar"],
      ["mercoledì", "mer"],
      ["giovedì", "gio"],
      ["venerdì", "ven"],
      ["sabato", "sab"],
      ["domenica", "dom"],
    ],
    months: [
      ["gennaio", "gen"],
      ["febbraio", "feb"],
      ["marzo"],
      ["aprile", "apr"],
      ["maggio", "mag"],
      ["giugno", "giu"],
      ["luglio", "lug"],
      ["agosto", "ago"],
      ["settembre", "set", "sett"],
      ["ottobre", "ott"],
      ["novembre", "nov"],
      ["dicembre", "dic"],
    ],
    nextWeek: ["la prossima settimana", "prossima settimana", "la settimana prossima", "settimana prossima"],
    nextBefore: ["il prossimo", "la prossima", "prossimo", "prossima"],
    nextAfter: ["prossimo", "prossima"],
    dateFillers: ["il", "di", "per"],
    inWords: ["tra", "fra"],
    dayUnits: [
      ["giorno", 1],
      ["giorni", 1],
      ["settimana", 7],
      ["settimane", 7],
    ],
    timeBefore: ["alle", "alle ore", "ore", "all'", "a", "verso le"],
    morning: ["di mattina", "del mattino", "di mattino"],
    afternoon: ["del pomeriggio", "di pomeriggio"],
    evening: ["di sera", "della sera"],
    night: ["di notte", "della notte"],
    am: [],
    pm: [],
    noon: ["a mezzogiorno", "mezzogiorno"],
    durationBefore: ["per"],
    minuteUnits: ["minuto", "minuti", ...DIGIT_UNITS_MIN],
    hourUnits: ["ora", "ore", ...DIGIT_UNITS_HOUR],
    halfHour: ["mezz'ora", "mezzora", "per mezz'ora"],
    every: ["ogni", "tutti i", "tutte le"],
    everyDays: [
      ["ogni giorno", 127],
      ["tutti i giorni", 127],
      ["ogni giorno feriale", 31],
      ["nei giorni feriali", 31],
      ["ogni fine settimana", 96],
      ["nel fine settimana", 96],
      ["ogni weekend", 96],
    ],
    pluralWeekdaysBefore: [],
    pluralWeekdays: [[], [], [], [], [], [], []],
    and: ["e", ","],
    important: ["importante", "urgente", "alta", "alto", "imp"],
    normal: ["normale", "media", "medio"],
    notImportant: ["bassa", "basso", "non-importante", "nonimportante", "dopo"],
  },
};
