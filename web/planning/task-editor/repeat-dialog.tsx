import { X } from "lucide-react";
import { useId, useState } from "react";
import { useT } from "@/core/i18n";
import { WEEKDAYS, WEEKDAY_LABELS, durationText, hasWeekday, toggleWeekday } from "@/planning/calendar";
import { RepeatKind, type BindingRepeat, type RepeatFields } from "@/planning/tasks";
import { Button } from "@/ui/button";
import { cn } from "@/ui/cn";
import { Input } from "@/ui/input";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/ui/tabs";
import { REPEAT_DURATIONS, canSaveRepeat, presetAbove, presetBelow, repeatDraftOf, repeatFieldsOf } from "./editor-rules";
import { LabelledSwitch } from "./labelled-switch";
import { ReminderSelect } from "./reminder-select";
import { Stepper } from "./stepper";
import { SubDialog } from "./sub-dialog";

export interface RepeatDialogProps {
  /** The rule to change; null for a new one. */
  rule: BindingRepeat | null;
  onSave: (fields: RepeatFields) => void;
  /** Offered for an existing rule. */
  onDelete?: () => void;
  onClose: () => void;
}

const DAYS_OF_MONTH = Array.from({ length: 31 }, (_, i) => i + 1);

const TOGGLE =
  "flex h-8 items-center justify-center rounded-md border text-sm outline-none transition-colors hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring aria-pressed:border-primary aria-pressed:bg-primary aria-pressed:text-primary-foreground";

/** A weekly or monthly repeat rule: its days, time, duration, end date and where its occurrences show. */
export function RepeatDialog({ rule, onSave, onDelete, onClose }: RepeatDialogProps) {
  const { t, locale } = useT();
  const timeId = useId();
  const untilId = useId();
  const [draft, setDraft] = useState(() => repeatDraftOf(rule));
  const [reminder, setReminder] = useState(rule ? rule.reminderMinutes : null);
  const set = (change: Partial<typeof draft>) => setDraft((current) => ({ ...current, ...change }));
  const lower = presetBelow(draft.durationMinutes, REPEAT_DURATIONS);
  const higher = presetAbove(draft.durationMinutes, REPEAT_DURATIONS);

  return (
    <SubDialog
      title={t("week.repeat")}
      onClose={onClose}
      onSave={() => onSave({ ...repeatFieldsOf(draft, rule), reminderMinutes: reminder })}
      saveDisabled={!canSaveRepeat(draft)}
      onDelete={rule ? onDelete : undefined}
    >
      <Tabs
        value={String(draft.kind)}
        onValueChange={(value) => set({ kind: Number(value) === RepeatKind.Monthly ? RepeatKind.Monthly : RepeatKind.Weekly })}
      >
        <TabsList className="grid w-full grid-cols-2">
          <TabsTrigger value={String(RepeatKind.Weekly)}>{t("week.repeatWeekly")}</TabsTrigger>
          <TabsTrigger value={String(RepeatKind.Monthly)}>{t("week.repeatMonthly")}</TabsTrigger>
        </TabsList>
        <TabsContent value={String(RepeatKind.Weekly)} className="mt-4 flex flex-col gap-4">
          <fieldset className="flex flex-col gap-2">
            <legend className="mb-2 text-sm font-medium">{t("week.repeatDays")}</legend>
            <div className="grid grid-cols-7 gap-1">
              {WEEKDAYS.map((day, i) => (
                <button
                  key={day}
                  type="button"
                  className={TOGGLE}
                  aria-pressed={hasWeekday(draft.days, day)}
                  onClick={() => set({ days: toggleWeekday(draft.days, day) })}
                >
                  {WEEKDAY_LABELS[locale][i]}
                </button>
              ))}
            </div>
          </fieldset>
          <div className="flex flex-col gap-2">
            <label htmlFor={timeId} className="text-sm font-medium">
              {t("week.repeatTime")}
            </label>
            <Input
              id={timeId}
              type="time"
              value={draft.timeOfDay}
              // An emptied field keeps the time it had.
              onChange={(event) => (event.target.value ? set({ timeOfDay: event.target.value }) : undefined)}
            />
          </div>
          <Stepper
            label={t("week.duration")}
            text={durationText(draft.durationMinutes, t)}
            onDecrement={lower === null ? null : () => set({ durationMinutes: lower })}
            onIncrement={higher === null ? null : () => set({ durationMinutes: higher })}
          />
        </TabsContent>
        <TabsContent value={String(RepeatKind.Monthly)} className="mt-4">
          <fieldset className="flex flex-col gap-2">
            <legend className="mb-2 text-sm font-medium">{t("week.repeatDayOfMonth")}</legend>
            <div className="grid grid-cols-7 gap-1">
              {DAYS_OF_MONTH.map((day) => (
                <button
                  key={day}
                  type="button"
                  className={cn(TOGGLE, "tabular-nums")}
                  aria-pressed={draft.dayOfMonth === day}
                  onClick={() => set({ dayOfMonth: day })}
                >
                  {day}
                </button>
              ))}
            </div>
            {draft.dayOfMonth >= 29 ? (
              <p className="text-xs text-muted-foreground">{t("week.repeatDayOfMonthShort")}</p>
            ) : null}
          </fieldset>
        </TabsContent>
      </Tabs>

      <div className="flex flex-col gap-2">
        <label htmlFor={untilId} className="text-sm font-medium">
          {t("week.repeatUntil")}
        </label>
        <div className="flex items-center gap-1">
          <Input
            id={untilId}
            type="date"
            value={draft.untilDate ?? ""}
            onChange={(event) => set({ untilDate: event.target.value || null })}
          />
          {draft.untilDate ? (
            <Button
              variant="plain"
              size="icon"
              aria-label={t("common.clear")}
              title={t("common.clear")}
              onClick={() => set({ untilDate: null })}
            >
              <X aria-hidden="true" />
            </Button>
          ) : null}
        </div>
      </div>

      <ReminderSelect value={reminder} onChange={setReminder} />

      <LabelledSwitch
        label={t("week.repeatShowInPlan")}
        checked={draft.showInPlan}
        onCheckedChange={(showInPlan) => set({ showInPlan })}
      />
      <LabelledSwitch
        label={t("week.repeatShowMissed")}
        checked={draft.showMissed}
        onCheckedChange={(showMissed) => set({ showMissed })}
      />
    </SubDialog>
  );
}
