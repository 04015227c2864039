import { useId, useState } from "react";
import { useT } from "@/core/i18n";
import { durationText } from "@/planning/calendar";
import type { BindingChange, CalendarBinding } from "@/planning/tasks";
import { Input } from "@/ui/input";
import { BINDING_DURATIONS, DEFAULT_TIME, presetAbove, presetBelow, startingDuration } from "./editor-rules";
import { LabelledSwitch } from "./labelled-switch";
import { ReminderSelect } from "./reminder-select";
import { Stepper } from "./stepper";
import { SubDialog } from "./sub-dialog";

export interface BindingDialogProps {
  binding: CalendarBinding;
  onSave: (change: BindingChange) => void;
  onClose: () => void;
}

/** A field that keeps its last non-empty value: emptying it does not clear what will be saved. */
function useKeptField(initial: string) {
  const [kept, setKept] = useState(initial);
  const [shown, setShown] = useState(initial);
  const change = (value: string) => {
    setShown(value);
    if (value !== "") setKept(value);
  };
  return { kept, shown, change };
}

/** The date, time and duration of one binding; all day when the switch is on. */
export function BindingDialog({ binding, onSave, onClose }: BindingDialogProps) {
  const { t } = useT();
  const dateId = useId();
  const timeId = useId();
  const date = useKeptField(binding.date.slice(0, 10));
  const time = useKeptField(binding.time ?? DEFAULT_TIME);
  const [allDay, setAllDay] = useState(!binding.time);
  const [duration, setDuration] = useState(startingDuration(binding.durationMinutes));
  const [reminder, setReminder] = useState(binding.reminderMinutes);
  // The reminder is sent only when it was changed.
  const reminderChange = reminder === binding.reminderMinutes ? {} : { reminderMinutes: reminder };
  const lower = presetBelow(duration, BINDING_DURATIONS);
  const higher = presetAbove(duration, BINDING_DURATIONS);

  return (
    <SubDialog
      title={t("common.edit")}
      onClose={onClose}
      onSave={() =>
        onSave(
          allDay
            ? { date: date.kept, time: "", durationMinutes: 0, ...reminderChange }
            : { date: date.kept, time: time.kept, durationMinutes: duration, ...reminderChange },
        )
      }
    >
      <div className="flex flex-col gap-2">
        <label htmlFor={dateId} className="text-sm font-medium">
          {t("week.date")}
        </label>
        <Input id={dateId} type="date" value={date.shown} onChange={(event) => date.change(event.target.value)} />
      </div>
      <LabelledSwitch label={t("week.allDay")} checked={allDay} onCheckedChange={setAllDay} />
      {allDay ? null : (
        <>
          <div className="flex flex-col gap-2">
            <label htmlFor={timeId} className="text-sm font-medium">
              {t("week.time")}
            </label>
            <Input id={timeId} type="time" value={time.shown} onChange={(event) => time.change(event.target.value)} />
          </div>
          <Stepper
            label={t("week.duration")}
            text={durationText(duration, t)}
            onDecrement={lower === null ? null : () => setDuration(lower)}
            onIncrement={higher === null ? null : () => setDuration(higher)}
          />
        </>
      )}
      <ReminderSelect value={reminder} onChange={setReminder} />
    </SubDialog>
  );
}
