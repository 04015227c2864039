import { Minus, Plus } from "lucide-react";
import { useT } from "@/core/i18n";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import type { Habit } from "./onboarding-rules";

export interface TrackerStepProps {
  habits: readonly Habit[];
  onChange: (index: number, habit: Habit) => void;
  onAdd: () => void;
}

/** One row per habit: what, and how many times a week (1 to 7). */
export function TrackerStep({ habits, onChange, onAdd }: TrackerStepProps) {
  const { t } = useT();
  return (
    <div className="grid gap-2">
      <div className="grid gap-2">
        {habits.map((habit, index) => {
          const name = t("onboarding.tracker.habit", { n: index + 1 });
          return (
            <div key={index} role="group" aria-label={name} className="flex flex-wrap items-center gap-2">
              <Input
                className="min-w-40 flex-1"
                value={habit.text}
                maxLength={500}
                aria-label={name}
                onChange={(event) => onChange(index, { ...habit, text: event.target.value })}
              />
              <div className="flex items-center gap-1">
                <Button
                  variant="outlined"
                  size="icon"
                  className="size-8"
                  aria-label={t("onboarding.tracker.fewer")}
                  title={t("onboarding.tracker.fewer")}
                  disabled={habit.timesPerWeek <= 1}
                  onClick={() => onChange(index, { ...habit, timesPerWeek: habit.timesPerWeek - 1 })}
                >
                  <Minus aria-hidden="true" />
                </Button>
                <output aria-live="polite" className="w-6 text-center text-sm tabular-nums">
                  {habit.timesPerWeek}
                </output>
                <Button
                  variant="outlined"
                  size="icon"
                  className="size-8"
                  aria-label={t("onboarding.tracker.more")}
                  title={t("onboarding.tracker.more")}
                  disabled={habit.timesPerWeek >= 7}
                  onClick={() => onChange(index, { ...habit, timesPerWeek: habit.timesPerWeek + 1 })}
                >
                  <Plus aria-hidden="true" />
                </Button>
                <span className="text-sm text-muted-foreground">{t("onboarding.tracker.perWeek")}</span>
              </div>
            </div>
          );
        })}
      </div>
      <div>
        <Button variant="outlined" size="small" onClick={onAdd}>
          <Plus aria-hidden="true" />
          {t("common.add")}
        </Button>
      </div>
    </div>
  );
}
