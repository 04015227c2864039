import { useId } from "react";
import { useT } from "@/core/i18n";
import type { Locale } from "@/i18n";
import { Input } from "@/ui/input";
import { birthYearInput, type Gender } from "./onboarding-rules";
import { Pill } from "./pill";

const GENDERS: readonly { value: Gender; label: "onboarding.gender.female" | "onboarding.gender.male" | "onboarding.gender.unspecified" }[] = [
  { value: "female", label: "onboarding.gender.female" },
  { value: "male", label: "onboarding.gender.male" },
  { value: "unspecified", label: "onboarding.gender.unspecified" },
];

const LANGUAGES: readonly { code: Locale; name: string }[] = [
  { code: "ru", name: "Русский" },
  { code: "en", name: "English" },
  { code: "it", name: "Italiano" },
];

export interface AboutStepProps {
  gender: Gender;
  birthYear: string;
  onGender: (gender: Gender) => void;
  onBirthYear: (text: string) => void;
}

/** Gender, language (switched at once) and year of birth. */
export function AboutStep({ gender, birthYear, onGender, onBirthYear }: AboutStepProps) {
  const { t, locale, setLocale } = useT();
  const genderId = useId();
  const languageId = useId();
  const yearId = useId();
  return (
    <div className="grid gap-5">
      <div role="group" aria-labelledby={genderId} className="grid gap-2">
        <span id={genderId} className="text-sm font-medium">
          {t("onboarding.about.gender")}
        </span>
        <div className="flex flex-wrap gap-2">
          {GENDERS.map((g) => (
            <Pill key={g.value} pressed={gender === g.value} onClick={() => onGender(g.value)}>
              {t(g.label)}
            </Pill>
          ))}
        </div>
      </div>
      <div role="group" aria-labelledby={languageId} className="grid gap-2">
        <span id={languageId} className="text-sm font-medium">
          {t("onboarding.about.language")}
        </span>
        <div className="flex flex-wrap gap-2">
          {LANGUAGES.map((l) => (
            <Pill key={l.code} lang={l.code} pressed={locale === l.code} onClick={() => setLocale(l.code)}>
              {l.name}
            </Pill>
          ))}
        </div>
      </div>
      <div className="grid gap-2">
        <label htmlFor={yearId} className="text-sm font-medium">
          {t("onboarding.about.birthYear")}
        </label>
        <Input
          id={yearId}
          inputMode="numeric"
          autoComplete="bday-year"
          placeholder="1990"
          className="w-28"
          value={birthYear}
          onChange={(event) => onBirthYear(birthYearInput(event.target.value))}
        />
      </div>
    </div>
  );
}
