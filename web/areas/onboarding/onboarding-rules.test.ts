import { describe, expect, it } from "vitest";
import type { MessageKey } from "@/i18n";
import { en } from "@/i18n/en";
import { it as italian } from "@/i18n/it";
import { ru } from "@/i18n/ru";
import {
  ageOf,
  birthYearInput,
  customRole,
  initialState,
  offeredSuggestions,
  onboardingRequest,
  type Gender,
  type OnboardingState,
} from "./onboarding-rules";

const YEAR = 2026;
const catalogues = { en, ru, it: italian };
const english = (key: MessageKey) => catalogues.en[key];
const russian = (key: MessageKey) => catalogues.ru[key];

describe("role suggestions", () => {
  const ALL = ["work", "home", "self", "mother", "father", "wife", "husband", "study", "girlfriend", "friend"];
  const FEMALE = ["work", "home", "self", "mother", "wife", "study", "girlfriend"];
  const MALE = ["work", "home", "self", "father", "husband", "study", "friend"];
  const without = (keys: string[], key: string) => keys.filter((k) => k !== key);

  it.each<[Gender, string, string[]]>([
    ["unspecified", "", ALL],
    ["female", "", FEMALE],
    ["male", "", MALE],
    ["unspecified", "2001", ALL], // 25
    ["female", "2000", without(FEMALE, "study")], // 26
    ["male", "1990", without(MALE, "study")], // 36
    ["male", "2031", MALE], // after this year: age unknown
    ["female", "1890", FEMALE], // before 1900: age unknown
    ["unspecified", "199", ALL], // incomplete
  ])("%s born %s is offered %j", (gender, birthYear, keys) => {
    expect(offeredSuggestions(gender, ageOf(birthYear, YEAR)).map((s) => s.key)).toEqual(keys);
  });

  it("with no gender given both friends are offered, each named Friend in English", () => {
    const friends = offeredSuggestions("unspecified", null).filter((s) => s.icon === "users");
    expect(friends.map((s) => english(s.label))).toEqual(["Friend", "Friend"]);
  });

  it.each([
    ["19a9x0", "1990"],
    ["123456", "1234"],
    [" 20 ", "20"],
  ])("the birth-year field keeps the digits of %j: %j", (typed, kept) => {
    expect(birthYearInput(typed)).toBe(kept);
  });
});

describe("the request of a finished first run", () => {
  function finished(): OnboardingState {
    return {
      ...initialState(),
      gender: "female",
      birthYear: "1990",
      selected: { ...initialState().selected, home: false, self: false, mother: true, father: true },
      custom: [customRole("  Runner "), customRole("   ")],
      tasks: { work: "  Ship the report ", self: "   ", mother: "Call the school", "custom:runner": "5k on Sunday", father: "Fix the bike" },
      dreams: ["", "  See Japan ", "  "],
      habits: [
        { text: " Gym ", timesPerWeek: 3 },
        { text: "  ", timesPerWeek: 5 },
        { text: "Read", timesPerWeek: 7 },
      ],
    };
  }

  it("sends the offered selected roles, then the custom ones, leaving out empty names, tasks, dreams and habits", () => {
    expect(onboardingRequest(finished(), { locale: "en", currentYear: YEAR, label: english })).toEqual({
      profile: { gender: 1, birthYear: 1990, locale: "en" },
      roles: [
        { name: "Work", iconName: "briefcase", color: "#bfdbfe", task: "Ship the report" },
        // The locked role stays selected whatever the selection says; a blank task is no task.
        { name: "Me", iconName: "user", color: "#ddd6fe" },
        { name: "Mother", iconName: "baby", color: "#fecaca", task: "Call the school" },
        { name: "Runner", iconName: "star", color: "#cbd5e1", task: "5k on Sunday" },
      ],
      tags: [],
      habits: [
        { text: "Gym", timesPerWeek: 3 },
        { text: "Read", timesPerWeek: 7 },
      ],
      dreams: ["See Japan"],
      weeklyReview: { text: "Review the week", days: 64, timeOfDay: "18:00" },
    });
  });

  it("a switch of gender drops the roles no longer offered with their tasks; the language names the roles and the review", () => {
    const state: OnboardingState = { ...finished(), gender: "male" };
    const body = onboardingRequest(state, { locale: "ru", currentYear: YEAR, label: russian });
    expect(body.roles.map((r) => [r.name, r.task])).toEqual([
      ["Работа", "Ship the report"],
      ["Я", undefined],
      ["Папа", "Fix the bike"],
      ["Runner", "5k on Sunday"],
    ]);
    expect(body.profile).toEqual({ gender: 2, birthYear: 1990, locale: "ru" });
    expect(body.weeklyReview?.text).toBe("Подвести итоги недели");
  });

  it("an incomplete birth year is sent as null, and an empty review text sends no review", () => {
    const body = onboardingRequest({ ...initialState(), birthYear: "199" }, {
      locale: "it",
      currentYear: YEAR,
      label: (key) => (key === "onboarding.review.task" ? "  " : catalogues.it[key]),
    });
    expect(body.profile).toEqual({ gender: 0, birthYear: null, locale: "it" });
    expect(body.weeklyReview).toBeNull();
    expect(body.dreams).toEqual([]);
    expect(body.habits).toEqual([]);
  });

  it("a custom role's key is its trimmed name in lower case", () => {
    expect(customRole("  Book Club ")).toEqual({ key: "custom:book club", name: "Book Club", icon: "star", color: "#cbd5e1" });
  });
});
