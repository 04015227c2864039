// The first run's state and what it sends: which roles are offered for a gender and an age, which are
// selected, and the one request that sets the account up.

import type { Locale, MessageKey } from "@/i18n";

export type Gender = "female" | "male" | "unspecified";

const GENDER_CODE: Record<Gender, number> = { unspecified: 0, female: 1, male: 2 };

export interface RoleSuggestion {
  key: string;
  label: MessageKey;
  icon: string;
  color: string;
  preselected: boolean;
  locked?: boolean;
  gender?: Exclude<Gender, "unspecified">;
  /** Offered only up to this age (or while the age is unknown). */
  maxAge?: number;
}

const ROLE_SUGGESTIONS: readonly RoleSuggestion[] = [
  { key: "work", label: "onboarding.role.work", icon: "briefcase", color: "#bfdbfe", preselected: true },
  { key: "home", label: "onboarding.role.home", icon: "house", color: "#fed7aa", preselected: true },
  { key: "self", label: "onboarding.role.self", icon: "user", color: "#ddd6fe", preselected: true, locked: true },
  { key: "mother", label: "onboarding.role.mother", icon: "baby", color: "#fecaca", preselected: false, gender: "female" },
  { key: "father", label: "onboarding.role.father", icon: "baby", color: "#fecaca", preselected: false, gender: "male" },
  { key: "wife", label: "onboarding.role.wife", icon: "heart", color: "#fbcfe8", preselected: false, gender: "female" },
  { key: "husband", label: "onboarding.role.husband", icon: "heart", color: "#fbcfe8", preselected: false, gender: "male" },
  { key: "study", label: "onboarding.role.study", icon: "graduation-cap", color: "#fef08a", preselected: false, maxAge: 25 },
  { key: "girlfriend", label: "onboarding.role.girlfriend", icon: "users", color: "#99f6e4", preselected: false, gender: "female" },
  { key: "friend", label: "onboarding.role.friend", icon: "users", color: "#99f6e4", preselected: false, gender: "male" },
];

const CUSTOM_ROLE_ICON = "star";
const CUSTOM_ROLE_COLOR = "#cbd5e1";

export interface CustomRole {
  key: string;
  name: string;
  icon: string;
  color: string;
}

export interface Habit {
  text: string;
  timesPerWeek: number;
}

export interface OnboardingState {
  gender: Gender;
  /** Digits only, at most four. */
  birthYear: string;
  /** Selection of the suggestions by key; the locked one counts as selected whatever it says. */
  selected: Readonly<Record<string, boolean>>;
  custom: readonly CustomRole[];
  /** Task text by role key. */
  tasks: Readonly<Record<string, string>>;
  dreams: readonly string[];
  habits: readonly Habit[];
}

export function initialState(): OnboardingState {
  return {
    gender: "unspecified",
    birthYear: "",
    selected: Object.fromEntries(ROLE_SUGGESTIONS.map((s) => [s.key, s.preselected])),
    custom: [],
    tasks: {},
    dreams: [""],
    habits: [{ text: "", timesPerWeek: 3 }],
  };
}

/** What the birth-year field keeps of a typed text: its digits, at most four. */
export function birthYearInput(text: string): string {
  return text.replace(/\D/g, "").slice(0, 4);
}

/** The age for a birth-year text, or null when the year is incomplete, before 1900 or in the future. */
export function ageOf(birthYear: string, currentYear: number): number | null {
  const trimmed = birthYear.trim();
  if (!/^\d{4}$/.test(trimmed)) return null;
  const year = Number(trimmed);
  if (year < 1900 || year > currentYear) return null;
  return currentYear - year;
}

/** The birth year sent to the service: four digits, else null. */
function birthYearOf(birthYear: string): number | null {
  const trimmed = birthYear.trim();
  return /^\d{4}$/.test(trimmed) ? Number(trimmed) : null;
}

/** The suggestions offered for a gender and an age, in display order. */
export function offeredSuggestions(gender: Gender, age: number | null): RoleSuggestion[] {
  return ROLE_SUGGESTIONS.filter(
    (s) =>
      (s.gender === undefined || gender === "unspecified" || gender === s.gender) &&
      (s.maxAge === undefined || age === null || age <= s.maxAge),
  );
}

export function isSelected(state: OnboardingState, suggestion: RoleSuggestion): boolean {
  return suggestion.locked === true || state.selected[suggestion.key] === true;
}

/** The key of a custom role: "custom:" and its trimmed name in lower case. */
export function customRole(name: string): CustomRole {
  const trimmed = name.trim();
  return { key: `custom:${trimmed.toLowerCase()}`, name: trimmed, icon: CUSTOM_ROLE_ICON, color: CUSTOM_ROLE_COLOR };
}

export interface SelectedRole {
  key: string;
  name: string;
  icon: string;
  color: string;
}

/** The offered suggestions that are selected (named in the interface language), then the custom roles. */
export function selectedRoles(state: OnboardingState, currentYear: number, label: (key: MessageKey) => string): SelectedRole[] {
  const offered = offeredSuggestions(state.gender, ageOf(state.birthYear, currentYear))
    .filter((s) => isSelected(state, s))
    .map((s) => ({ key: s.key, name: label(s.label), icon: s.icon, color: s.color }));
  return [...offered, ...state.custom.map(({ key, name, icon, color }) => ({ key, name, icon, color }))];
}

export interface OnboardingRequest {
  profile: { gender: number; birthYear: number | null; locale: Locale };
  roles: { name: string; iconName: string; color: string; task?: string }[];
  tags: string[];
  habits: Habit[];
  dreams: string[];
  weeklyReview: { text: string; days: number; timeOfDay: string } | null;
}

/** Sunday in the weekday set. */
const SUNDAY = 64;

/** The request body for a finished first run; empty names and texts are left out. */
export function onboardingRequest(
  state: OnboardingState,
  context: { locale: Locale; currentYear: number; label: (key: MessageKey) => string },
): OnboardingRequest {
  const roles = selectedRoles(state, context.currentYear, context.label).flatMap((role) => {
    const name = role.name.trim();
    if (name === "") return [];
    const task = (state.tasks[role.key] ?? "").trim();
    return [{ name, iconName: role.icon, color: role.color, ...(task !== "" ? { task } : {}) }];
  });
  const reviewText = context.label("onboarding.review.task").trim();
  return {
    profile: { gender: GENDER_CODE[state.gender], birthYear: birthYearOf(state.birthYear), locale: context.locale },
    roles,
    tags: [],
    habits: state.habits
      .map((h) => ({ text: h.text.trim(), timesPerWeek: Math.min(7, Math.max(1, h.timesPerWeek)) }))
      .filter((h) => h.text !== ""),
    dreams: state.dreams.map((d) => d.trim()).filter((d) => d !== ""),
    weeklyReview: reviewText === "" ? null : { text: reviewText, days: SUNDAY, timeOfDay: "18:00" },
  };
}
