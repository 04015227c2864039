import { useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useEffect, useRef, useState } from "react";
import { useAuth } from "@/core/auth";
import { Logo } from "@/core/brand";
import { useT } from "@/core/i18n";
import type { MessageKey } from "@/i18n";
import { Button } from "@/ui/button";
import { Spinner } from "@/ui/spinner";
import { AboutStep } from "./about-step";
import { completeOnboarding } from "./api";
import { DreamsStep } from "./dreams-step";
import {
  ageOf,
  customRole,
  initialState,
  isSelected,
  offeredSuggestions,
  onboardingRequest,
  selectedRoles,
  type OnboardingState,
} from "./onboarding-rules";
import { RolesStep } from "./roles-step";
import { TasksStep } from "./tasks-step";
import { TrackerStep } from "./tracker-step";

const STEPS: readonly { title: MessageKey; subtitle: MessageKey }[] = [
  { title: "onboarding.about.title", subtitle: "onboarding.about.subtitle" },
  { title: "onboarding.roles.title", subtitle: "onboarding.roles.subtitle" },
  { title: "onboarding.dreams.title", subtitle: "onboarding.dreams.subtitle" },
  { title: "onboarding.tasks.title", subtitle: "onboarding.tasks.subtitle" },
  { title: "onboarding.tracker.title", subtitle: "onboarding.tracker.subtitle" },
];

const LAST = STEPS.length;

/**
 * The first start of a new account, in five steps: a few facts about the user, the life roles (suggested
 * by gender and age, plus the user's own), dreams, a first task per role and regular habits. Everything
 * typed is kept while moving between the steps; finishing sets the account up in one request and opens
 * the planner.
 */
export function FirstRunPage() {
  const { t, locale } = useT();
  const { markOnboarded } = useAuth();
  const client = useQueryClient();
  const navigate = useNavigate();
  const [state, setState] = useState<OnboardingState>(initialState);
  const [step, setStep] = useState(1);
  const [running, setRunning] = useState(false);
  const [failed, setFailed] = useState(false);
  const heading = useRef<HTMLHeadingElement>(null);
  const moved = useRef(false);

  const currentYear = new Date().getFullYear();
  const offered = offeredSuggestions(state.gender, ageOf(state.birthYear, currentYear));
  const roles = selectedRoles(state, currentYear, t);
  const update = (change: Partial<OnboardingState>) => setState((s) => ({ ...s, ...change }));

  // A step change takes the reader to the new step's title.
  useEffect(() => {
    if (moved.current) heading.current?.focus();
  }, [step]);

  const go = (next: number) => {
    moved.current = true;
    setStep(Math.min(LAST, Math.max(1, next)));
  };

  const finish = async () => {
    setFailed(false);
    setRunning(true);
    try {
      await completeOnboarding(onboardingRequest(state, { locale, currentYear, label: t }));
      markOnboarded();
      void client.invalidateQueries();
      await navigate({ to: roles.length > 0 ? "/tasks" : "/week" });
    } catch {
      setFailed(true);
    } finally {
      setRunning(false);
    }
  };

  const { title, subtitle } = STEPS[step - 1];

  return (
    <main className="flex min-h-full justify-center overflow-y-auto p-4 sm:items-center">
      <div className="grid w-full max-w-[36rem] gap-6 py-6">
        <div className="flex items-center justify-between">
          <Logo />
          <p className="text-sm text-muted-foreground tabular-nums">
            <span aria-hidden="true">
              {step} / {LAST}
            </span>
            <span className="sr-only">{t("onboarding.stepOf", { n: step })}</span>
          </p>
        </div>
        <div className="grid gap-2">
          <h1 ref={heading} tabIndex={-1} className="text-2xl font-semibold tracking-tight outline-none">
            {t(title)}
          </h1>
          <p className="text-sm text-muted-foreground">{t(subtitle)}</p>
        </div>

        {step === 1 ? (
          <AboutStep
            gender={state.gender}
            birthYear={state.birthYear}
            onGender={(gender) => update({ gender })}
            onBirthYear={(birthYear) => update({ birthYear })}
          />
        ) : step === 2 ? (
          <RolesStep
            offered={offered}
            isSelected={(s) => isSelected(state, s)}
            custom={state.custom}
            onToggle={(s) => setState((st) => ({ ...st, selected: { ...st.selected, [s.key]: !isSelected(st, s) } }))}
            onAddCustom={(name) =>
              setState((st) => {
                const role = customRole(name);
                return st.custom.some((c) => c.key === role.key) ? st : { ...st, custom: [...st.custom, role] };
              })
            }
            onRemoveCustom={(key) => setState((st) => ({ ...st, custom: st.custom.filter((c) => c.key !== key) }))}
          />
        ) : step === 3 ? (
          <DreamsStep
            dreams={state.dreams}
            onChange={(index, text) => setState((st) => ({ ...st, dreams: st.dreams.map((d, i) => (i === index ? text : d)) }))}
            onAdd={() => setState((st) => ({ ...st, dreams: [...st.dreams, ""] }))}
          />
        ) : step === 4 ? (
          <TasksStep
            roles={roles}
            tasks={state.tasks}
            onChange={(key, text) => setState((st) => ({ ...st, tasks: { ...st.tasks, [key]: text } }))}
          />
        ) : (
          <TrackerStep
            habits={state.habits}
            onChange={(index, habit) => setState((st) => ({ ...st, habits: st.habits.map((h, i) => (i === index ? habit : h)) }))}
            onAdd={() => setState((st) => ({ ...st, habits: [...st.habits, { text: "", timesPerWeek: 3 }] }))}
          />
        )}

        {failed ? (
          <p role="alert" className="text-sm text-destructive">
            {t("onboarding.error")}
          </p>
        ) : null}
        <div className="flex items-center justify-between gap-2">
          <Button variant="outlined" disabled={step === 1 || running} onClick={() => go(step - 1)}>
            {t("common.back")}
          </Button>
          {step < LAST ? (
            <Button onClick={() => go(step + 1)}>{t("onboarding.next")}</Button>
          ) : (
            <Button disabled={running} onClick={() => void finish()}>
              {running ? <Spinner /> : null}
              {t("onboarding.finish")}
            </Button>
          )}
        </div>
      </div>
    </main>
  );
}
