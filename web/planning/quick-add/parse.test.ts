import { describe, expect, it } from "vitest";
import { parseQuickAdd, partKey, QuickPriority, type QuickAddContext, type QuickAddLanguage, type QuickAddResult } from "./parse";

// Wednesday 10 March 2027: Monday of this week is the 8th, next week starts on the 15th.
const TODAY = "2027-03-10";

const CONTEXTS: Record<QuickAddLanguage, Omit<QuickAddContext, "today">> = {
  en: {
    language: "en",
    roles: [
      { id: "family", name: "Family" },
      { id: "work", name: "Work" },
    ],
    tags: [{ id: "errands", name: "errands" }],
    projects: [
      { id: "garden", name: "Garden" },
      { id: "move", name: "Big move" },
    ],
  },
  ru: {
    language: "ru",
    roles: [
      { id: "semya", name: "Семья" },
      { id: "rabota", name: "Работа" },
    ],
    tags: [{ id: "dacha", name: "Дача" }],
    projects: [{ id: "remont", name: "Ремонт" }],
  },
  it: {
    language: "it",
    roles: [
      { id: "famiglia", name: "Famiglia" },
      { id: "lavoro", name: "Lavoro" },
    ],
    tags: [{ id: "caffe", name: "Caffè" }],
    projects: [{ id: "mare", name: "Casa al mare" }],
  },
};

type Expected = Partial<Omit<QuickAddResult, "parts">> & { title: string };

const EMPTY: Omit<QuickAddResult, "parts" | "title"> = {
  date: null,
  time: null,
  durationMinutes: null,
  roleIds: [],
  tagIds: [],
  priority: null,
  projectId: null,
  repeatDays: null,
};

function read(language: QuickAddLanguage, line: string, today = TODAY) {
  return parseQuickAdd(line, { ...CONTEXTS[language], today });
}

function fields(result: QuickAddResult): Omit<QuickAddResult, "parts"> {
  const { parts: _parts, ...rest } = result;
  return rest;
}

const { Important, Normal, NotImportant } = QuickPriority;

const EN: Array<[string, Expected]> = [
  ["Call mom fri 10:00 30m #family !important", { title: "Call mom", date: "2027-03-12", time: "10:00", durationMinutes: 30, roleIds: ["family"], priority: Important }],
  ["Buy milk", { title: "Buy milk" }],
  ["Buy milk today", { title: "Buy milk", date: "2027-03-10" }],
  ["Buy milk tomorrow", { title: "Buy milk", date: "2027-03-11" }],
  ["Dentist day after tomorrow", { title: "Dentist", date: "2027-03-12" }],
  ["Gym monday", { title: "Gym", date: "2027-03-15" }],
  ["Gym on Monday", { title: "Gym", date: "2027-03-15" }],
  ["Report wednesday", { title: "Report", date: "2027-03-10" }],
  ["Report next wednesday", { title: "Report", date: "2027-03-17" }],
  ["Report this thu", { title: "Report", date: "2027-03-11" }],
  ["Plan the trip next week", { title: "Plan the trip", date: "2027-03-15" }],
  ["Review in 3 days", { title: "Review", date: "2027-03-13" }],
  ["Review in 2 weeks", { title: "Review", date: "2027-03-24" }],
  ["Pay rent 04/01", { title: "Pay rent", date: "2027-04-01" }],
  ["Pay rent 3/9", { title: "Pay rent", date: "2028-03-09" }],
  ["Pay rent 12/25/2027", { title: "Pay rent", date: "2027-12-25" }],
  ["Pay rent 02/30", { title: "Pay rent 02/30" }],
  ["Party march 20", { title: "Party", date: "2027-03-20" }],
  ["Party 20 March", { title: "Party", date: "2027-03-20" }],
  ["Party mar 20th", { title: "Party", date: "2027-03-20" }],
  ["Party jan 5", { title: "Party", date: "2028-01-05" }],
  ["Party 2027-06-01", { title: "Party", date: "2027-06-01" }],
  ["May 5 recital", { title: "recital", date: "2027-05-05" }],
  ["I may call", { title: "I may call" }],
  ["Standup 9:30", { title: "Standup", time: "09:30" }],
  ["Standup at 9", { title: "Standup", time: "09:00" }],
  ["Standup at 9pm", { title: "Standup", time: "21:00" }],
  ["Standup 9pm", { title: "Standup", time: "21:00" }],
  ["Standup 10am", { title: "Standup", time: "10:00" }],
  ["Standup 12am", { title: "Standup", time: "00:00" }],
  ["Standup 12pm", { title: "Standup", time: "12:00" }],
  ["Standup 10:30 p.m.", { title: "Standup", time: "22:30" }],
  ["Lunch at noon", { title: "Lunch", time: "12:00" }],
  ["Dinner at 8 in the evening", { title: "Dinner", time: "20:00" }],
  ["Meeting 14:00-15:30", { title: "Meeting", time: "14:00", durationMinutes: 90 }],
  ["Call at 25", { title: "Call at 25" }],
  ["Call 24:00", { title: "Call 24:00" }],
  ["Run 45m", { title: "Run", durationMinutes: 45 }],
  ["Run 45 min", { title: "Run", durationMinutes: 45 }],
  ["Run 1h", { title: "Run", durationMinutes: 60 }],
  ["Run 1h30", { title: "Run", durationMinutes: 90 }],
  ["Run 1h30m", { title: "Run", durationMinutes: 90 }],
  ["Run 1.5h", { title: "Run", durationMinutes: 90 }],
  ["Run for 2 hours", { title: "Run", durationMinutes: 120 }],
  ["Run 90 minutes", { title: "Run", durationMinutes: 90 }],
  ["Read half an hour", { title: "Read", durationMinutes: 30 }],
  ["Water plants every monday", { title: "Water plants", repeatDays: 1, date: "2027-03-15" }],
  ["Water plants every mon and thu", { title: "Water plants", repeatDays: 9, date: "2027-03-11" }],
  ["Water plants every mon, fri", { title: "Water plants", repeatDays: 17, date: "2027-03-12" }],
  ["Standup every weekday 9:00", { title: "Standup", repeatDays: 31, date: "2027-03-10", time: "09:00" }],
  ["Stretch every day", { title: "Stretch", repeatDays: 127, date: "2027-03-10" }],
  ["Stretch daily 7:00", { title: "Stretch", repeatDays: 127, date: "2027-03-10", time: "07:00" }],
  ["Clean on saturdays", { title: "Clean", repeatDays: 32, date: "2027-03-13" }],
  ["Laundry every weekend", { title: "Laundry", repeatDays: 96, date: "2027-03-13" }],
  ["Call #fam", { title: "Call", roleIds: ["family"] }],
  ["Call #Work", { title: "Call", roleIds: ["work"] }],
  ["Shopping #errands", { title: "Shopping", tagIds: ["errands"] }],
  ["Shopping #err #fam", { title: "Shopping", tagIds: ["errands"], roleIds: ["family"] }],
  ["Email #nobody", { title: "Email #nobody" }],
  ["Fix the fence @garden", { title: "Fix the fence", projectId: "garden" }],
  ["Pack boxes @big move", { title: "Pack boxes", projectId: "move" }],
  ["Pack boxes @big", { title: "Pack boxes", projectId: "move" }],
  ["Taxes !high", { title: "Taxes", priority: Important }],
  ["Taxes !low", { title: "Taxes", priority: NotImportant }],
  ["Taxes !!", { title: "Taxes", priority: Important }],
  ["Taxes !imp", { title: "Taxes", priority: Important }],
  ["Taxes !3", { title: "Taxes", priority: NotImportant }],
  ["Taxes !normal", { title: "Taxes", priority: Normal }],
  ["Move the call from monday to friday", { title: "Move the call from to friday", date: "2027-03-15" }],
  ["Fri, 10:00 call Anna", { title: "call Anna", date: "2027-03-12", time: "10:00" }],
  ["Read 1984", { title: "Read 1984" }],
  ["Sunday brunch at 11am with Sam", { title: "brunch with Sam", date: "2027-03-14", time: "11:00" }],
  ["Flight 6:45am tomorrow 3h", { title: "Flight", date: "2027-03-11", time: "06:45", durationMinutes: 180 }],
];

const RU: Array<[string, Expected]> = [
  ["Позвонить маме пт 10:00 30м #семья !важно", { title: "Позвонить маме", date: "2027-03-12", time: "10:00", durationMinutes: 30, roleIds: ["semya"], priority: Important }],
  ["Купить молоко", { title: "Купить молоко" }],
  ["Купить молоко сегодня", { title: "Купить молоко", date: "2027-03-10" }],
  ["Купить молоко завтра", { title: "Купить молоко", date: "2027-03-11" }],
  ["Врач послезавтра", { title: "Врач", date: "2027-03-12" }],
  ["Спортзал в понедельник", { title: "Спортзал", date: "2027-03-15" }],
  ["Спортзал понедельник", { title: "Спортзал", date: "2027-03-15" }],
  ["Отчёт в среду", { title: "Отчёт", date: "2027-03-10" }],
  ["Отчёт во вторник", { title: "Отчёт", date: "2027-03-16" }],
  ["Отчёт в следующую среду", { title: "Отчёт", date: "2027-03-17" }],
  ["Отчёт в следующий понедельник", { title: "Отчёт", date: "2027-03-15" }],
  ["Отпуск на следующей неделе", { title: "Отпуск", date: "2027-03-15" }],
  ["Созвон через 3 дня", { title: "Созвон", date: "2027-03-13" }],
  ["Созвон через 2 недели", { title: "Созвон", date: "2027-03-24" }],
  ["Оплатить 01.04", { title: "Оплатить", date: "2027-04-01" }],
  ["Оплатить 9.3", { title: "Оплатить", date: "2028-03-09" }],
  ["Оплатить 25.12.2027", { title: "Оплатить", date: "2027-12-25" }],
  ["Оплатить 25.12.27", { title: "Оплатить", date: "2027-12-25" }],
  ["Оплатить 30.02", { title: "Оплатить 30.02" }],
  ["Праздник 20 марта", { title: "Праздник", date: "2027-03-20" }],
  ["Праздник 1 января", { title: "Праздник", date: "2028-01-01" }],
  ["Праздник 8 марта 2028", { title: "Праздник", date: "2028-03-08" }],
  ["Ёлка 31.12", { title: "Ёлка", date: "2027-12-31" }],
  ["Планёрка 9:30", { title: "Планёрка", time: "09:30" }],
  ["Планёрка в 9", { title: "Планёрка", time: "09:00" }],
  ["Планёрка в 10:30", { title: "Планёрка", time: "10:30" }],
  ["Ужин в 7 вечера", { title: "Ужин", time: "19:00" }],
  ["Пробежка в 7 утра", { title: "Пробежка", time: "07:00" }],
  ["Встреча в 3 дня", { title: "Встреча", time: "15:00" }],
  ["Звонок в 12 ночи", { title: "Звонок", time: "00:00" }],
  ["Обед в полдень", { title: "Обед", time: "12:00" }],
  ["Совещание 14:00-15:30", { title: "Совещание", time: "14:00", durationMinutes: 90 }],
  ["Встреча в 25", { title: "Встреча в 25" }],
  ["Бег 45м", { title: "Бег", durationMinutes: 45 }],
  ["Бег 45 мин", { title: "Бег", durationMinutes: 45 }],
  ["Бег 1ч", { title: "Бег", durationMinutes: 60 }],
  ["Бег 1ч30", { title: "Бег", durationMinutes: 90 }],
  ["Бег 1,5 ч", { title: "Бег", durationMinutes: 90 }],
  ["Бег 2 часа", { title: "Бег", durationMinutes: 120 }],
  ["Бег на 30 минут", { title: "Бег", durationMinutes: 30 }],
  ["Чтение полчаса", { title: "Чтение", durationMinutes: 30 }],
  ["Полить цветы каждый понедельник", { title: "Полить цветы", repeatDays: 1, date: "2027-03-15" }],
  ["Полить цветы каждую пятницу", { title: "Полить цветы", repeatDays: 16, date: "2027-03-12" }],
  ["Полить цветы каждое воскресенье", { title: "Полить цветы", repeatDays: 64, date: "2027-03-14" }],
  ["Планёрка по понедельникам", { title: "Планёрка", repeatDays: 1, date: "2027-03-15" }],
  ["Планёрка по понедельникам и четвергам", { title: "Планёрка", repeatDays: 9, date: "2027-03-11" }],
  ["Зарядка каждый день", { title: "Зарядка", repeatDays: 127, date: "2027-03-10" }],
  ["Зарядка ежедневно в 7:00", { title: "Зарядка", repeatDays: 127, date: "2027-03-10", time: "07:00" }],
  ["Отчёт по будням", { title: "Отчёт", repeatDays: 31, date: "2027-03-10" }],
  ["Уборка по выходным", { title: "Уборка", repeatDays: 96, date: "2027-03-13" }],
  ["Позвонить #сем", { title: "Позвонить", roleIds: ["semya"] }],
  ["Позвонить #Работа", { title: "Позвонить", roleIds: ["rabota"] }],
  ["Шашлыки #дача", { title: "Шашлыки", tagIds: ["dacha"] }],
  ["Письмо #никто", { title: "Письмо #никто" }],
  ["Ремонт крыши @ремонт", { title: "Ремонт крыши", projectId: "remont" }],
  ["Ремонт крыши @рем", { title: "Ремонт крыши", projectId: "remont" }],
  ["Налоги !срочно", { title: "Налоги", priority: Important }],
  ["Налоги !неважно", { title: "Налоги", priority: NotImportant }],
  ["Налоги !обычный", { title: "Налоги", priority: Normal }],
  ["Налоги !!", { title: "Налоги", priority: Important }],
  ["Перенести встречу с понедельника на пятницу", { title: "Перенести встречу с понедельника", date: "2027-03-12" }],
  ["Завтра в 10 созвон с Ириной 1ч", { title: "созвон с Ириной", date: "2027-03-11", time: "10:00", durationMinutes: 60 }],
  ["Спектакль в субботу в 19:00", { title: "Спектакль", date: "2027-03-13", time: "19:00" }],
  ["Подать документы в следующую пятницу в 9 утра", { title: "Подать документы", date: "2027-03-19", time: "09:00" }],
];

const IT: Array<[string, Expected]> = [
  ["Chiamare mamma ven 10:00 30m #famiglia !importante", { title: "Chiamare mamma", date: "2027-03-12", time: "10:00", durationMinutes: 30, roleIds: ["famiglia"], priority: Important }],
  ["Comprare il latte", { title: "Comprare il latte" }],
  ["Comprare il latte oggi", { title: "Comprare il latte", date: "2027-03-10" }],
  ["Comprare il latte domani", { title: "Comprare il latte", date: "2027-03-11" }],
  ["Dentista dopodomani", { title: "Dentista", date: "2027-03-12" }],
  ["Palestra lunedì", { title: "Palestra", date: "2027-03-15" }],
  ["Palestra lunedi", { title: "Palestra", date: "2027-03-15" }],
  ["Relazione mercoledì", { title: "Relazione", date: "2027-03-10" }],
  ["Relazione mercoledì prossimo", { title: "Relazione", date: "2027-03-17" }],
  ["Relazione il prossimo lunedì", { title: "Relazione", date: "2027-03-15" }],
  ["Vacanza la prossima settimana", { title: "Vacanza", date: "2027-03-15" }],
  ["Vacanza settimana prossima", { title: "Vacanza", date: "2027-03-15" }],
  ["Chiamata tra 3 giorni", { title: "Chiamata", date: "2027-03-13" }],
  ["Chiamata fra 2 settimane", { title: "Chiamata", date: "2027-03-24" }],
  ["Pagare 01/04", { title: "Pagare", date: "2027-04-01" }],
  ["Pagare 9/3", { title: "Pagare", date: "2028-03-09" }],
  ["Pagare 25/12/2027", { title: "Pagare", date: "2027-12-25" }],
  ["Pagare 30/02", { title: "Pagare 30/02" }],
  ["Festa 20 marzo", { title: "Festa", date: "2027-03-20" }],
  ["Festa il 20 marzo", { title: "Festa", date: "2027-03-20" }],
  ["Festa 1° gennaio", { title: "Festa", date: "2028-01-01" }],
  ["Riunione 9:30", { title: "Riunione", time: "09:30" }],
  ["Riunione alle 9", { title: "Riunione", time: "09:00" }],
  ["Riunione alle 10:30", { title: "Riunione", time: "10:30" }],
  ["Riunione alle ore 15", { title: "Riunione", time: "15:00" }],
  ["Ore 18:30 aperitivo", { title: "aperitivo", time: "18:30" }],
  ["Visita all'8", { title: "Visita", time: "08:00" }],
  ["Cena alle 8 di sera", { title: "Cena", time: "20:00" }],
  ["Corsa alle 7 di mattina", { title: "Corsa", time: "07:00" }],
  ["Caffè alle 3 del pomeriggio", { title: "Caffè", time: "15:00" }],
  ["Pranzo a mezzogiorno", { title: "Pranzo", time: "12:00" }],
  ["Incontro 14:00-15:30", { title: "Incontro", time: "14:00", durationMinutes: 90 }],
  ["Riunione alle 25", { title: "Riunione alle 25" }],
  ["Corsa 45m", { title: "Corsa", durationMinutes: 45 }],
  ["Corsa 45 min", { title: "Corsa", durationMinutes: 45 }],
  ["Corsa 1h", { title: "Corsa", durationMinutes: 60 }],
  ["Corsa 1h30", { title: "Corsa", durationMinutes: 90 }],
  ["Corsa 1,5 ore", { title: "Corsa", durationMinutes: 90 }],
  ["Corsa 2 ore", { title: "Corsa", durationMinutes: 120 }],
  ["Corsa per 30 minuti", { title: "Corsa", durationMinutes: 30 }],
  ["Lettura mezz'ora", { title: "Lettura", durationMinutes: 30 }],
  ["Lettura mezz’ora", { title: "Lettura", durationMinutes: 30 }],
  ["Annaffiare ogni lunedì", { title: "Annaffiare", repeatDays: 1, date: "2027-03-15" }],
  ["Annaffiare ogni lunedì e giovedì", { title: "Annaffiare", repeatDays: 9, date: "2027-03-11" }],
  ["Annaffiare tutti i venerdì", { title: "Annaffiare", repeatDays: 16, date: "2027-03-12" }],
  ["Ginnastica ogni giorno", { title: "Ginnastica", repeatDays: 127, date: "2027-03-10" }],
  ["Ginnastica tutti i giorni alle 7", { title: "Ginnastica", repeatDays: 127, date: "2027-03-10", time: "07:00" }],
  ["Report ogni giorno feriale", { title: "Report", repeatDays: 31, date: "2027-03-10" }],
  ["Pulizie nel fine settimana", { title: "Pulizie", repeatDays: 96, date: "2027-03-13" }],
  ["Chiamare #fam", { title: "Chiamare", roleIds: ["famiglia"] }],
  ["Chiamare #Lavoro", { title: "Chiamare", roleIds: ["lavoro"] }],
  ["Colazione #caffè", { title: "Colazione", tagIds: ["caffe"] }],
  ["Colazione #caffe", { title: "Colazione", tagIds: ["caffe"] }],
  ["Email #nessuno", { title: "Email #nessuno" }],
  ["Dipingere @casa al mare", { title: "Dipingere", projectId: "mare" }],
  ["Dipingere @casa", { title: "Dipingere", projectId: "mare" }],
  ["Tasse !urgente", { title: "Tasse", priority: Important }],
  ["Tasse !bassa", { title: "Tasse", priority: NotImportant }],
  ["Tasse !normale", { title: "Tasse", priority: Normal }],
  ["Tasse !1", { title: "Tasse", priority: Important }],
  ["Spostare la chiamata da lunedì a venerdì", { title: "Spostare la chiamata da a venerdì", date: "2027-03-15" }],
  ["Domani alle 10 chiamata con Giulia 1h", { title: "chiamata con Giulia", date: "2027-03-11", time: "10:00", durationMinutes: 60 }],
  ["Teatro sabato alle 21", { title: "Teatro", date: "2027-03-13", time: "21:00" }],
  ["Consegnare venerdì prossimo alle 9 di mattina", { title: "Consegnare", date: "2027-03-19", time: "09:00" }],
  ["Cena stasera alle 20", { title: "Cena", date: "2027-03-10", time: "20:00" }],
];

describe.each([
  ["en", EN],
  ["ru", RU],
  ["it", IT],
] as const)("quick add in %s", (language, rows) => {
  it.each(rows)("%s", (line, expected) => {
    expect(fields(read(language, line))).toEqual({ ...EMPTY, ...expected });
  });
});

describe("quick add around the calendar's edges", () => {
  it.each([
    // Sunday 3 January 2027: the week that began on 28 December ends today.
    ["en", "Call mon", "2027-01-03", "2027-01-04"],
    ["en", "Call next monday", "2027-01-03", "2027-01-04"],
    ["en", "Call sunday", "2027-01-03", "2027-01-03"],
    ["en", "Call next sunday", "2027-01-03", "2027-01-10"],
    ["en", "Call next week", "2027-01-03", "2027-01-04"],
    ["en", "Call 12/31", "2027-01-03", "2027-12-31"],
    ["ru", "Звонок завтра", "2027-01-03", "2027-01-04"],
    ["it", "Chiamata tra 2 giorni", "2026-12-31", "2027-01-02"],
    // 29 February
    ["en", "Call tomorrow", "2028-02-28", "2028-02-29"],
    ["ru", "Звонок 29.02", "2027-03-10", "2028-02-29"],
    ["it", "Chiamata 29/02", "2028-02-01", "2028-02-29"],
    ["en", "Call in 1 week", "2028-02-26", "2028-03-04"],
  ] as const)("%s %s on %s → %s", (language, line, today, date) => {
    expect(read(language, line, today).date).toBe(date);
  });

  it("a 29 February with a common year is not a date", () => {
    expect(read("ru", "Звонок 29.02.2027").date).toBeNull();
    expect(read("ru", "Звонок 29.02.2027").title).toBe("Звонок 29.02.2027");
  });
});

describe("quick add parts", () => {
  it("lists each part where it stands, so a chip can name and remove it", () => {
    const line = "Call mom fri 10:00 30m #family !important";
    const { parts } = read("en", line);
    expect(parts.map((p) => [p.kind, line.slice(p.start, p.end)])).toEqual([
      ["date", "fri"],
      ["time", "10:00"],
      ["duration", "30m"],
      ["role", "#family"],
      ["priority", "!important"],
    ]);
  });

  it("a removed part's words go back into the title and nothing else changes", () => {
    const line = "Call mom next friday 10:00";
    const date = read("en", line).parts.find((p) => p.kind === "date")!;
    const without = parseQuickAdd(line, { ...CONTEXTS.en, today: TODAY }, new Set([partKey(date)]));
    expect(fields(without)).toEqual({ ...EMPTY, title: "Call mom next friday", time: "10:00" });
  });

  it("a removed repeat does not turn its weekday into a date", () => {
    const line = "Water every monday";
    const repeat = read("en", line).parts.find((p) => p.kind === "repeat")!;
    const without = parseQuickAdd(line, { ...CONTEXTS.en, today: TODAY }, new Set([partKey(repeat)]));
    expect(fields(without)).toEqual({ ...EMPTY, title: "Water every monday" });
  });

  it("the best name wins: a whole name before a beginning, a role before a tag of the same name", () => {
    const ctx: QuickAddContext = {
      language: "en",
      today: TODAY,
      roles: [
        { id: "r-friends", name: "Friends" },
        { id: "r-fr", name: "Fr" },
      ],
      tags: [
        { id: "t-fr", name: "Fr" },
        { id: "t-french", name: "French" },
      ],
      projects: [],
    };
    expect(parseQuickAdd("Dinner #fr", ctx).roleIds).toEqual(["r-fr"]);
    expect(parseQuickAdd("Dinner #fre", ctx).tagIds).toEqual(["t-french"]);
    expect(parseQuickAdd("Dinner #frie", ctx).roleIds).toEqual(["r-friends"]);
  });

  it("a line of only parts has an empty title", () => {
    expect(read("en", "tomorrow 10:00").title).toBe("");
  });
});
